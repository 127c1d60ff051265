// The job database's server stops while a workstation delivers and comes
// back: on a server of the test's own (the shared one must not stop under
// the other tests), with the portal double. What the server could not take
// while it was away is done once it is back, and nothing twice.
#include "base/errors/ErrorReport.h"
#include "base/sql/MySql.h"
#include "delivery/DeliveryTasks.h"
#include "delivery/tests/db/DeliveryTaskFixture.h"
#include "document/schema/JobSchema.h"
#include "orders/portal/RefreshWarning.h"
#include "tests/support/PrivateServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QScopeGuard>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

namespace {

using portaltest::Route;

class ServerAwayTest : public DeliveryTaskFixture {
protected:
    void SetUp() override {
        DeliveryTaskFixture::SetUp();
        ASSERT_TRUE(server.Start()) << "no private server";
        away = std::make_shared<sql::MySql>();
        ASSERT_TRUE(away->Connect(QStringLiteral("127.0.0.1"), server.Port(), testdb::User(), testdb::Password(),
                                  QString()));
        const QByteArray database = away->QuoteIdentifier(QStringLiteral("quenvar_away"));
        away->Execute("CREATE DATABASE " + database);
        away->Execute("USE " + database);
        ASSERT_TRUE(sql::CreateJobSchema(*away));
        // The shared auxiliary store that opening the job for the e-mail's
        // shoot names reads its image sizes from.
        away->Execute("CREATE DATABASE " + away->QuoteIdentifier(QStringLiteral("quenvar_away_aux")));
        away->Execute("CREATE TABLE quenvar_away_aux.ImageSizes (ImageSizeID INT AUTO_INCREMENT PRIMARY KEY, JobID "
                      "INT NOT NULL, Type INT NOT NULL, Size INT UNSIGNED NOT NULL, Quality INT UNSIGNED NOT NULL)");
        // Order 80 with its one component delivered, waiting for its e-mail.
        for (const char* statement :
             {"INSERT INTO Jobs (JobID,JobKey,Name) VALUES (1,'AWAY','Away job')",
              "INSERT INTO Customers (CustomerID,Email) VALUES (900,'tina@example.com')",
              "INSERT INTO Products (ProductID,ProductKey,Code,Description,Type) VALUES "
              "(30,'PR30','DL57','Portrait download',1)",
              "INSERT INTO Orders (OrderID,OrderKey,Source,JobID,CustomerID) VALUES (80,'12+34',2,1,900)",
              "INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,JobID,Copies) VALUES (800,80,'I800',1,1)",
              "INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies,DigitalDPI) VALUES "
              "(5,800,30,1,300)",
              "INSERT INTO DigitalDeliveryComponents (OrderComponentID,Url,ContentSize,Status) VALUES "
              "(5,'http://127.0.0.1:9/photos/12~34-5-a.jpg',10,2)",
              "INSERT INTO DigitalDeliveryQueue (OrderID,Sequence) VALUES (80,1)"})
            away->Execute(statement);
        // The workstation works on this server.
        sql::GetConnection() = away;
    }

    // A count read on a connection of its own to the test's server.
    int CountAway(const QByteArray& query) {
        sql::MySql check;
        QString failure;
        if (!check.TryConnect(QStringLiteral("127.0.0.1"), server.Port(), testdb::User(), testdb::Password(),
                              QStringLiteral("quenvar_away"), &failure)) {
            ADD_FAILURE() << failure.toStdString();
            return -1;
        }
        return check.Execute(query)->GetScalar(false).ToInt();
    }
    // Idle passes until the condition holds; false after 60 s.
    bool PassUntil(CQuenvarDigitalDelivery& controller, const std::function<bool()>& condition) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 60000) {
            controller.OnIdle();
            QCoreApplication::processEvents();
            if (condition())
                return true;
            QThread::msleep(5);
        }
        return false;
    }

    testdb::PrivateServer server;
    std::shared_ptr<sql::MySql> away;
};

