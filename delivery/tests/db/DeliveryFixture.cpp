/*
 * Fills the engine fixture's database with orders in different delivery states and makes that
 * fixture's connection the process-wide one while a test runs. SetUp keeps the previous shared
 * connection and TearDown puts it back before the base fixture is torn down. The helpers build a
 * started controller on the test's own clock and folder, and read back an order's place in the
 * queue.
 */
#include "delivery/tests/db/DeliveryFixture.h"

#include "base/QMfcThread.h"
#include "base/sql/MySql.h"
#include "delivery/DigitalDeliveryTask.h"

void DeliveryFixture::SetUp() {
    EngineFixture::SetUp();
    Exec("INSERT INTO Products (ProductID,ProductKey,Code,Description,Type) VALUES (22,'PR22','DL','Download',4)");
    Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID) VALUES (60,'O60',2,{J}),(61,'O61',4,{J}),"
         "(62,'O62',2,{J}),(63,'O63',2,{J}),(64,'O64',2,{J})");
    Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,FamilyID,FolderID) VALUES "
         "(600,60,'I600',500,NULL,NULL),(610,61,'I610',NULL,500,NULL),(620,62,'I620',NULL,NULL,300),"
         "(630,63,'I630',500,NULL,NULL),(640,64,'I640',500,NULL,NULL)");
    Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies,DigitalDPI) VALUES "
         "(601,600,20,1,300),(602,600,20,1,0),(611,610,22,1,NULL),(621,620,20,1,300),(631,630,20,1,0),"
         "(641,640,20,1,300)");
    Exec("INSERT INTO Retouches (RetouchID,OrderID,ProductID,Status) VALUES (60,62,21,0)");
    Exec("INSERT INTO DigitalDelivery (OrderID) VALUES (64)");
    Exec("INSERT INTO DigitalDeliveryQueue (OrderID,Sequence) VALUES (5,7)");
    m_previousConnection = sql::GetConnection();
    sql::GetConnection() = connection;
    QMfcThread::RegisterThreadSetup(sql::InitThread, sql::EndThread);
}

void DeliveryFixture::TearDown() {
    // The factory is global and a test may have set it; clearing it keeps that choice out of the
    // next test.
    TheDeliveryTaskFactory() = nullptr;
    QMfcThread::RegisterThreadSetup({}, {});
    sql::GetConnection() = m_previousConnection;
    EngineFixture::TearDown();
}

std::unique_ptr<CQuenvarDigitalDelivery> DeliveryFixture::MakeController(bool autoAdd) {
    auto controller = std::make_unique<CQuenvarDigitalDelivery>(&clock, pendingFolder.path());
    controller->autoAddToQueue(autoAdd);
    controller->Start();
    return controller;
}

int DeliveryFixture::SequenceOf(int orderId) {
    const sql::Value value =
            Scalar("SELECT Sequence FROM DigitalDeliveryQueue WHERE OrderID=" + QByteArray::number(orderId));
    // Sequence 0 stays distinct from an order that is not queued, which gives -1.
    return value.IsNull() ? -1 : value.ToInt();
}
