#include "document/schema/JobSchema.h"

#include "base/sql/Server.h"

// The resource lives in a static library: make sure it is linked and
// registered before it is read. Outside any namespace, as Qt requires.
static void RegisterSchemaResource() {
    Q_INIT_RESOURCE(jobschema);
}

namespace sql {

namespace {

QStringList ScriptsOfResourceFolder(const QString& path) {
    static const bool registered = (RegisterSchemaResource(), true);
    Q_UNUSED(registered);
    return ScriptsOfFolder(path);
}

} // namespace

QStringList JobSchemaScripts() {
    return ScriptsOfResourceFolder(QStringLiteral(":/schema"));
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
