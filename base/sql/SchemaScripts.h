#pragma once
// Applying SQL script files to a MySQL database: making a schema in an empty
// database, once, under a server-wide lock.
#include <QByteArray>
#include <QStringList>

#include <functional>
#include <optional>

namespace sql {

class Server;

// The *.sql files of a folder (or resource folder), in file-name order.
QStringList ScriptsOfFolder(const QString& path);

// The whole text of a script; throws when it cannot be read.
QByteArray ReadScript(const QString& path);

// Whether the connection's current database has no tables, views, routines
// or events.
bool IsDatabaseEmpty(Server& connection);

// The table in which a database records the scripts it has received: their
// file names (ScriptName) and when each was applied (AppliedAt, UTC).
constexpr char kAppliedScriptsTable[] = "SchemaScripts";

// Schema statements commit on their own, so a script that stops part-way
// leaves its first statements applied. While a script is applied, the number
// of its statements applied so far is kept in this table (ScriptName,
// StatementsApplied); the next attempt goes on from there instead of running
// them again. Every database with the record has it, made or upgraded.
constexpr char kScriptStepsTable[] = "SchemaScriptSteps";

// Whether the connection's current database has the record of scripts:
// it was made, or is being made, by these scripts.
bool HasScriptRecord(Server& connection);

// The name a script is recorded under: its file name.
QString ScriptName(const QString& path);

// Called under the schema lock after scripts were applied, before the last
// of them is recorded (for example to raise a schema number): an attempt
// stopped before that record calls it again.
using AfterScripts = std::function<void(Server& connection)>;

// Told of each script just before it is applied: its name, its place among
// the scripts being applied (from 1) and their number.
using ScriptProgress = std::function<void(const QString& script, int index, int count)>;

// Applies the scripts (files or resources, in the given order) to the
// connection's current database when that database is empty, records them,
// and returns true; a database that is not empty is never altered (false).
// Runs under the schema lock, so that workstations starting together on a
// new database make it once. The record is made first and each script's
// steps are recorded as they commit, as UpgradeSchema does: a creation
// stopped part-way (the program killed, the connection lost) is completed
// by the next UpgradeSchema. When a statement fails, everything made so far
// is dropped again, so the database is left empty, and the error, naming
// the script and the statement, is passed on.
bool CreateSchema(Server& connection, const QStringList& scripts, const AfterScripts& after = {},
                  const ScriptProgress& progress = {});

// The names a database that predates the record of scripts counts as
// having received; nothing when it is not a database of this schema (it is
// then left alone).
using UnrecordedScripts = std::function<std::optional<QStringList>(Server& connection)>;

// Brings a database made from earlier scripts forward: under the schema
// lock, applies the scripts it has not recorded, in the given order, each in
// its own step (applied, then recorded), and returns their names. An empty
// database is left to CreateSchema. A database without the record is first
// given one from unrecorded (see there), in one step that a stop cannot
// leave half-done. So is one whose record an earlier release made but left
// empty beside the tables of its scripts (no script begun in the steps):
// when unrecorded does not recognise it, nothing is applied and the error
// says so. Within a script each statement
// applied is recorded too (schema statements commit on their own). When a
// statement fails, the scripts before it stay applied and recorded, its
// script is not recorded, and the error names the script and the statement;
// the next attempt goes on at that statement, and a statement that an
// attempt cut short may have applied without recording it is taken as
// applied when it answers that its work is there already. One call
// completes any creation or upgrade that was stopped part-way.
QStringList UpgradeSchema(Server& connection, const QStringList& scripts, const UnrecordedScripts& unrecorded,
                          const AfterScripts& after = {}, const ScriptProgress& progress = {});

// The script names the database has recorded, in file-name order; empty
// when it has no record.
QStringList AppliedScripts(Server& connection);

// A server-wide named lock on schema changes of the current database, held
// for the object's lifetime; throws when another holder keeps it too long.
// With a database name, the same lock of that database, taken by a
// connection without one (to create the database).
class SchemaLock {
public:
    explicit SchemaLock(Server& connection);
    SchemaLock(Server& connection, const QString& database);
    ~SchemaLock();
    SchemaLock(const SchemaLock&) = delete;
    SchemaLock& operator=(const SchemaLock&) = delete;

private:
    Server& m_connection;
    QString m_database; // empty: the connection's current database
};

} // namespace sql
