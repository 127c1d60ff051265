#include "base/sql/SchemaScripts.h"

#include "base/Exception.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/SqlScript.h"
#include "base/sql/Value.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace sql {

namespace {

// The (kind, name) rows of an information_schema query.
QList<QPair<QString, QString>> KindsAndNames(Server& connection, const QByteArray& query) {
    QList<QPair<QString, QString>> rows;
    auto result = connection.Execute(query);
    Value kind, name;
    while (result->Next()) {
        result->Get(0, &kind);
        result->Get(1, &name);
        rows.append({kind.ToQString(), name.ToQString()});
    }
    return rows;
}

// Drops every table, view and routine of the current database. Only used on
// a database that was empty before the schema was applied to it.
void DropEverything(Server& connection) {
    const auto tables = KindsAndNames(
            connection, "SELECT TABLE_TYPE,TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()");
    const auto routines = KindsAndNames(
            connection,
            "SELECT ROUTINE_TYPE,ROUTINE_NAME FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA=DATABASE()");
    connection.Execute("SET FOREIGN_KEY_CHECKS=0");
    try {
        for (const auto& table : tables)
            connection.Execute(
                    (table.first == QLatin1String("VIEW") ? "DROP VIEW IF EXISTS " : "DROP TABLE IF EXISTS ") +
                    connection.QuoteIdentifier(table.second));
        for (const auto& routine : routines)
            connection.Execute((routine.first == QLatin1String("PROCEDURE") ? "DROP PROCEDURE IF EXISTS "
                                                                            : "DROP FUNCTION IF EXISTS ") +
                               connection.QuoteIdentifier(routine.second));
    } catch (...) {
        connection.Execute("SET FOREIGN_KEY_CHECKS=1");
        throw;
    }
    connection.Execute("SET FOREIGN_KEY_CHECKS=1");
}

bool HasAppliedScriptsTable(Server& connection) {
    auto statement = connection.Prepare(
            "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME=?", 1);
    statement->BindValue(0, Value::FromText(QString::fromLatin1(kAppliedScriptsTable)));
    return statement->Execute()->GetScalar(true).ToInt() != 0;
}

void CreateAppliedScriptsTable(Server& connection) {
    connection.Execute(QByteArray("CREATE TABLE ") + kAppliedScriptsTable +
                       " (ScriptName VARCHAR(190) NOT NULL, AppliedAt DATETIME NOT NULL, PRIMARY KEY (ScriptName))"
                       " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci");
}

// Records the names as applied now, all in one statement.
void RecordScripts(Server& connection, const QStringList& names) {
    if (names.isEmpty())
        return;
    QByteArray rows;
    for (int i = 0; i < names.size(); ++i)
        rows += i ? ",(?,UTC_TIMESTAMP())" : "(?,UTC_TIMESTAMP())";
    auto statement = connection.Prepare(
            QByteArray("INSERT INTO ") + kAppliedScriptsTable + " (ScriptName,AppliedAt) VALUES " + rows, names.size());
    for (int i = 0; i < names.size(); ++i)
        statement->BindValue(i, Value::FromText(names.at(i)));
    statement->Execute();
}

// A script read and split before anything is changed.
struct LoadedScript {
    QString name;
    std::vector<QByteArray> statements;
};

std::vector<LoadedScript> LoadScripts(const QStringList& scripts) {
    std::vector<LoadedScript> loaded;
    for (const QString& script : scripts)
        loaded.push_back({ScriptName(script), SplitSqlScript(ReadScript(script))});
    return loaded;
}

} // namespace

QString ScriptName(const QString& path) {
    return QFileInfo(path).fileName();
}

QStringList AppliedScripts(Server& connection) {
    QStringList names;
    if (!HasAppliedScriptsTable(connection))
        return names;
    auto result =
            connection.Execute(QByteArray("SELECT ScriptName FROM ") + kAppliedScriptsTable + " ORDER BY ScriptName");
    Value name;
    while (result->Next()) {
        result->Get(0, &name);
        names << name.ToQString();
    }
    return names;
}

QByteArray ReadScript(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CMyException(E_FAIL, QStringLiteral("The schema script %1 cannot be read.").arg(path));
    return file.readAll();
}

