#pragma once
// The job database's schema: the scripts of document/schema, compiled into the
// program, applied in file-name order to an empty MySQL database.
#include <QStringList>

namespace sql {

class Server;

// The schema number of this program; the job database's Settings rows
// SchemaVersion and SchemaCompatibility are checked against it.
constexpr int kProgramSchemaNumber = 2460221;

// The resource paths of the schema scripts, in the order they are applied.
QStringList JobSchemaScripts();

// Whether the connection's current database has no tables and no views.
bool IsDatabaseEmpty(Server& connection);

// Creates the whole job schema in the connection's current database, which
// must be empty (a database that has tables is never altered: that throws
// CMyException). When a statement fails, everything made so far is dropped
// again, so the database is left empty, and the error is passed on.
void CreateJobSchema(Server& connection);

// The same with other scripts (files or resources, applied in the given order).
void CreateSchema(Server& connection, const QStringList& scripts);

} // namespace sql
