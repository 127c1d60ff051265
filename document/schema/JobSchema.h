#pragma once
// The job database's schema: the scripts of document/schema, compiled into the
// program, applied in file-name order to an empty MySQL database.
#include "base/sql/SchemaScripts.h"

#include <QStringList>

namespace sql {

class Server;

// The schema number of this program; the job database's Settings rows
// SchemaVersion and SchemaCompatibility are checked against it.
constexpr int kProgramSchemaNumber = 2460221;

// The resource paths of the schema scripts, in the order they are applied.
QStringList JobSchemaScripts();

// Creates the whole job schema in the connection's current database when
// that database is empty, and returns true; a database that is not empty is
// never altered (false). Runs under a server-wide lock, so that workstations
// starting together on a new database make it once. When a statement fails,
// everything made so far is dropped again, so the database is left empty,
// and the error is passed on.
bool CreateJobSchema(Server& connection);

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

} // namespace sql
