#include "base/sql/JobSchema.h"

#include "base/Exception.h"
#include "base/sql/JobSchemaScript.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"

#include <QDir>
#include <QFile>

// The resource lives in a static library: make sure it is linked and
// registered before it is read. Outside any namespace, as Qt requires.
static void RegisterSchemaResource() {
    Q_INIT_RESOURCE(jobschema);
}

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

// A server-wide named lock on schema changes of the current database.
class SchemaLock {
public:
    explicit SchemaLock(Server& connection) : m_connection(connection) {
        auto result = m_connection.Execute("SELECT GET_LOCK(CONCAT('Quenvar schema ',DATABASE()),60)");
        if (result->GetScalar(true).ToInt() != 1)
            throw CMyException(E_FAIL,
                               QStringLiteral("The database schema is being changed elsewhere; try again later."));
    }
    ~SchemaLock() {
        try {
            m_connection.Execute("SELECT RELEASE_LOCK(CONCAT('Quenvar schema ',DATABASE()))");
        } catch (...) {
        }
    }
    SchemaLock(const SchemaLock&) = delete;
    SchemaLock& operator=(const SchemaLock&) = delete;

private:
    Server& m_connection;
};

QByteArray ReadScript(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CMyException(E_FAIL, QStringLiteral("The schema script %1 cannot be read.").arg(path));
    return file.readAll();
}

QStringList ScriptsOfResourceFolder(const QString& path) {
    static const bool registered = (RegisterSchemaResource(), true);
    Q_UNUSED(registered);
    const QDir folder(path);
    QStringList scripts;
    for (const QString& name : folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        scripts << folder.filePath(name);
    return scripts;
}

} // namespace

QStringList JobSchemaScripts() {
    return ScriptsOfResourceFolder(QStringLiteral(":/schema"));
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

bool CreateJobSchema(Server& connection) {
    return CreateSchema(connection, JobSchemaScripts());
}

QString AuxiliaryDatabaseName(const QString& jobDatabase) {
    return jobDatabase + QStringLiteral("_aux");
}

QStringList AuxiliarySchemaScripts() {
    return ScriptsOfResourceFolder(QStringLiteral(":/schema-auxiliary"));
}

bool CreateAuxiliarySchema(Server& connection, const QString& jobDatabase) {
    const QByteArray job = connection.QuoteIdentifier(jobDatabase);
    const QByteArray auxiliary = connection.QuoteIdentifier(AuxiliaryDatabaseName(jobDatabase));
    connection.Execute("CREATE DATABASE IF NOT EXISTS " + auxiliary +
                       " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
    connection.Execute("USE " + auxiliary);
    bool created = false;
    try {
        created = CreateSchema(connection, AuxiliarySchemaScripts());
    } catch (...) {
        connection.Execute("USE " + job);
        throw;
    }
    connection.Execute("USE " + job);
    return created;
}

} // namespace sql
