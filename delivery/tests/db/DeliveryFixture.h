#pragma once
// The engine's fixture with digital orders of the fixture job: 60 (source 2,
// subject, 300 dpi), 61 (source 4, family, a download product of type 4), 62
// (folder, 300 dpi, an open retouch: held), 63 (print only), 64 (delivered:
// a DigitalDelivery row), and order 5 already queued with sequence 7. The
// controller works on the fixture's connection as the shared one, with a
// clock the test moves.
#include "delivery/QuenvarDigitalDelivery.h"
#include "delivery/tests/ManualDeliveryClock.h"
#include "orders/engine/tests/db/EngineFixture.h"

#include <QTemporaryDir>

#include <memory>

class DeliveryFixture : public EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A started controller keeping its pending e-mails in pendingFolder, as
    // each start of one workstation does.
    std::unique_ptr<CQuenvarDigitalDelivery> MakeController(bool autoAdd);
    // The order's queue sequence; -1 when it is not queued.
    int SequenceOf(int orderId);

    ManualDeliveryClock clock;
    QTemporaryDir pendingFolder;

private:
    std::shared_ptr<sql::Server> m_previousConnection;
};
