// An order's e-mail requested end to end on the private server: the sender
// from the portal double's job settings or the options, the customer and
// the delivered components from the job database; the request is posted
// once and recorded, and never posted by a workstation that lost the order.
#include "base/options/Options.h"
#include "delivery/DigitalDeliveryOrderTask.h"
#include "delivery/tests/db/DeliveryTaskFixture.h"
#include "tests/support/PrintQString.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

using portaltest::RecordedRequest;
using portaltest::Route;

// The provider name holds an escaped ampersand, so it must survive being read from this XML and
// written into the request. EmailAdviceTo holds a single space, a value that is present but blank.
const QByteArray kJobSettings = "<Job><Settings><ProviderName>Studio &amp; Sons</ProviderName>"
                                "<EmailReplyTo>lab@example.com</EmailReplyTo><EmailAdviceTo> </EmailAdviceTo>"
                                "</Settings></Job>";

// Brings order 80 to the point where only its e-mail is left: components 5 and 6 both get a
// delivery row with Status 2, which means delivered. The tests change the portal's answers or the
// database around one task and then look at the posted requests and at the DigitalDelivery and
// DigitalDeliveryQueue tables.
class OrderTaskTest : public DeliveryTaskFixture {
protected:
    void SetUp() override {
        DeliveryTaskFixture::SetUp();
        // A blank language, not NULL: the request has to be built from an order whose language is
        // only a space.
        Exec("UPDATE Orders SET Language=' ' WHERE OrderID=80");
        Exec("UPDATE SubjectDetails SET Full='Ann Lee' WHERE SubjectID=500");
        Exec("UPDATE Customers SET Email='tina@example.com' WHERE CustomerID=900");
        Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies,DigitalDPI,Status) VALUES "
             "(6,801,30,1,300,1)");
        Exec("INSERT INTO DigitalDeliveryComponents (OrderComponentID,Url,ContentSize,Status) VALUES "
             "(5,'http://127.0.0.1:9/photos/12~34-5-a.jpg',10,2),(6,'http://127.0.0.1:9/photos/12~34-6-b.jpg',20,2)");
        COptions& options = GetOptions();
        // This one is a placeholder: with a job named "Spring School" and no portal settings, the
        // request says fromDisplayName="Spring School". "@Nope" below stands for nothing known and
        // goes out unchanged as the from address.
        options.EmailFromName = QStringLiteral("@jobname");
        options.EmailFromAddress = QStringLiteral("@Nope");
    }
    // Each call makes a new task under the same process ID, so a second call acts as the order's
    // next task on the same workstation. The poll callback sees the progress while the task runs
    // and may change the database under it.
    TaskProgress RunOrder(const std::function<void(const TaskProgress&)>& poll = {}) {
        CDigitalDeliveryOrderTask task(QStringLiteral("this-process"), 80);
        return Run(task, poll);
    }
    // Builds the answers for a job the portal knows. A stall holds back only the job settings,
    // which keeps the task waiting before its post. A test that needs another e-mail answer
    // prepends its own route, which then wins over the one given here.
    static QJsonArray PortalKnowsTheJob(int emailStatus = 200, int stallSeconds = 0) {
        QJsonObject settings{{"type", "text/xml"}, {"body", QString::fromUtf8(kJobSettings)}};
        if (stallSeconds > 0)
            settings.insert("stall", stallSeconds);
        return QJsonArray{Route(QStringLiteral("/yxo/jobs/"), settings),
                          Route(QStringLiteral("/yxo/email"),
                                {{"method", "POST"}, {"status", emailStatus}, {"type", "text/plain"}, {"body", "x"}})};
    }
};