// The portal takes the e-mail request; the server stops before the e-mail is
// recorded and comes back. The order stays claimed by the workstation that
// posted it, whose claim its task could not free: a second workstation finds
// it held and posts nothing, and the first records the e-mail without a
// second post: in its retry while it goes on, as it closes when it is closed
// first.
TEST_F(ServerAwayTest, AnEmailPostedBeforeTheServerStoppedIsRecordedOnceAndPostedOnceWithTwoWorkstations) {
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "goes on");
        portal->ClearRequests();
        away->Execute("DELETE FROM DigitalDelivery");
        away->Execute("INSERT IGNORE INTO DigitalDeliveryQueue (OrderID,Sequence) VALUES (80,1)");
        // The e-mail's answer waits long enough for the server to stop first,
        // even on a loaded machine.
        SetRoutes(QJsonArray{Route(QStringLiteral("/yxo/jobs/"),
                                   {{"type", "text/xml"},
                                    {"body", "<Job><Settings><ProviderName>Lab</ProviderName></Settings></Job>"}}),
                             Route(QStringLiteral("/yxo/email"),
                                   {{"method", "POST"}, {"type", "text/plain"}, {"body", "x"}, {"stall", 20}})});
        std::unique_ptr<CQuenvarDigitalDelivery> second;
        std::atomic<int> secondTasks{0};
        TheDeliveryTaskFactory() = [&](const QString& processId, int orderId, int componentId) {
            if (second && processId == second->ProcessId())
                ++secondTasks;
            return MakeDeliveryTask(processId, orderId, componentId);
        };
        auto first = MakeController(false);
        first->enable(true);
        ASSERT_TRUE(PassUntil(*first, [] { return !RequestsFor("/yxo/email").isEmpty(); }));
        server.Stop();
        ASSERT_TRUE(PassUntil(*first, [&] { return !first->HasTask(); }));
        first->OnIdle(); // renews nothing: the server is away

        ASSERT_TRUE(server.Restart());
        clock.Advance(CQuenvarDigitalDelivery::kServerRetryMs);
        first->OnIdle();
        // Held by the first workstation, or recorded and gone: never free.
        EXPECT_EQ(CountAway("SELECT COUNT(*) FROM DigitalDeliveryQueue WHERE OrderID=80 AND (ClaimedAt IS NULL OR "
                            "NOT ProcessID<=>'" +
                            first->ProcessId().toLatin1() + "')"),
                  0);

        // The second finds the order held by the first, or recorded and gone.
        second = MakeController(false);
        second->enable(true);
        ASSERT_TRUE(PassUntil(*second, [&] {
            return !second->HasTask() &&
                   (secondTasks.load() > 0 || CountAway("SELECT COUNT(*) FROM DigitalDeliveryQueue") == 0);
        }));

        if (closed) {
            first.reset();
        } else {
            clock.Advance(120 * 1000);
            ASSERT_TRUE(PassUntil(*first, [&] {
                return !first->HasTask() && CountAway("SELECT COUNT(*) FROM DigitalDeliveryQueue") == 0;
            }));
        }
        EXPECT_EQ(CountAway("SELECT COUNT(*) FROM DigitalDeliveryQueue"), 0);
        EXPECT_EQ(RequestsFor("/yxo/email").size(), 1);
        EXPECT_EQ(CountAway("SELECT COUNT(*) FROM DigitalDelivery WHERE OrderID=80 AND Email='tina@example.com'"), 1);
    }
}

// The workstation closes while the server is still away, after the portal
// took the e-mail and before its record. Its next start, once the server is
// back, records the e-mail before anything else, even where the claim went
// meanwhile (as a closed workstation's does for the next start on its host):
// one e-mail, one record.
TEST_F(ServerAwayTest, AnEmailPostedBeforeAWorkstationClosedWhileTheServerWasAwayIsRecordedByItsNextStart) {
    SetRoutes(QJsonArray{
            Route(QStringLiteral("/yxo/jobs/"),
                  {{"type", "text/xml"}, {"body", "<Job><Settings><ProviderName>Lab</ProviderName></Settings></Job>"}}),
            Route(QStringLiteral("/yxo/email"),
                  {{"method", "POST"}, {"type", "text/plain"}, {"body", "x"}, {"stall", 20}})});
    TheDeliveryTaskFactory() = MakeDeliveryTask;
    auto first = MakeController(false);
    first->enable(true);
    ASSERT_TRUE(PassUntil(*first, [] { return !RequestsFor("/yxo/email").isEmpty(); }));
    server.Stop();
    ASSERT_TRUE(PassUntil(*first, [&] { return !first->HasTask(); }));
    first.reset();

    ASSERT_TRUE(server.Restart());
    away->Execute("UPDATE DigitalDeliveryQueue SET ClaimedAt=UTC_TIMESTAMP(6)-INTERVAL 601 SECOND WHERE OrderID=80");
    auto next = MakeController(false);
    next->enable(true);
    ASSERT_TRUE(PassUntil(
            *next, [&] { return !next->HasTask() && CountAway("SELECT COUNT(*) FROM DigitalDeliveryQueue") == 0; }));
    EXPECT_EQ(RequestsFor("/yxo/email").size(), 1);
    EXPECT_EQ(CountAway("SELECT COUNT(*) FROM DigitalDelivery WHERE OrderID=80 AND Email='tina@example.com'"), 1);
}

// While the server is away the passes say so once, in the refresh warning,
// and show no box however many passes come; the warning goes once the
// server answers again.
TEST_F(ServerAwayTest, WhileTheServerIsAwayOneWarningShowsAndNoBoxAndItGoesWhenTheServerAnswers) {
    QStringList warnings;
    const RefreshWarningHook previous =
            SetRefreshWarningHook({[&warnings](const QString& message, const QString&) { warnings << message; },
                                   [&warnings] { warnings << QStringLiteral("hidden"); }});
    const auto restore = qScopeGuard([&previous] { SetRefreshWarningHook(previous); });
    ScopedReportCapture boxes;
    // Order 80 waits for its e-mail; each pass that schedules reads it again.
    TheDeliveryTaskFactory() = [](const QString&, int, int) { return std::unique_ptr<CDigitalDeliveryTask>(); };
    auto controller = MakeController(false);
    controller->enable(true);
    controller->OnIdle();
    ASSERT_NE(controller->Model()->FindOrderRow(80), nullptr);

    server.Stop();
    for (int pass = 0; pass < 60; ++pass) {
        controller->OnIdle();
        clock.Advance(500);
    }
    EXPECT_EQ(boxes.Count(), 0);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("The database server cannot be reached: ")) << warnings[0].toStdString();

    ASSERT_TRUE(server.Restart());
    clock.Advance(CQuenvarDigitalDelivery::kServerRetryMs);
    controller->OnIdle();
    EXPECT_EQ(warnings, QStringList({warnings[0], QStringLiteral("hidden")}));
    EXPECT_EQ(boxes.Count(), 0);
}

} // namespace
