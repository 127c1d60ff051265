#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <mysql.h>

namespace testdb {

namespace {

QString ServerDir() {
    return QStringLiteral(QUENVAR_TEST_DB_DIR);
}

// Makes the test account through the socket as root; idempotent, so parallel
// test processes may all do it.
void EnsureAccount() {
    static std::once_flag once;
    std::call_once(once, [] {
        MYSQL* handle = mysql_init(nullptr);
        const QByteArray socket = SocketPath().toUtf8();
        if (!mysql_real_connect(handle, nullptr, "root", nullptr, nullptr, 0, socket.constData(), 0)) {
            ADD_FAILURE() << "Cannot reach the test server at " << socket.constData() << ": " << mysql_error(handle);
            mysql_close(handle);
            return;
        }
        const QByteArray account = "'" + User().toUtf8() + "'@'127.0.0.1'";
        const QByteArray statements[] = {
                "CREATE USER IF NOT EXISTS " + account + " IDENTIFIED BY '" + Password().toUtf8() + "'",
                "GRANT ALL PRIVILEGES ON *.* TO " + account + " WITH GRANT OPTION",
        };
        for (const QByteArray& statement : statements) {
            if (mysql_real_query(handle, statement.constData(), static_cast<unsigned long>(statement.size())) != 0)
                ADD_FAILURE() << statement.constData() << ": " << mysql_error(handle);
        }
        mysql_close(handle);
    });
}

} // namespace

QString SocketPath() {
    return ServerDir() + QStringLiteral("/mysqld.sock");
}

unsigned Port() {
    QFile file(ServerDir() + QStringLiteral("/port"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toUInt();
}

QString User() {
    return QStringLiteral("quenvar_test");
}

QString Password() {
    return QStringLiteral("quenvar_test");
}

std::unique_ptr<sql::MySql> Connect(const QString& database) {
    static const bool libraryReady = sql::InitLibrary();
    EXPECT_TRUE(libraryReady);
    EnsureAccount();
    auto connection = std::make_unique<sql::MySql>();
    if (!connection->Connect(QStringLiteral("127.0.0.1"), Port(), User(), Password(), database))
        ADD_FAILURE() << "Cannot connect to the test server on port " << Port();
    return connection;
}

ScratchDatabase::ScratchDatabase(const QString& prefix) {
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("%1_%2_%3")
                     .arg(prefix.left(40), QString::number(QCoreApplication::applicationPid()),
                          QString::number(++counter));
    auto admin = testdb::Connect();
    if (admin->IsOpen()) {
        admin->Execute("DROP DATABASE IF EXISTS " + admin->QuoteIdentifier(m_name));
        admin->Execute("CREATE DATABASE " + admin->QuoteIdentifier(m_name) +
                       " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
    }
    m_connection = testdb::Connect(m_name);
}

ScratchDatabase::~ScratchDatabase() {
    m_connection.reset();
    auto admin = testdb::Connect();
    if (!admin->IsOpen())
        return;
    try {
        admin->Execute("DROP DATABASE IF EXISTS " + admin->QuoteIdentifier(m_name));
        // The shared auxiliary database that opening a job database makes beside it.
        admin->Execute("DROP DATABASE IF EXISTS " + admin->QuoteIdentifier(m_name + QStringLiteral("_aux")));
    } catch (const std::exception& e) {
        ADD_FAILURE() << "Dropping " << m_name.toStdString() << ": " << e.what();
    }
}

} // namespace testdb
