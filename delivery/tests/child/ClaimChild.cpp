// A workstation that claims a queued order and then hangs, for the tests
// that kill it while it holds the claim:
//   delivery_claim_child PORT USER PASSWORD DATABASE ORDER
// on the server at 127.0.0.1. Writes "claimed" once it holds the order's
// claim, then waits to be killed.
#include "base/sql/MySql.h"
#include "delivery/ClaimHolder.h"
#include "document/orders/OrderTables.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 6)
        return 2;
    if (!sql::InitLibrary())
        return 3;
    sql::MySql connection;
    QString failure;
    if (!connection.TryConnect(QStringLiteral("127.0.0.1"), QString::fromUtf8(argv[1]).toUInt(),
                               QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4]),
                               &failure)) {
        std::fprintf(stderr, "%s\n", failure.toUtf8().constData());
        return 4;
    }
    try {
        if (!ordertables::ClaimQueuedOrder(connection, QString::fromUtf8(argv[5]).toInt(),
                                           QStringLiteral("claim-child"),
                                           delivery::ClaimHolderOf(QStringLiteral("claim-child"))))
            return 5;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("claimed\n");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(60);
}
