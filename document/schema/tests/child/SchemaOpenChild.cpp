// Readies a job database as opening does before its schema check, for the
// tests that kill it part-way:
//   schema_open_child PORT USER PASSWORD DATABASE
// on the server at 127.0.0.1. Exits 0 once the database is ready.
#include "base/sql/MySql.h"
#include "document/schema/JobSchema.h"

#include <QString>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 5)
        return 2;
    if (!sql::InitLibrary())
        return 3;
    const QString database = QString::fromUtf8(argv[4]);
    sql::MySql connection;
    QString failure;
    if (!connection.TryConnect(QStringLiteral("127.0.0.1"), QString::fromUtf8(argv[1]).toUInt(),
                               QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]), database, &failure)) {
        std::fprintf(stderr, "%s\n", failure.toUtf8().constData());
        return 4;
    }
    try {
        return sql::ReadyJobDatabase(connection, database) ? 0 : 5;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