TEST_F(OrderTaskTest, TheRequestIsPostedOnceAndRecorded) {
    SetRoutes(PortalKnowsTheJob());
    const TaskProgress last = RunOrder();
    ASSERT_EQ(last.status, TaskFinished) << last.text.toStdString();

    const QList<RecordedRequest> posts = RequestsFor("/yxo/email");
    // This has to be an ASSERT because posts[0] is read next. The same holds for the other size
    // checks that come before an index.
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].headers.value("content-type"), "text/xml");
    QFile golden(QStringLiteral(QUENVAR_SOURCE_DIR "/delivery/tests/data/order-email.xml"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The whole body is compared byte for byte, so a change in attribute order or white space also
    // needs a new golden file.
    EXPECT_EQ(posts[0].body.toStdString(), golden.readAll().toStdString());

    EXPECT_EQ(Scalar("SELECT Email FROM DigitalDelivery WHERE OrderID=80").ToString(), "tina@example.com");
    // The stamp is UTC's wall-clock time.
    const QDateTime stamp = Scalar("SELECT EmailDate FROM DigitalDelivery WHERE OrderID=80").ToDateTime();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Both times are rebuilt from their bare date and time, so the time zone the driver attaches
    // to the column does not count. A stamp of 10:00:05 read at 10:00:07 differs by 2 seconds and
    // passes; a local time one hour off UTC differs by 3600 and fails.
    EXPECT_LT(std::abs(QDateTime(stamp.date(), stamp.time()).secsTo(QDateTime(now.date(), now.time()))), 60);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryQueue WHERE OrderID=80"), 0);
}

TEST_F(OrderTaskTest, AJobThePortalDoesNotKnowTakesTheSenderFromTheOptions) {
    // The key contains a slash and a space, which must be percent-encoded: a bare slash would
    // split the key into two path segments. 'A/B C' is therefore expected as A%2FB%20C.
    Exec("UPDATE Jobs SET JobKey='A/B C',Name='Spring School' WHERE JobID={J}");
    // No route is set for /yxo/jobs/, which is what makes the job unknown. The task must still
    // finish.
    SetRoutes(QJsonArray{Route(QStringLiteral("/yxo/email"), {{"method", "POST"}, {"body", "ok"}})});
    ASSERT_EQ(RunOrder().status, TaskFinished);

    const QList<RecordedRequest> jobs = RequestsFor("/yxo/jobs/");
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].target, "/yxo/jobs/A%2FB%20C");
    const QList<RecordedRequest> posts = RequestsFor("/yxo/email");
    ASSERT_EQ(posts.size(), 1);
    // The expected text runs on to "<template", so an extra attribute after the from address would
    // fail the check too.
    EXPECT_TRUE(posts[0].body.startsWith(
            "<email fromDisplayName=\"Spring School\" to=\"tina@example.com\" from=\"@Nope\"><template"))
            << posts[0].body.constData();
    EXPECT_TRUE(posts[0].body.contains("<value name=\"providerName\">Spring School</value>"));
}

// The task must look at the order again after the job settings arrive and before it posts. Losing
// the claim makes it give way, with its status still TaskEmailing; finding the e-mail already
// recorded lets it finish without giving way.
TEST_F(OrderTaskTest, AnOrderTakenOrSentElsewhereIsNotPosted) {
    const struct {
        const char* name;
        const char* meanwhile; // run while the job settings are asked for
        bool gaveWay;
        int status;
    } cases[] = {
            // Another workstation took the order over (this one's claim
            // having expired): it sends the e-mail.
            {"taken over",
             "UPDATE DigitalDeliveryQueue SET ProcessID='other-process',ClaimedAt=UTC_TIMESTAMP(6) WHERE OrderID=80",
             true, TaskEmailing},
            {"sent", "INSERT INTO DigitalDelivery (OrderID,Email) VALUES (80,'tina@example.com')", false, TaskFinished},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("DELETE FROM DigitalDelivery WHERE OrderID=80");
        // The first case leaves the row claimed by other-process. Without this reset the second
        // case would start on an order held elsewhere.
        Exec("UPDATE DigitalDeliveryQueue SET ProcessID=NULL,ClaimedAt=NULL");
        portal->ClearRequests();
        // The settings are held back for a second, so the statement runs while the task is still
        // waiting for them.
        SetRoutes(PortalKnowsTheJob(200, 1));
        bool done = false;
        CDigitalDeliveryOrderTask task(QStringLiteral("this-process"), 80);
        const TaskProgress last = Run(task, [&](const TaskProgress& progress) {
            // The callback can report TaskEmailing many times, but the statement must run once: a
            // repeated INSERT would add a second record or fail on a duplicate key.
            if (!done && progress.status == TaskEmailing) {
                Exec(c.meanwhile);
                done = true;
            }
        });
        EXPECT_EQ(task.GaveWay(), c.gaveWay);
        EXPECT_EQ(last.status, c.status) << last.text.toStdString();
        EXPECT_TRUE(RequestsFor("/yxo/email").isEmpty());
        // The row stays in both cases: this task does not take it out, even when it finds the
        // e-mail already sent.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryQueue WHERE OrderID=80"), 1);
    }
}

