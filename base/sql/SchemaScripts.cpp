#include "base/sql/SchemaScripts.h"

#include "base/Exception.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/SqlScript.h"
#include "base/sql/Value.h"

#include <QDir>
#include <QFile>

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

} // namespace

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

SchemaLock::SchemaLock(Server& connection) : m_connection(connection) {
    auto result = m_connection.Execute("SELECT GET_LOCK(CONCAT('Quenvar schema ',DATABASE()),60)");
    if (result->GetScalar(true).ToInt() != 1)
        throw CMyException(E_FAIL, QStringLiteral("The database schema is being changed elsewhere; try again later."));
}

SchemaLock::~SchemaLock() {
    try {
        m_connection.Execute("SELECT RELEASE_LOCK(CONCAT('Quenvar schema ',DATABASE()))");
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

bool CreateSchema(Server& connection, const QStringList& scripts) {
    // Read everything first: a script that cannot be read changes nothing.
    std::vector<QByteArray> statements;
    for (const QString& script : scripts)
        for (QByteArray& statement : SplitSqlScript(ReadScript(script)))
            statements.push_back(std::move(statement));

    // Workstations that start together on a new database create it once.
    SchemaLock lock(connection);
    if (!IsDatabaseEmpty(connection))
        return false;
    try {
        for (const QByteArray& statement : statements)
            connection.Execute(statement);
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

} // namespace sql
