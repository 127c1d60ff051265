// A workstation that claims a queued order and then hangs, for the tests
// that kill it while it holds the claim:
//   delivery_claim_child PORT USER PASSWORD DATABASE ORDER [posted]
// on the server at 127.0.0.1. Writes "claimed" once it holds the order's
// claim, then waits to be killed. With "posted", an order task of its own
// holds the claim as the real one does once the portal took the order's
// e-mail, before its record.
#include "base/sql/MySql.h"
#include "delivery/ClaimHolder.h"
#include "delivery/DigitalDeliveryTask.h"
#include "document/orders/OrderTables.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <cstdio>
#include <exception>

namespace {

void Hang() {
    std::printf("claimed\n");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(60);
}

// Claims, takes the e-mail as posted, renews its claim as the order task
// does then, and hangs before the record.
class PostedTask : public CDigitalDeliveryTask {
public:
    explicit PostedTask(int orderId) : CDigitalDeliveryTask(QStringLiteral("claim-child"), orderId, 0) {}

protected:
    void Process() override {
        if (!ClaimOrder())
            throw std::runtime_error("not claimed");
        SetEmailPending(true);
        if (!ClaimOrder())
            throw std::runtime_error("not renewed");
        Hang();
    }
    void OnError(const QString& text) override { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 6 && argc != 7)
        return 2;
    if (!sql::InitLibrary())
        return 3;
    auto connection = std::make_shared<sql::MySql>();
    QString failure;
    if (!connection->TryConnect(QStringLiteral("127.0.0.1"), QString::fromUtf8(argv[1]).toUInt(),
                                QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4]),
                                &failure)) {
        std::fprintf(stderr, "%s\n", failure.toUtf8().constData());
        return 4;
    }
    const int orderId = QString::fromUtf8(argv[5]).toInt();
    try {
        if (argc == 7) {
            sql::GetConnection() = connection;
            PostedTask task(orderId);
            task.run(); // hangs, or returns on a failure
            return 5;
        }
        if (!ordertables::ClaimQueuedOrder(*connection, orderId, QStringLiteral("claim-child"),
                                           delivery::ClaimHolderOf(QStringLiteral("claim-child"))))
            return 5;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    Hang();
}
