#pragma once
// A job database as the build before the record of applied scripts made it:
// only the scripts of that build (the frozen list), no record and no steps;
// and its shared auxiliary database likewise.
#include <QString>
#include <QStringList>

namespace sql {
class Server;
}

namespace testdb {

// Makes the earlier build's schema in the connection's (empty) database;
// false when a script failed.
bool MakeEarlierBuildSchema(sql::Server& connection);
// Makes the shared auxiliary database of the connection's job database
// (which must not exist yet) as that build made it: its one script's tables
// alone. The connection stays on the job database; false when the script
// failed.
bool MakeEarlierBuildAuxiliarySchema(sql::Server& connection, const QString& jobDatabase);
// The names of the program's scripts that came after the record.
QStringList ScriptsAfterTheRecord();

} // namespace testdb
