#pragma once
// Applying SQL script files to a MySQL database: making a schema in an empty
// database, once, under a server-wide lock.
#include <QByteArray>
#include <QStringList>

namespace sql {

class Server;

// The *.sql files of a folder (or resource folder), in file-name order.
QStringList ScriptsOfFolder(const QString& path);

// The whole text of a script; throws when it cannot be read.
QByteArray ReadScript(const QString& path);

// Whether the connection's current database has no tables, views, routines
// or events.
bool IsDatabaseEmpty(Server& connection);

// Applies the scripts (files or resources, in the given order) to the
// connection's current database when that database is empty, and returns
// true; a database that is not empty is never altered (false). Runs under
// the schema lock, so that workstations starting together on a new database
// make it once. When a statement fails, everything made so far is dropped
// again, so the database is left empty, and the error is passed on.
bool CreateSchema(Server& connection, const QStringList& scripts);

// A server-wide named lock on schema changes of the current database, held
// for the object's lifetime; throws when another holder keeps it too long.
class SchemaLock {
public:
    explicit SchemaLock(Server& connection);
    ~SchemaLock();
    SchemaLock(const SchemaLock&) = delete;
    SchemaLock& operator=(const SchemaLock&) = delete;

private:
    Server& m_connection;
};

} // namespace sql
