#include "document/schema/JobSchema.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"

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

// Whether the current database has the table.
bool HasTable(Server& connection, const QString& table) {
    auto statement = connection.Prepare(
            "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME=?", 1);
    statement->BindValue(0, Value::FromText(table));
    return statement->Execute()->GetScalar(true).ToInt() != 0;
}

// Raises a Settings row to the number; never lowers it, so that an older
// program that still may use the database leaves a newer one's number.
void RaiseSetting(Server& connection, const QString& key, int number) {
    auto statement = connection.Prepare("INSERT INTO Settings (KeyName,IntegerValue) VALUES (?,?) ON DUPLICATE KEY "
                                        "UPDATE IntegerValue=GREATEST(COALESCE(IntegerValue,0),VALUES(IntegerValue))",
                                        2);
    statement->BindValue(0, Value::FromText(key));
    statement->BindValue(1, Value(number));
    statement->Execute();
}

void RaiseSchemaNumbers(Server& connection) {
    RaiseSetting(connection, QStringLiteral("SchemaVersion"), kProgramSchemaNumber);
    RaiseSetting(connection, QStringLiteral("SchemaCompatibility"), kSchemaCompatibilityNumber);
}

// A job database made before the record has the SchemaVersion row.
std::optional<QStringList> JobScriptsBeforeTheRecord(Server& connection) {
    if (!HasTable(connection, QStringLiteral("Settings")))
        return std::nullopt;
    auto result = connection.Execute("SELECT COUNT(*) FROM Settings WHERE KeyName='SchemaVersion'");
    if (result->GetScalar(true).ToInt() == 0)
        return std::nullopt;
    return ScriptsBeforeTheRecord();
}

// An auxiliary database made before the record has its first script's
// tables.
std::optional<QStringList> AuxiliaryScriptsBeforeTheRecord(Server& connection) {
    if (!HasTable(connection, QStringLiteral("ImageSizes")))
        return std::nullopt;
    return QStringList{QStringLiteral("0010-auxiliary.sql")};
}

// Runs action with the connection on the job database's auxiliary database,
// and back on the job database afterwards.
template <typename Action>
auto OnAuxiliaryDatabase(Server& connection, const QString& jobDatabase, Action action) {
    const QByteArray job = connection.QuoteIdentifier(jobDatabase);
    connection.Execute("USE " + connection.QuoteIdentifier(AuxiliaryDatabaseName(jobDatabase)));
    try {
        auto outcome = action();
        connection.Execute("USE " + job);
        return outcome;
    } catch (...) {
        connection.Execute("USE " + job);
        throw;
    }
}

} // namespace

QStringList ScriptsBeforeTheRecord() {
    // Frozen: the list of document/schema/*.sql as the last build without
    // the record shipped it.
    return {QStringLiteral("0010-settings.sql"),      QStringLiteral("0100-jobs.sql"),
            QStringLiteral("0150-imagesettings.sql"), QStringLiteral("0200-details.sql"),
            QStringLiteral("0250-paths.sql"),         QStringLiteral("0300-folders.sql"),
            QStringLiteral("0400-subjects.sql"),      QStringLiteral("0500-families.sql"),
            QStringLiteral("0600-packsets.sql"),      QStringLiteral("0690-randomuserkey.sql"),
            QStringLiteral("0700-subsamples.sql"),    QStringLiteral("9900-schema-version.sql")};
}

QStringList JobSchemaScripts() {
    return ScriptsOfResourceFolder(QStringLiteral(":/schema"));
}

bool CreateJobSchema(Server& connection, const ScriptProgress& progress) {
    return CreateSchema(connection, JobSchemaScripts(), RaiseSchemaNumbers, progress);
}

QStringList UpgradeJobSchema(Server& connection, const ScriptProgress& progress) {
    return UpgradeSchema(connection, JobSchemaScripts(), JobScriptsBeforeTheRecord, RaiseSchemaNumbers, progress);
}

QStringList UpgradeJobSchema(Server& connection, const QStringList& scripts) {
    return UpgradeSchema(connection, scripts, JobScriptsBeforeTheRecord, RaiseSchemaNumbers);
}

