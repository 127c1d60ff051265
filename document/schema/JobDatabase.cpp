#include "document/schema/JobDatabase.h"

#include "base/errors/ErrorReport.h"
#include "base/errors/OperatorQuestion.h"
#include "base/options/Options.h"
#include "base/Progress.h"
#include "base/ReplaceableRunner.h"
#include "document/schema/JobSchema.h"
#include "base/sql/MySql.h"
#include "base/sql/MySqlHost.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/SchemaScripts.h"
#include "base/sql/Value.h"

namespace sql {

namespace {

ReplaceableRunner<ConnectDialog>& ConnectDialogs() {
    static ReplaceableRunner<ConnectDialog> dialogs;
    return dialogs;
}

QString& OpenName() {
    static QString name;
    return name;
}

QString& OpenHost() {
    static QString host;
    return host;
}

bool RunConnectDialog(QWidget* parent, ConnectionSettings& settings, const QString& failure) {
    const ConnectDialog& dialog = ConnectDialogs().Current();
    return dialog && dialog(parent, settings, failure);
}

// The stored settings, tried before anything is shown: a workstation whose
// connection works never sees the dialog. When they fail, failure receives
// why, for the dialog to show (nothing when none are stored).
bool ConnectWithStoredSettings(MySql& connection, const ConnectionSettings& settings, QString& failure) {
    if (settings.host.isEmpty())
        return false;
    try {
        const HostPort server = ParseHostPort(settings.host);
        return connection.TryConnect(server.host, server.port, settings.user, settings.password, settings.database,
                                     &failure);
    } catch (const invalid_host_exception& e) {
        failure = QString::fromUtf8(e.what());
        return false;
    }
}

QString CreateDatabaseQuestion(const QString& host, const QString& database) {
    return QStringLiteral("The database \"%1\" does not exist on the server %2.\n\n"
                          "Create a new, empty job database \"%1\" there?")
            .arg(database, host);
}

// Makes the database unless it exists by now: another workstation may have
// made it since the check. Under the schema lock of that database, the one
// its schema is created under.
void CreateDatabaseOnce(MySql& admin, const QString& database) {
    SchemaLock lock(admin, database);
    admin.Execute("CREATE DATABASE IF NOT EXISTS " + admin.QuoteIdentifier(database) +
                  " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
}

// Creates the configured database when the server does not have it yet and
// the operator agrees; false when it is still missing. The failure of the
// connection has been shown by Connect; other failures are shown here.
bool EnsureDatabaseExists(QWidget* parent, const HostPort& server, const ConnectionSettings& settings) {
    if (settings.database.isEmpty())
        return true;
    MySql admin;
    if (!admin.Connect(server.host, server.port, settings.user, settings.password, QString()))
        return false;
    try {
        auto query = admin.Prepare("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME=?", 1);
        query->BindValue(0, Value::FromQString(settings.database));
        if (query->Execute()->GetScalar(true).ToInt() != 0)
            return true;
        // A misspelt name must not quietly become a new, empty job database.
        if (!AskOperator({parent, CreateDatabaseQuestion(settings.host, settings.database)}))
            return false;
        CreateDatabaseOnce(admin, settings.database);
    } catch (const std::exception& e) {
        ShowException(e);
        return false;
    }
    return true;
}

// The busy state while scripts are applied, begun with the first script
// (none when the database needs none), naming the script being applied.
class SchemaBusy {
public:
    explicit SchemaBusy(QString heading) : m_heading(std::move(heading)) {}

    ScriptProgress Progress() {
        return [this](const QString& script, int index, int count) {
            if (!m_busy)
                m_busy = BeginBusy(m_heading);
            m_busy->SetText(m_heading + QLatin1Char('\n') +
                            QStringLiteral("Applying %1 (%2 of %3)")
                                    .arg(script, QString::number(index), QString::number(count)));
            m_busy->SetPercent(100 * (index - 1) / count);
        };
    }

private:
    QString m_heading;
    std::unique_ptr<CProgress> m_busy;
};

QString SchemaMessage(int check) {
    switch (check) {
    case SchemaProgramNewer:
        return QStringLiteral("This application is newer than the database and is not compatible. You need to "
                              "run a more recent version of Brevamont Administrator to update the database.");
    case SchemaProgramOlder:
        return QStringLiteral("This application is older than the database and is not compatible. You need to "
                              "run a more recent version.");
    default:
        return QStringLiteral("Can't get information from the database.");
    }
}

// What was found in a database that is neither empty nor a job database of
// this program: the schema check would only say that its numbers are
// missing, which sends the operator to an update that cannot help.
QString NotAJobDatabaseMessage(Server& connection, const QString& database) {
    auto counts =
            connection.Execute("SELECT (SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()),"
                               "(SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA=DATABASE())");
    Value tables, routines;
    counts->Next();
    counts->Get(0, &tables);
    counts->Get(1, &routines);
    return QStringLiteral("The database \"%1\" is not empty (%2 tables, %3 routines) but has no record of this "
                          "program's schema scripts (no table %4): it is not a job database of this program, and it "
                          "is left as it is. Choose another database, or an empty one.")
            .arg(database, QString::number(tables.ToInt()), QString::number(routines.ToInt()),
                 QString::fromLatin1(kAppliedScriptsTable));
}

} // namespace

ConnectionSettings LoadConnectionSettings() {
    const COptions& options = GetOptions();
    return {options.SqlHost, options.SqlUsername, options.SqlPassword, options.SqlDbName};
}

void StoreConnectionSettings(const ConnectionSettings& settings) {
    COptions& options = GetOptions();
    options.SqlHost = settings.host;
    options.SqlUsername = settings.user;
    options.SqlPassword = settings.password;
    options.SqlDbName = settings.database;
    options.SaveConnection();
}

ConnectDialog SetConnectDialog(ConnectDialog dialog) {
    return ConnectDialogs().Set(std::move(dialog));
}

void SetDefaultConnectDialog(ConnectDialog dialog) {
    ConnectDialogs().SetDefault(std::move(dialog));
}

int CheckSchemaVersion(Server& connection) {
    const quint32 program = kProgramSchemaNumber;
    quint32 version = 0;
    quint32 compatibility = 0;
    try {
        auto result =
                connection.Execute("SELECT 1,IntegerValue FROM Settings WHERE KeyName='SchemaVersion'"
                                   "UNION SELECT 2,IntegerValue FROM Settings WHERE KeyName='SchemaCompatibility'");
        Value key, value;
        while (result->Next()) {
            result->Get(0, &key);
            result->Get(1, &value); // NULL reads as 0
            if (key.ToInt() == 1)
                version = static_cast<quint32>(value.ToInt());
            else if (key.ToInt() == 2)
                compatibility = static_cast<quint32>(value.ToInt());
        }
    } catch (...) {
        return SchemaUnreadable;
    }
    if (program > version)
        return SchemaProgramNewer;
    if (program < compatibility)
        return SchemaProgramOlder;
    return SchemaCompatible;
}

bool OpenDatabase(QWidget* parent) {
    auto* connection = dynamic_cast<MySql*>(GetConnection().get());
    if (!connection)
        return false; // not the UI thread
    if (connection->IsOpen())
        return true;

    // What the operator enters is kept only once it proved to work: a
    // misspelt host or database never comes back at the next start.
    ConnectionSettings settings = LoadConnectionSettings();
    QString failure;
    const bool storedWork = ConnectWithStoredSettings(*connection, settings, failure);
    while (!storedWork) {
        if (!RunConnectDialog(parent, settings, failure.trimmed()))
            return false;
        failure.clear(); // from here on each failure shows its own message
        HostPort server;
        try {
            server = ParseHostPort(settings.host);
        } catch (const invalid_host_exception& e) {
            ShowMessage(QString::fromUtf8(e.what()), ReportIcon::Warning);
            continue;
        }
        if (!EnsureDatabaseExists(parent, server, settings))
            continue;
        if (connection->Connect(server.host, server.port, settings.user, settings.password, settings.database))
            break;
    }

    int check = SchemaUnreadable;
    try {
        if (!settings.database.isEmpty() && IsJobSchemaCurrent(*connection, settings.database)) {
            // Nothing to make or bring forward, and the numbers fit: the
            // common start-up costs one query.
            check = SchemaCompatible;
        } else if (!settings.database.isEmpty()) {
            // Making a new database's whole schema takes a while.
            SchemaBusy creating(QStringLiteral("Creating the job database \"%1\" ...").arg(settings.database));
            SchemaBusy upgrading(
                    QStringLiteral("Bringing the job database \"%1\" up to date ...").arg(settings.database));
            if (!ReadyJobDatabase(*connection, settings.database, creating.Progress(), upgrading.Progress())) {
                const QString found = NotAJobDatabaseMessage(*connection, settings.database);
                connection->Close();
                ShowMessage(found);
                return false;
            }
            check = CheckSchemaVersion(*connection);
        } else {
            check = CheckSchemaVersion(*connection);
        }
    } catch (const std::exception& e) {
        connection->Close();
        ShowException(e);
        return false;
    }
    if (check != SchemaCompatible) {
        connection->Close();
        ShowMessage(SchemaMessage(check));
        return false;
    }
    StoreConnectionSettings(settings);
    OpenName() = settings.database;
    OpenHost() = settings.host;
    return true;
}

QString OpenDatabaseName() {
    return OpenName();
}

QString OpenDatabaseHost() {
    return OpenHost();
}

} // namespace sql
