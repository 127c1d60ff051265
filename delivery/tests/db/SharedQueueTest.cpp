// Two workstations on one delivery queue: two controllers, each with its
// own connection and its own real tasks, against the portal and storage
// doubles. Each component is rendered and uploaded once, each customer's
// e-mail requested once; an operator's resend during a delivery joins it.
#include "base/sql/MySql.h"
#include "delivery/DeliveryTasks.h"
#include "delivery/DigitalDeliveryComponentTask.h"
#include "delivery/tests/db/DeliveryTaskFixture.h"
#include "document/orders/OrderTables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using portaltest::RecordedRequest;
using portaltest::Route;

class SharedQueueTest : public DeliveryTaskFixture {
protected:
    void SetUp() override {
        DeliveryTaskFixture::SetUp();
        // Orders 80, 81 and 82 with three, three and two components at
        // 300 dpi, queued in that order.
        Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID,CustomerID) VALUES (81,'K81',2,{J},900),"
             "(82,'K82',2,{J},900)");
        Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,PackageID,Copies) VALUES "
             "(810,81,'I810',500,10,1),(820,82,'I820',500,10,1)");
        Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,TemplateCode,Copies,DigitalDPI,"
             "Status) VALUES (6,800,30,'D57',1,300,1),(7,800,30,'D57',1,300,1),(91,810,30,'D57',1,300,1),"
             "(92,810,30,'D57',1,300,1),(93,810,30,'D57',1,300,1),(95,820,30,'D57',1,300,1),"
             "(96,820,30,'D57',1,300,1)");
        Exec("INSERT INTO DigitalDeliveryQueue (OrderID,Sequence) VALUES (81,2),(82,3)");
        SetRoutes(QJsonArray{
                Route(QStringLiteral("/yxo/DigitalDeliveryParameters"),
                      {{"type", "text/xml"}, {"body", QString::fromUtf8(Parameters(QStringLiteral("photos")))}}),
                Route(QStringLiteral("/yxo/jobs/"), {{"status", 404}, {"type", "text/plain"}, {"body", "unknown"}}),
                Route(QStringLiteral("/yxo/email"),
                      {{"method", "POST"}, {"status", 200}, {"type", "text/plain"}, {"body", "x"}})});
        TheDeliveryTaskFactory() = MakeDeliveryTask;
    }
    static constexpr int kComponents = 8;
};

TEST_F(SharedQueueTest, TwoWorkstationsDeliverEachComponentOnceAndEmailEachOrderOnce) {
    const std::shared_ptr<sql::Server> first = connection;
    const std::shared_ptr<sql::Server> second = dynamic_cast<sql::MySql&>(*connection).NewConnection();
    auto a = MakeController(false);
    auto b = MakeController(false);
    a->enable(true);
    b->enable(true);
    // Each controller's passes run on its own connection, as on its own
    // workstation; a minute of the controllers' time passes every 60 rounds.
    const auto pass = [](CQuenvarDigitalDelivery& controller, const std::shared_ptr<sql::Server>& own) {
        sql::GetConnection() = own;
        controller.OnIdle();
    };
    QElapsedTimer timer;
    timer.start();
    bool done = false;
    while (!done && timer.elapsed() < 120000) {
        pass(*a, first);
        pass(*b, second);
        sql::GetConnection() = first;
        QCoreApplication::processEvents();
        clock.Advance(1000);
        QThread::msleep(5);
        done = !a->HasTask() && !b->HasTask() && Count("SELECT COUNT(*) FROM DigitalDeliveryQueue") == 0;
    }
    sql::GetConnection() = first;
    ASSERT_TRUE(done) << "the queue was not worked off";

    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryComponents WHERE Status=2"), kComponents);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryComponents WHERE Status!=2"), 0);
    // Every upload fetches its credentials first: one fetch and one object
    // per component.
    EXPECT_EQ(RequestsFor("/yxo/DigitalDeliveryParameters").size(), kComponents);
    EXPECT_EQ(BucketKeys(QStringLiteral("photos")).size(), kComponents);
    const QList<RecordedRequest> emails = RequestsFor("/yxo/email");
    for (const char* orderKey : {"12+34", "K81", "K82"}) {
        const QByteArray value = QByteArray("<value name=\"orderKey\">") + orderKey + "</value>";
        EXPECT_EQ(std::count_if(emails.begin(), emails.end(),
                                [&value](const RecordedRequest& r) { return r.body.contains(value); }),
                  1)
                << orderKey;
    }
    EXPECT_EQ(emails.size(), 3);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDelivery WHERE OrderID IN (80,81,82)"), 3);
}

// The operator's "resend digital email" while a component of the order is
// being delivered: the delivery goes on and the order stays queued to be
// delivered again, with no failure and no wait for a retry.
TEST_F(SharedQueueTest, AResendDuringADeliveryJoinsIt) {
    Exec("INSERT INTO DigitalDeliveryComponents (OrderComponentID,Url,Status) VALUES (6,'http://old/6.jpg',2)");
    Exec("INSERT INTO DigitalDelivery (OrderID) VALUES (80)");
    SetRoutes(QJsonArray{Route(
            QStringLiteral("/yxo/DigitalDeliveryParameters"),
            {{"type", "text/xml"}, {"body", QString::fromUtf8(Parameters(QStringLiteral("photos")))}, {"stall", 1}})});
    CDigitalDeliveryComponentTask task(QStringLiteral("this-process"), 80, 5);
    bool resent = false;
    const TaskProgress last = Run(task, [&](const TaskProgress& progress) {
        if (!resent && progress.status == TaskUploading) {
            ordertables::ForgetOrderDelivery(*connection, sql::Value(80));
            resent = true;
        }
    });
    ASSERT_TRUE(resent);
    EXPECT_EQ(last.status, TaskFinished) << last.text.toStdString();
    EXPECT_FALSE(task.GaveWay());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryComponents WHERE Status=2"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryComponents WHERE OrderComponentID=6"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDelivery WHERE OrderID=80"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryQueue WHERE OrderID=80 AND ClaimedAt IS NULL"), 1);

    // Without a delivery under way the resend takes the order out of the
    // queue, as before.
    ordertables::ForgetOrderDelivery(*connection, sql::Value(80));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryQueue WHERE OrderID=80"), 0);
}

} // namespace
