#pragma once
// Opening the job database on the UI thread's MySQL connection: the connect
// dialog, the connection, creating the schema of an empty database and the
// schema check.
#include <QString>

#include <functional>

class QWidget;

namespace sql {

class Server;

// The stored connection settings of the job database. The host text is a host
// name or address, optionally followed by a colon and a port number.
struct ConnectionSettings {
    QString host;
    QString user;
    QString password;
    QString database;
};

// The connection options of GetOptions (SqlHost, SqlUsername, SqlPassword,
// SqlDbName). Storing writes host, user and database to the profile at once;
// the password reaches the disk only while the options remember passwords,
// and then in their password file, never in the profile.
ConnectionSettings LoadConnectionSettings();
void StoreConnectionSettings(const ConnectionSettings& settings);

// The connect dialog: shows the settings and returns true after the
// operator confirmed them, with what was entered in settings; false leaves
// them unchanged. failure is why the settings shown did not connect, in the
// server's words, for the dialog to show (empty when nothing was tried or
// the reason was shown already). It stores nothing: OpenDatabase keeps
// settings only once they reached a database that it accepted.
using ConnectDialog = std::function<bool(QWidget* parent, ConnectionSettings& settings, const QString& failure)>;
// Replaces the connect dialog and returns the previous one; an empty one
// restores the built-in form.
ConnectDialog SetConnectDialog(ConnectDialog dialog);
// Installs the built-in form (document/ui does at start-up); without any
// dialog the connection is never opened.
void SetDefaultConnectDialog(ConnectDialog dialog);

// Results of CheckSchemaVersion.
enum SchemaCheck : int {
    SchemaUnreadable = -1, // the check could not be made
    SchemaCompatible = 0,
    SchemaProgramNewer = 1, // the database's schema is older than the program
    SchemaProgramOlder = 2, // the program is older than the database allows
};

// Compares the program's schema number with the database's Settings rows
// SchemaVersion and SchemaCompatibility (a missing row counts as 0).
int CheckSchemaVersion(Server& connection);

// Makes sure the UI connection is open on a job database whose schema fits:
// returns at once when it is open; otherwise connects with the stored
// settings and, when that fails, shows the connect dialog (with the stored
// settings and the reason they failed first, then with what was last
// entered, whose failure Connect has shown) until a connection succeeds or
// the operator cancels, creates the database and its schema when the
// database does not exist (only after the operator agreed in a question
// naming host and database; a refusal shows the connect dialog again) or is
// empty, completes a schema whose making or upgrade was stopped part-way,
// and checks the schema. On a mismatch the connection is closed again and
// the reason shown; a database that holds tables but no record of the
// schema scripts is left alone with a message saying so. The settings are
// stored only when the database was opened. UI thread only; false on any
// other thread.
bool OpenDatabase(QWidget* parent);

// The name of the open job database and the host text it was opened on (set
// when OpenDatabase succeeds).
QString OpenDatabaseName();
QString OpenDatabaseHost();

} // namespace sql
