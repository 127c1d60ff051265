#pragma once
// The job database's schema: the scripts of document/schema, compiled into the
// program, applied in file-name order to an empty MySQL database, and the
// scripts a database lacks applied when a newer program opens it. A script
// once released is never edited: a change is a new script (ALTER TABLE ...).
#include "base/sql/SchemaScripts.h"

#include <QStringList>

namespace sql {

class Server;

// The schema number of this program; the job database's Settings rows
// SchemaVersion and SchemaCompatibility are checked against it. A new script
// does not raise it; it changes only when a change breaks older programs.
// Applying scripts raises SchemaVersion to it.
constexpr int kProgramSchemaNumber = 2460221;
// The oldest program schema number that can work on a database of this
// schema; applying scripts raises SchemaCompatibility to it.
constexpr int kSchemaCompatibilityNumber = 2460221;

// The scripts the builds before the record of applied scripts shipped: a
// database they made (it has the SchemaVersion row but no record) counts as
// having received exactly these.
QStringList ScriptsBeforeTheRecord();

// The resource paths of the schema scripts, in the order they are applied.
QStringList JobSchemaScripts();

// Creates the whole job schema in the connection's current database when
// that database is empty, and returns true; a database that is not empty is
// never altered (false). Runs under a server-wide lock, so that workstations
// starting together on a new database make it once. When a statement fails,
// everything made so far is dropped again, so the database is left empty,
// and the error is passed on.
bool CreateJobSchema(Server& connection, const ScriptProgress& progress = {});

// Applies the job scripts the connection's current database lacks (see
// UpgradeSchema) and returns their names; a database that is empty or not a
// job database is left alone. Throws naming the script that failed.
QStringList UpgradeJobSchema(Server& connection, const ScriptProgress& progress = {});
// The same with other scripts in place of the program's (tests).
QStringList UpgradeJobSchema(Server& connection, const QStringList& scripts);

// Readies the connection's current database (named jobDatabase) for this
// program, as opening does before the schema check: creates the schema of
// an empty one, completes one whose creation or upgrade was stopped part-way
// (one call suffices), applies the scripts it lacks, and does the same for
// its shared auxiliary database. False, with nothing altered, for a database
// that is not empty and not a job database (no record of the scripts);
// throws naming the script that failed.
bool ReadyJobDatabase(Server& connection, const QString& jobDatabase, const ScriptProgress& creating = {},
                      const ScriptProgress& upgrading = {});

// The shared auxiliary store of a job database: the database named after it
// with "_aux" appended, holding the large bitmaps of the jobs that have no
// private auxiliary file.
QString AuxiliaryDatabaseName(const QString& jobDatabase);
QStringList AuxiliarySchemaScripts();

// Makes the shared auxiliary database of the connection's job database when
// it is missing, and its tables when it is empty (an auxiliary database that
// holds anything is never altered); true when it made the tables. The
// connection stays on the job database.
bool CreateAuxiliarySchema(Server& connection, const QString& jobDatabase);

// The same as UpgradeJobSchema for the shared auxiliary database of the
// connection's job database; the connection stays on the job database.
QStringList UpgradeAuxiliarySchema(Server& connection, const QString& jobDatabase);

// Whether the connection's current job database and its shared auxiliary
// database have recorded every script of this program, both have the table
// of script steps, and the job database's schema numbers let this program
// work on it. Then creating, upgrading and
// the schema check would change nothing, and opening can skip them. One
// query; any failure (a table or database missing) answers false, so the
// full checks decide.
bool IsJobSchemaCurrent(Server& connection, const QString& jobDatabase);

} // namespace sql