bool ReadyJobDatabase(Server& connection, const QString& jobDatabase, const ScriptProgress& creating,
                      const ScriptProgress& upgrading) {
    CreateJobSchema(connection, creating);
    // A database made by an earlier program gets the scripts it lacks; one
    // whose making was stopped gets the rest.
    UpgradeJobSchema(connection, upgrading);
    if (!HasScriptRecord(connection))
        return false;
    CreateAuxiliarySchema(connection, jobDatabase); // only when missing or empty
    UpgradeAuxiliarySchema(connection, jobDatabase);
    return true;
}

QString AuxiliaryDatabaseName(const QString& jobDatabase) {
    return jobDatabase + QStringLiteral("_aux");
}

QStringList AuxiliarySchemaScripts() {
    return ScriptsOfResourceFolder(QStringLiteral(":/schema-auxiliary"));
}

bool CreateAuxiliarySchema(Server& connection, const QString& jobDatabase) {
    connection.Execute("CREATE DATABASE IF NOT EXISTS " +
                       connection.QuoteIdentifier(AuxiliaryDatabaseName(jobDatabase)) +
                       " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
    return OnAuxiliaryDatabase(connection, jobDatabase,
                               [&] { return CreateSchema(connection, AuxiliarySchemaScripts()); });
}

QStringList UpgradeAuxiliarySchema(Server& connection, const QString& jobDatabase) {
    return OnAuxiliaryDatabase(connection, jobDatabase, [&] {
        return UpgradeSchema(connection, AuxiliarySchemaScripts(), AuxiliaryScriptsBeforeTheRecord);
    });
}

bool IsJobSchemaCurrent(Server& connection, const QString& jobDatabase) {
    QStringList jobScripts;
    for (const QString& script : JobSchemaScripts())
        jobScripts << ScriptName(script);
    QStringList auxiliaryScripts;
    for (const QString& script : AuxiliarySchemaScripts())
        auxiliaryScripts << ScriptName(script);
    if (jobScripts.isEmpty() || auxiliaryScripts.isEmpty())
        return false;

    const auto placeholders = [](int count) {
        QByteArray marks;
        for (int i = 0; i < count; ++i)
            marks += i ? ",?" : "?";
        return marks;
    };
    const QByteArray recorded = QByteArray(kAppliedScriptsTable);
    const QString auxiliaryName = AuxiliaryDatabaseName(jobDatabase);
    const QByteArray query = "SELECT (SELECT IntegerValue FROM Settings WHERE KeyName='SchemaVersion'),"
                             "(SELECT IntegerValue FROM Settings WHERE KeyName='SchemaCompatibility'),"
                             "(SELECT COUNT(*) FROM " +
                             recorded + " WHERE ScriptName IN (" + placeholders(jobScripts.size()) +
                             ")),"
                             "(SELECT COUNT(*) FROM " +
                             connection.QuoteIdentifier(auxiliaryName) + "." + recorded + " WHERE ScriptName IN (" +
                             placeholders(auxiliaryScripts.size()) +
                             ")),"
                             // Both have the steps table, which an upgrade would add.
                             "(SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_NAME='" +
                             QByteArray(kScriptStepsTable) + "' AND TABLE_SCHEMA IN (DATABASE(),?))";
    try {
        auto statement = connection.Prepare(query, jobScripts.size() + auxiliaryScripts.size() + 1);
        int index = 0;
        for (const QString& name : jobScripts + auxiliaryScripts)
            statement->BindValue(index++, Value::FromText(name));
        statement->BindValue(index, Value::FromText(auxiliaryName));
        auto result = statement->Execute();
        if (!result->Next())
            return false;
        Value version, compatibility, job, auxiliary, steps;
        result->Get(0, &version); // NULL or a missing row reads as 0
        result->Get(1, &compatibility);
        result->Get(2, &job);
        result->Get(3, &auxiliary);
        result->Get(4, &steps);
        // The numbers an upgrade would raise are there already, and the
        // program may work on the database.
        const bool numbersCurrent = version.ToInt() >= kProgramSchemaNumber &&
                                    compatibility.ToInt() >= kSchemaCompatibilityNumber &&
                                    compatibility.ToInt() <= kProgramSchemaNumber;
        return numbersCurrent && job.ToInt() == jobScripts.size() && auxiliary.ToInt() == auxiliaryScripts.size() &&
               steps.ToInt() == 2;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace sql
