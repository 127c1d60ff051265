/*
 * Prepares each screen test by running the base set-up, adding the other job's rows, and only then
 * building the engine and attaching its recorder.
 */
#pragma once
// The engine's fixture with a second job holding one order, and the
// screen's engine on the fixture's connection with its events recorded.
#include "document/tests/db/JobFixture.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/tests/db/EngineFixture.h"

#include <memory>

class ScreenFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        otherJob = InsertJob(QStringLiteral("Job B"), QStringLiteral("JOBB2345"));
        const QByteArray other = QByteArray::number(otherJob);
        // Parents go in before children: order 6, item 19 naming that order, then component 38
        // naming that item.
        Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID,CustomerID,Firstname,Lastname,Paid) VALUES "
             "(6,'O6',4," +
             other + ",900,'Tina','Holder',0)");
        Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,JobID,PackageID,Copies) VALUES (19,6,'I9'," +
             other + ",10,1)");
        Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies,Status) VALUES "
             "(38,19,20,1,1)");
        engine = std::make_unique<CQuenvar>(connection);
        engine->Advise(&engineEvents);
    }
    // engineEvents is declared after engine and would be destroyed before it, so the engine is
    // dropped here while its recorder still exists.
    void TearDown() override { engine.reset(); }

    int otherJob = 0;
    std::unique_ptr<CQuenvar> engine;
    EventRecorder engineEvents;
};
