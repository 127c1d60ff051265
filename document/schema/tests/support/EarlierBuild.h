#pragma once
// A job database as the build before the record of applied scripts made it:
// only the scripts of that build (the frozen list), no record.
#include <QStringList>

namespace sql {
class Server;
}

namespace testdb {

// Makes the earlier build's schema in the connection's (empty) database;
// false when a script failed.
bool MakeEarlierBuildSchema(sql::Server& connection);
// The names of the program's scripts that came after the record.
QStringList ScriptsAfterTheRecord();

} // namespace testdb
