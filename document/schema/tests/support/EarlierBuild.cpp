#include "document/schema/tests/support/EarlierBuild.h"

#include "base/sql/SchemaScripts.h"
#include "base/sql/Server.h"
#include "document/schema/JobSchema.h"

namespace testdb {

bool MakeEarlierBuildSchema(sql::Server& connection) {
    const QStringList frozen = sql::ScriptsBeforeTheRecord();
    QStringList scripts;
    for (const QString& script : sql::JobSchemaScripts())
        if (frozen.contains(sql::ScriptName(script)))
            scripts << script;
    if (!sql::CreateSchema(connection, scripts))
        return false;
    connection.Execute("DROP TABLE IF EXISTS SchemaScripts");
    return true;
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