// The portal answers the e-mail's POST with a redirect (a login that
// expired, a moved endpoint): the e-mail was not taken, nothing is recorded
// and the order stays queued with the error; nothing goes to the place.
TEST_F(OrderTaskTest, ARedirectedPostRecordsNothingAndKeepsTheOrderQueued) {
    // HTTP clients often turn a redirected POST into a GET after 301 or 302, while 307 keeps the
    // method and the body. Neither kind may be followed here.
    for (const int status : {301, 302, 307}) {
        SCOPED_TRACE(status);
        Exec("DELETE FROM DigitalDelivery WHERE OrderID=80");
        Exec("INSERT IGNORE INTO DigitalDeliveryQueue (OrderID,Sequence) VALUES (80,1)");
        portal->ClearRequests();
        QJsonArray routes = PortalKnowsTheJob();
        routes.prepend(Route(QStringLiteral("/yxo/email"),
                             {{"method", "POST"}, {"status", status}, {"location", "/login?next=email"}}));
        // The target can be reached and would answer, so a followed redirect would show up among
        // the recorded requests.
        routes.append(Route(QStringLiteral("/login"), {{"type", "text/plain"}, {"body", "Sign in"}}));
        SetRoutes(routes);
        const TaskProgress last = RunOrder();
        EXPECT_EQ(last.status, TaskError);
        // The relative location is resolved against the portal's base URL before it is shown, and
        // the query is kept.
        EXPECT_EQ(last.text, QStringLiteral("The server redirected the request (HTTP %1) to %2/login?next=email; a "
                                            "request that sends data is not sent on.")
                                     .arg(status)
                                     .arg(portal->BaseUrl()));
        EXPECT_EQ(RequestsFor("/yxo/email").size(), 1);
        EXPECT_TRUE(RequestsFor("/login").isEmpty());
        EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDelivery WHERE OrderID=80"), 0);
        // The claim must be freed as well, so that the order can be taken again.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryQueue WHERE OrderID=80 AND ClaimedAt IS NULL"), 1);
    }
}

// The status line says the portal took the e-mail; what follows it (a body
// cut short, one held past the time-out, a 202 without one) does not change
// that: the e-mail is recorded, and the order's next task posts none.
TEST_F(OrderTaskTest, AnEmailThePortalTookIsRecordedOnceWhateverFollowsItsStatus) {
    // Reads the time-out before the next statement changes it and puts it back when the test ends,
    // also after a failed ASSERT. The options are shared, so a short time-out would otherwise
    // reach later tests.
    const struct Restore {
        int timeout;
        ~Restore() { GetOptions().YxoPortalTimeoutMs = timeout; }
    } restore{GetOptions().YxoPortalTimeoutMs};
    // Short enough for the "held" answer to run past it without slowing the test.
    GetOptions().YxoPortalTimeoutMs = 1000;
    const struct {
        const char* what;
        QJsonObject answer;
    } cases[] = {
            {"cut", {{"type", "text/plain"}, {"body", "accepted"}, {"cut", 2}}},
            {"held", {{"type", "text/plain"}, {"body", "accepted"}, {"silence", 30}}},
            {"accepted", {{"status", 202}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("DELETE FROM DigitalDelivery WHERE OrderID=80");
        Exec("INSERT IGNORE INTO DigitalDeliveryQueue (OrderID,Sequence) VALUES (80,1)");
        portal->ClearRequests();
        QJsonObject answer = c.answer;
        answer.insert("method", "POST");
        QJsonArray routes = PortalKnowsTheJob();
        routes.prepend(Route(QStringLiteral("/yxo/email"), answer));
        SetRoutes(routes);
        const TaskProgress first = RunOrder();
        EXPECT_EQ(first.status, TaskFinished) << first.text.toStdString();
        // The result does not matter here. The requests were cleared before the first run, so the
        // count of one below covers both runs.
        RunOrder();
        EXPECT_EQ(RequestsFor("/yxo/email").size(), 1);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDelivery WHERE OrderID=80 AND Email='tina@example.com'"), 1);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryQueue WHERE OrderID=80"), 0);
    }
}

TEST_F(OrderTaskTest, ARefusedPostRecordsNothing) {
    SetRoutes(PortalKnowsTheJob(500));
    const TaskProgress last = RunOrder();
    EXPECT_EQ(last.status, TaskError);
    // The text joins the status, its reason phrase and, after an empty line, the answer's body,
    // which is the "x" from PortalKnowsTheJob.
    EXPECT_EQ(last.text, "Unable to post content. HTTP 500 - Internal Server Error\n\nx");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDelivery WHERE OrderID=80"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryQueue WHERE OrderID=80"), 1);
}

} // namespace
