/*
 * Builds databases as an earlier build left them: today's script files, limited to the names that
 * build had, run through sql::CreateSchema, and the two bookkeeping tables are then dropped. For
 * the job database, sql::ScriptsBeforeTheRecord draws the line: scripts named there are run, and
 * the rest are what ScriptsAfterTheRecord returns.
 */
#include "document/schema/tests/support/EarlierBuild.h"

#include "base/sql/SchemaScripts.h"
#include "base/sql/Server.h"
#include "document/schema/JobSchema.h"

namespace testdb {

namespace {

// The one auxiliary script of that build.
constexpr char kEarlierAuxiliaryScript[] = "0010-auxiliary.sql";

// That build kept no record of scripts, nor their steps.
void DropTheRecord(sql::Server& connection) {
    connection.Execute(QByteArray("DROP TABLE IF EXISTS ") + sql::kAppliedScriptsTable + "," + sql::kScriptStepsTable);
}

} // namespace

bool MakeEarlierBuildSchema(sql::Server& connection) {
    const QStringList frozen = sql::ScriptsBeforeTheRecord();
    QStringList scripts;
    // The scripts run in the program's order, not the frozen list's; a frozen name without a
    // script is passed over silently.
    for (const QString& script : sql::JobSchemaScripts())
        if (frozen.contains(sql::ScriptName(script)))
            scripts << script;
    if (!sql::CreateSchema(connection, scripts))
        return false;
    DropTheRecord(connection);
    return true;
}

bool MakeEarlierBuildAuxiliarySchema(sql::Server& connection, const QString& jobDatabase) {
    QStringList scripts;
    for (const QString& script : sql::AuxiliarySchemaScripts())
        if (sql::ScriptName(script) == QLatin1String(kEarlierAuxiliaryScript))
            scripts << script;
    const QByteArray auxiliary = connection.QuoteIdentifier(sql::AuxiliaryDatabaseName(jobDatabase));
    connection.Execute("CREATE DATABASE " + auxiliary + " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
    // CreateSchema takes no database name and works in the current one, hence the switch.
    connection.Execute("USE " + auxiliary);
    const bool made = sql::CreateSchema(connection, scripts);
    if (made)
        DropTheRecord(connection);
    // Reached when a script failed too, so a false result also leaves the connection on the job
    // database.
    connection.Execute("USE " + connection.QuoteIdentifier(jobDatabase));
    return made;
}

QStringList ScriptsAfterTheRecord() {
    const QStringList frozen = sql::ScriptsBeforeTheRecord();
    QStringList later;
    for (const QString& script : sql::JobSchemaScripts())
        if (!frozen.contains(sql::ScriptName(script)))
            later << sql::ScriptName(script);
    return later;
}

} // namespace testdb