QStringList ScriptsOfFolder(const QString& path) {
    const QDir folder(path);
    QStringList scripts;
    for (const QString& name : folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        scripts << folder.filePath(name);
    return scripts;
}

namespace {

// Runs GET_LOCK or RELEASE_LOCK on the schema lock's name of the database
// (the current one when empty); the answer.
int RunSchemaLockCall(Server& connection, const char* call, const char* wait, const QString& database) {
    const QByteArray name = database.isEmpty() ? QByteArray("DATABASE()") : QByteArray("?");
    auto statement =
            connection.Prepare(QByteArray("SELECT ") + call + "(CONCAT('Quenvar schema '," + name + ")" + wait + ")",
                               database.isEmpty() ? 0 : 1);
    if (!database.isEmpty())
        statement->BindValue(0, Value::FromQString(database));
    return statement->Execute()->GetScalar(true).ToInt();
}

} // namespace

SchemaLock::SchemaLock(Server& connection) : SchemaLock(connection, QString()) {}

SchemaLock::SchemaLock(Server& connection, const QString& database) : m_connection(connection), m_database(database) {
    if (RunSchemaLockCall(m_connection, "GET_LOCK", ",60", m_database) != 1)
        throw CMyException(E_FAIL, QStringLiteral("The database schema is being changed elsewhere; try again later."));
}

SchemaLock::~SchemaLock() {
    try {
        RunSchemaLockCall(m_connection, "RELEASE_LOCK", "", m_database);
    } catch (...) {
    }
}

bool IsDatabaseEmpty(Server& connection) {
    auto result =
            connection.Execute("SELECT (SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE())"
                               "+(SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA=DATABASE())"
                               "+(SELECT COUNT(*) FROM information_schema.EVENTS WHERE EVENT_SCHEMA=DATABASE())");
    return result->GetScalar(true).ToInt() == 0;
}

bool CreateSchema(Server& connection, const QStringList& scripts, const AfterScripts& after) {
    // Read everything first: a script that cannot be read changes nothing.
    const std::vector<LoadedScript> loaded = LoadScripts(scripts);

    // Workstations that start together on a new database create it once.
    SchemaLock lock(connection);
    if (!IsDatabaseEmpty(connection))
        return false;
    try {
        QStringList names;
        for (const LoadedScript& script : loaded) {
            for (const QByteArray& statement : script.statements)
                connection.Execute(statement);
            names << script.name;
        }
        CreateAppliedScriptsTable(connection);
        RecordScripts(connection, names);
        if (after)
            after(connection);
    } catch (...) {
        // Schema statements commit on their own: undo them by hand.
        try {
            DropEverything(connection);
        } catch (...) {
        }
        throw;
    }
    return true;
}

QStringList UpgradeSchema(Server& connection, const QStringList& scripts, const UnrecordedScripts& unrecorded,
                          const AfterScripts& after) {
    const std::vector<LoadedScript> loaded = LoadScripts(scripts);

    // Workstations that open the database together apply each script once.
    SchemaLock lock(connection);
    if (IsDatabaseEmpty(connection))
        return {};
    if (!HasAppliedScriptsTable(connection)) {
        const std::optional<QStringList> received = unrecorded ? unrecorded(connection) : std::nullopt;
        if (!received)
            return {}; // not a database of this schema
        CreateAppliedScriptsTable(connection);
        try {
            RecordScripts(connection, *received);
        } catch (...) {
            connection.Execute(QByteArray("DROP TABLE IF EXISTS ") + kAppliedScriptsTable);
            throw;
        }
    }

    const QStringList recordedList = AppliedScripts(connection);
    const QSet<QString> recorded(recordedList.begin(), recordedList.end());
    QStringList applied;
    for (const LoadedScript& script : loaded) {
        if (recorded.contains(script.name))
            continue;
        try {
            for (const QByteArray& statement : script.statements)
                connection.Execute(statement);
            RecordScripts(connection, {script.name});
        } catch (const std::exception& e) {
            throw CMyException(E_FAIL, QStringLiteral("The schema script %1 could not be applied: %2")
                                               .arg(script.name, QString::fromUtf8(e.what())));
        }
        applied << script.name;
    }
    if (!applied.isEmpty() && after)
        after(connection);
    return applied;
}

} // namespace sql
