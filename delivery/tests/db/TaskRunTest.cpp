// Scripted delivery tasks on real worker threads, each on its own database
// connection: claiming, progress, failure, the end, and cancelling.
#include "base/QMfcThread.h"
#include "base/sql/MySql.h"
#include "document/orders/OrderTables.h"
#include "delivery/QuenvarDigitalDeliveryException.h"
#include "delivery/DigitalDeliveryQueueModel.h"
#include "delivery/DigitalDeliveryTask.h"
#include "delivery/tests/db/DeliveryFixture.h"
#include "tests/support/WaitFor.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <functional>

#include <gtest/gtest.h>

namespace {

class ScriptedTask : public CDigitalDeliveryTask {
public:
    using Script = std::function<void(ScriptedTask&)>;
    ScriptedTask(const QString& processId, int orderId, int componentId, Script script)
        : CDigitalDeliveryTask(processId, orderId, componentId), m_script(std::move(script)) {}

    using CDigitalDeliveryTask::Connection;
    void GiveWayForTest() { GiveWay(); }

protected:
    void Process() override { m_script(*this); }
    void OnError(const QString& text) override { SetProgress(TaskError, -1.0f, text); }

private:
    Script m_script;
};

void RunOnWorker(CDigitalDeliveryTask& task) {
    QMfcThread thread;
    QObject::connect(&thread, &QThread::started, &task, &CDigitalDeliveryTask::run);
    task.moveToThread(&thread);
    thread.start();
    ASSERT_TRUE(thread.wait(testsupport::kWaitMs));
}

class TaskRunTest : public DeliveryFixture {
protected:
    void SetUp() override {
        DeliveryFixture::SetUp();
        // Order 60 alone in the queue.
        Exec("DELETE FROM DigitalDeliveryQueue");
        Exec("INSERT INTO DigitalDeliveryQueue (OrderID,Sequence) VALUES (60,8)");
    }

    // A controller with processing on whose factory makes one scripted task.
    void StartWith(ScriptedTask::Script script) {
        controller = MakeController(false);
        TheDeliveryTaskFactory() = [this, script](const QString& processId, int orderId, int componentId) {
            std::unique_ptr<CDigitalDeliveryTask> task;
            if (made++ == 0)
                task = std::make_unique<ScriptedTask>(processId, orderId, componentId, script);
            return task;
        };
        controller->enable(true);
        ASSERT_TRUE(PassUntil([this] { return controller->HasTask(); }));
        EXPECT_EQ(controller->Task()->ComponentId(), 601);
    }
    // Idle passes until the condition holds; false when the wait's bound
    // passed first.
    bool PassUntil(const std::function<bool()>& condition) {
        return testsupport::WaitFor(
                [&] {
                    controller->OnIdle();
                    return condition();
                },
                testsupport::kWaitMs, 5);
    }
    static bool WaitFor(const std::atomic<bool>& flag) {
        return testsupport::WaitFor([&flag] { return flag.load(); }, testsupport::kWaitMs, 5);
    }
    // A workstation of this release in a child process claims order 60 (and
    // with posted, its e-mail is taken as posted) and is killed; the holder
    // its claim wrote.
    QString ClaimInAKilledChild(bool posted = false) {
        QStringList arguments{QString::number(testdb::Port()), testdb::User(), testdb::Password(), db.Name(),
                              QStringLiteral("60")};
        if (posted)
            arguments << QStringLiteral("posted");
        QProcess child;
        child.start(QStringLiteral(QUENVAR_DELIVERY_CLAIM_CHILD), arguments);
        if (!child.waitForReadyRead(30000) || child.readAllStandardOutput() != "claimed\n") {
            ADD_FAILURE() << "no claim: " << child.readAllStandardError().toStdString();
            return QString();
        }
        const QString holder = Text("SELECT ClaimHolder FROM DigitalDeliveryQueue WHERE OrderID=60");
        child.kill();
        if (!child.waitForFinished(10000))
            ADD_FAILURE() << "the child runs on";
        return holder;
    }
    QString ComponentText(int column) const {
        const DigitalDeliveryQueueModel& model = *controller->Model();
        int row = -1;
        model.FindOrderRow(60, &row);
        return model.data(model.index(0, column, model.index(row, 0))).toString();
    }

    std::unique_ptr<CQuenvarDigitalDelivery> controller;
    int made = 0;
};

// Two workstations on connections of their own: a claim is taken only when
// the row is free, expired or the claimant's own, and one statement's
// changed row decides.
TEST_F(TaskRunTest, AClaimIsTakenOnlyWhenFreeExpiredOrOwn) {
    const std::shared_ptr<sql::Server> other = dynamic_cast<sql::MySql&>(*connection).NewConnection();
    sql::Server& a = *connection;
    sql::Server& b = *other;
    const QString pa = QStringLiteral("processA");
    const QString pb = QStringLiteral("processB");
    const auto expire = [this] {
        Exec(("UPDATE DigitalDeliveryQueue SET ClaimedAt=UTC_TIMESTAMP(6)-INTERVAL " +
              QByteArray::number(ordertables::kDeliveryClaimSeconds + 1) + " SECOND WHERE OrderID=60")
                     .constData());
    };
    const struct {
        const char* step;
        std::function<bool()> claim;
        bool held;
        const char* holder;
    } steps[] = {
            {"A takes the free row", [&] { return ordertables::ClaimQueuedOrder(a, 60, pa, QString()); }, true,
             "processA"},
            {"B finds it held", [&] { return ordertables::ClaimQueuedOrder(b, 60, pb, QString()); }, false, "processA"},
            {"A renews at once", [&] { return ordertables::ClaimQueuedOrder(a, 60, pa, QString()); }, true, "processA"},
            {"A renews again", [&] { return ordertables::ClaimQueuedOrder(a, 60, pa, QString()); }, true, "processA"},
            {"B takes it once freed",
             [&] {
                 ordertables::ReleaseQueuedOrder(b, 60, pb); // not B's to free
                 if (ordertables::ClaimQueuedOrder(b, 60, pb, QString()))
                     return true;
                 ordertables::ReleaseQueuedOrder(a, 60, pa);
                 return ordertables::ClaimQueuedOrder(b, 60, pb, QString());
             },
             true, "processB"},
            {"A takes it over once B's claim expired",
             [&] {
                 expire();
                 return ordertables::ClaimQueuedOrder(a, 60, pa, QString());
             },
             true, "processA"},
            {"no row, no claim", [&] { return ordertables::ClaimQueuedOrder(b, 61, pb, QString()); }, false,
             "processA"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(s.claim(), s.held) << s.step;
        EXPECT_EQ(Text("SELECT ProcessID FROM DigitalDeliveryQueue WHERE OrderID=60"), s.holder) << s.step;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryQueue WHERE OrderID=60 AND ClaimedAt IS NOT NULL"), 1);
}

// The task holds the claim while it works and frees it when it ends.
TEST_F(TaskRunTest, ATaskFreesItsClaimWhenItEnds) {
    int claimedWhileWorking = -1;
    ScriptedTask task(QStringLiteral("processA"), 60, 601, [&](ScriptedTask& t) {
        t.ClaimOrder();
        claimedWhileWorking = Count("SELECT COUNT(*) FROM DigitalDeliveryQueue WHERE ClaimedAt IS NOT NULL");
        throw QuenvarDigitalDeliveryException(QStringLiteral("failed"));
    });
    RunOnWorker(task);
    EXPECT_EQ(claimedWhileWorking, 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryQueue WHERE ClaimedAt IS NOT NULL"), 0);
    EXPECT_EQ(Text("SELECT ProcessID FROM DigitalDeliveryQueue WHERE OrderID=60"), "processA");
}

// A task that finds the order held elsewhere gives way: the controller
// passes that order over and takes the next.
TEST_F(TaskRunTest, AnOrderHeldElsewhereIsPassedOverForTheNext) {
    Exec("INSERT INTO DigitalDeliveryQueue (OrderID,Sequence) VALUES (61,9)");
    Exec("UPDATE DigitalDeliveryQueue SET ProcessID='processB',ClaimedAt=UTC_TIMESTAMP(6) WHERE OrderID=60");
    controller = MakeController(false);
    QList<int> orders;
    TheDeliveryTaskFactory() = [&orders](const QString& processId, int orderId, int componentId) {
        orders << orderId;
        return std::make_unique<ScriptedTask>(processId, orderId, componentId, [](ScriptedTask& t) {
            if (t.ClaimOrder())
                t.SetProgress(TaskFinished, -1.0f);
            else
                t.GiveWayForTest();
        });
    };
    controller->enable(true);
    ASSERT_TRUE(PassUntil([&orders] { return orders.size() >= 2; }));
    EXPECT_EQ(orders, (QList<int>{60, 61}));
}

// A workstation killed while it held an order, started again on the same
// host: its claim is free at once, and the first scheduling pass delivers
// the order. Another host's claim keeps its expiry, whatever its process,
// and so does the claim of a workstation killed after the portal took the
// order's e-mail: only its own next start, which has the e-mail on disk,
// records it; any other would post it again.
TEST_F(TaskRunTest, AClaimOfAnEndedProcessOfThisHostIsFreeAtOnce) {
    const QString postedHolder = ClaimInAKilledChild(true);
    ASSERT_FALSE(postedHolder.isEmpty());
    Exec("UPDATE DigitalDeliveryQueue SET ProcessID=NULL,ClaimedAt=NULL,ClaimHolder=NULL");
    const QString childHolder = ClaimInAKilledChild();
    ASSERT_FALSE(childHolder.isEmpty());

    QString otherHost = childHolder;
    otherHost.replace(0, childHolder.indexOf(QLatin1Char('/')), QStringLiteral("another-machine"));
    const struct {
        const char* holder;
        QString text;
        bool taken;
    } cases[] = {{"this host, ended", childHolder, true},
                 {"another host", otherHost, false},
                 {"this host, ended after the portal took its e-mail", postedHolder, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder);
        Exec(("UPDATE DigitalDeliveryQueue SET ProcessID='claim-child',ClaimedAt=UTC_TIMESTAMP(6),ClaimHolder='" +
              c.text.toUtf8() + "' WHERE OrderID=60")
                     .constData());
        controller = MakeController(false);
        std::atomic<int> held{-1};
        TheDeliveryTaskFactory() = [&held](const QString& processId, int orderId, int componentId) {
            return std::make_unique<ScriptedTask>(processId, orderId, componentId,
                                                  [&held](ScriptedTask& t) { held = t.ClaimOrder() ? 1 : 0; });
        };
        controller->enable(true);
        controller->OnIdle(); // the first pass reloads the queue
        controller->OnIdle();
        ASSERT_TRUE(controller->HasTask());
        EXPECT_EQ(controller->Task()->OrderId(), 60);
        ASSERT_TRUE(PassUntil([&held] { return held.load() >= 0; }));
        EXPECT_EQ(held.load(), c.taken ? 1 : 0);
        EXPECT_EQ(Text("SELECT ProcessID FROM DigitalDeliveryQueue WHERE OrderID=60"),
                  c.taken ? controller->ProcessId() : QStringLiteral("claim-child"));
        ASSERT_TRUE(PassUntil([this] { return !controller->HasTask(); }));
        controller.reset();
    }
}

// A rolling upgrade: a workstation of this release held the order and
// freed it, or was killed and its claim expired; a workstation of an earlier
// release, which writes no holder, claimed it. A workstation of this release
// on the same host never takes it from that live claim.
TEST_F(TaskRunTest, AnEarlierReleasesClaimIsNeverTakenOver) {
    // The claim statement of the release before the holder.
    const QByteArray earlierClaim =
            "UPDATE DigitalDeliveryQueue SET ProcessID='earlier-release',ClaimedAt=IF(ClaimedAt>=UTC_TIMESTAMP(6),"
            "ClaimedAt+INTERVAL 1 MICROSECOND,UTC_TIMESTAMP(6)) WHERE OrderID=60 AND (ProcessID<=>'earlier-release' OR "
            "ClaimedAt IS NULL OR NOT ClaimedAt>=UTC_TIMESTAMP(6)-INTERVAL 600 SECOND)";
    for (const bool freed : {true, false}) {
        SCOPED_TRACE(freed ? "freed by its holder" : "expired");
        Exec("UPDATE DigitalDeliveryQueue SET ProcessID=NULL,ClaimedAt=NULL,ClaimHolder=NULL");
        ASSERT_FALSE(ClaimInAKilledChild().isEmpty());
        if (freed)
            ordertables::ReleaseQueuedOrder(*connection, 60, QStringLiteral("claim-child"));
        else
            Exec(("UPDATE DigitalDeliveryQueue SET ClaimedAt=UTC_TIMESTAMP(6)-INTERVAL " +
                  QByteArray::number(ordertables::kDeliveryClaimSeconds + 1) + " SECOND WHERE OrderID=60")
                         .constData());
        Exec(earlierClaim.constData());
        ASSERT_EQ(Text("SELECT ProcessID FROM DigitalDeliveryQueue WHERE OrderID=60"), "earlier-release");

        bool held = true;
        ScriptedTask task(QStringLiteral("processThis"), 60, 601, [&held](ScriptedTask& t) { held = t.ClaimOrder(); });
        RunOnWorker(task);
        EXPECT_FALSE(held);
        EXPECT_EQ(Text("SELECT ProcessID FROM DigitalDeliveryQueue WHERE OrderID=60"), "earlier-release");
    }
}

// An order task whose e-mail the portal took but whose record failed: the
// controller records it at once, without a second post and without another
// order task; when a resend made the order's component due again meanwhile,
// its claim goes and a new e-mail is due: the order's next order task posts
// it, with nothing pending.
TEST_F(TaskRunTest, AnEmailPostedButNotRecordedIsRecordedByThePassUnlessAResendCameFirst) {
    for (const bool resend : {false, true}) {
        SCOPED_TRACE(resend ? "resent" : "recorded");
        Exec("DELETE FROM DigitalDelivery WHERE OrderID=60");
        Exec("DELETE FROM DigitalDeliveryComponents");
        Exec("INSERT INTO DigitalDeliveryComponents (OrderComponentID,Status) VALUES (601,2)");
        Exec("INSERT IGNORE INTO DigitalDeliveryQueue (OrderID,Sequence) VALUES (60,8)");
        controller = MakeController(false);
        std::atomic<int> orderTasks{0};
        std::atomic<bool> secondPending{true}; // written before the count
        TheDeliveryTaskFactory() = [&](const QString& processId, int orderId, int componentId) {
            return std::make_unique<ScriptedTask>(processId, orderId, componentId, [&](ScriptedTask& t) {
                t.ClaimOrder();
                if (t.ComponentId() != 0) {
                    t.Connection().Execute("INSERT INTO DigitalDeliveryComponents (OrderComponentID,Status) VALUES "
                                           "(601,2)");
                } else if (orderTasks.load() == 0) {
                    t.SetEmailPending(true); // posted, then the record failed
                    if (resend)
                        t.Connection().Execute("DELETE FROM DigitalDeliveryComponents");
                    orderTasks = 1;
                    throw QuenvarDigitalDeliveryException(QStringLiteral("MySQL server has gone away"));
                } else {
                    secondPending = t.EmailPending();
                    orderTasks = 2;
                }
                t.SetProgress(TaskFinished, -1.0f);
            });
        };
        controller->enable(true);
        ASSERT_TRUE(PassUntil([&] { return orderTasks.load() == 1 && !controller->HasTask(); }));
        clock.Advance(120 * 1000);
        if (resend) {
            ASSERT_TRUE(PassUntil([&] { return orderTasks.load() == 2; }));
            EXPECT_FALSE(secondPending.load());
            ASSERT_TRUE(PassUntil([this] { return !controller->HasTask(); }));
        } else {
            ASSERT_TRUE(PassUntil([this] {
                return Count("SELECT COUNT(*) FROM DigitalDelivery WHERE OrderID=60") == 1 && !controller->HasTask();
            }));
            for (int pass = 0; pass < 5; ++pass)
                controller->OnIdle();
            EXPECT_EQ(orderTasks.load(), 1);
            EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryQueue WHERE OrderID=60"), 0);
        }
        controller.reset();
    }
}

// Order 60's e-mail was posted and its record failed; then order 61's
// component task runs, longer than a claim lasts (an upload of five minutes
// a request), while the record is still refused. Every pass renews the
// claim whatever task runs: no other workstation finds the order free and
// posts it again. Once the record goes through it is made at once, while
// the other task still runs.
TEST_F(TaskRunTest, APendingEmailKeepsItsClaimWhileAnotherOrdersTaskRunsElevenMinutes) {
    Exec("INSERT INTO DigitalDeliveryComponents (OrderComponentID,Status) VALUES (601,2)");
    Exec("INSERT INTO DigitalDeliveryQueue (OrderID,Sequence) VALUES (61,9)");
    // The record refused while the server answers: the order's row stays.
    Exec("CREATE TRIGGER RefuseOrder60sRecord BEFORE DELETE ON DigitalDeliveryQueue FOR EACH ROW BEGIN IF "
         "OLD.OrderID=60 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END IF; END");
    std::atomic<bool> uploading{false};
    std::atomic<bool> release{false};
    controller = MakeController(false);
    TheDeliveryTaskFactory() = [&](const QString& processId, int orderId, int componentId) {
        return std::make_unique<ScriptedTask>(processId, orderId, componentId, [&](ScriptedTask& t) {
            t.ClaimOrder();
            if (t.OrderId() == 60) {
                t.SetEmailPending(true); // posted, then the record failed
                throw QuenvarDigitalDeliveryException(QStringLiteral("MySQL server has gone away"));
            }
            uploading = true;
            t.WaitUntil([&release] { return release.load(); });
        });
    };
    const auto releaseTask = qScopeGuard([&release] { release = true; });
    controller->enable(true);
    ASSERT_TRUE(PassUntil([&] { return uploading.load(); }));
    ASSERT_EQ(controller->Task()->OrderId(), 61);

    const std::shared_ptr<sql::Server> other = dynamic_cast<sql::MySql&>(*connection).NewConnection();
    for (int minute = 1; minute <= 11; ++minute) {
        // The server's time goes on with the controller's.
        Exec("UPDATE DigitalDeliveryQueue SET ClaimedAt=ClaimedAt-INTERVAL 60 SECOND WHERE ClaimedAt IS NOT NULL");
        clock.Advance(60 * 1000);
        controller->OnIdle();
        EXPECT_FALSE(ordertables::ClaimQueuedOrder(*other, 60, QStringLiteral("other-workstation"), QString()))
                << "minute " << minute;
    }
    EXPECT_EQ(Text("SELECT ProcessID FROM DigitalDeliveryQueue WHERE OrderID=60"), controller->ProcessId());

    Exec("DROP TRIGGER RefuseOrder60sRecord");
    clock.Advance(CQuenvarDigitalDelivery::kServerRetryMs);
    ASSERT_TRUE(PassUntil([this] { return Count("SELECT COUNT(*) FROM DigitalDelivery WHERE OrderID=60") == 1; }));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryQueue WHERE OrderID=60"), 0);
    EXPECT_TRUE(controller->HasTask());
    EXPECT_EQ(controller->Task()->OrderId(), 61);
}

// With "Process queue" off no order task comes to record a pending e-mail:
// the passes record it, and the order's claim goes with its queue row.
TEST_F(TaskRunTest, WithProcessingOffAPendingEmailIsRecordedAndItsClaimReleased) {
    Exec("INSERT INTO DigitalDeliveryComponents (OrderComponentID,Status) VALUES (601,2)");
    controller = MakeController(false);
    std::atomic<bool> posted{false};
    TheDeliveryTaskFactory() = [&posted](const QString& processId, int orderId, int componentId) {
        return std::make_unique<ScriptedTask>(processId, orderId, componentId, [&posted](ScriptedTask& t) {
            t.ClaimOrder();
            t.SetEmailPending(true); // posted; the record waits for a server that is slow to answer
            posted = true;
            t.WaitUntil([] { return false; }, 20000);
            throw QuenvarDigitalDeliveryException(QStringLiteral("Operation canceled"));
        });
    };
    controller->enable(true);
    ASSERT_TRUE(PassUntil([&] { return posted.load(); }));
    // The operator turns processing off: the task stops before its record.
    controller->enable(false);
    ASSERT_TRUE(PassUntil([this] { return !controller->HasTask(); }));
    ASSERT_TRUE(PassUntil([this] { return Count("SELECT COUNT(*) FROM DigitalDelivery WHERE OrderID=60") == 1; }));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryQueue WHERE OrderID=60"), 0);
    EXPECT_EQ(controller->Model()->FindOrderRow(60), nullptr);
}

TEST_F(TaskRunTest, ProgressShowsTheLatestRecordAndTheEndClearsTheTaskInTwoPasses) {
    std::atomic<bool> published{false};
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    StartWith([&](ScriptedTask& t) {
        t.SetProgress(TaskUploading, 10.0f);
        t.SetProgress(TaskUploading, 57.0f);
        published = true;
        t.WaitUntil([&release] { return release.load(); }, 10000);
        t.SetProgress(TaskFinished, -1.0f);
    });
    QObject::connect(controller->Task(), &CDigitalDeliveryTask::finished, [&finished] { finished = true; });
    ASSERT_TRUE(WaitFor(published));
    controller->OnIdle();
    EXPECT_EQ(ComponentText(ColumnStatus), "Uploading");
    EXPECT_EQ(ComponentText(ColumnProgress), "57%");

    release = true;
    ASSERT_TRUE(WaitFor(finished));
    // The pass after the thread's own end clears the task.
    ASSERT_TRUE(PassUntil([this] { return !controller->HasThread(); }));
    EXPECT_FALSE(controller->HasTask());
    EXPECT_EQ(ComponentText(ColumnStatus), "Finished OK");
    EXPECT_EQ(controller->Model()->FindOrderRow(60)->progressText, "");
}

TEST_F(TaskRunTest, AThrowShowsErrorAndItsText) {
    StartWith([](ScriptedTask&) { throw QuenvarDigitalDeliveryException(QStringLiteral("Upload refused")); });
    ASSERT_TRUE(PassUntil([this] { return !controller->HasTask(); }));
    EXPECT_EQ(ComponentText(ColumnStatus), "Error");
    EXPECT_EQ(ComponentText(ColumnProgress), "Upload refused");
    EXPECT_EQ(controller->Model()->FindOrderRow(60)->components[0]->status, DeliveryFailed);
}

TEST_F(TaskRunTest, ProcessingOffStopsTheTaskWithoutAResultRowOrAnError) {
    std::atomic<bool> started{false};
    StartWith([&started](ScriptedTask& t) {
        started = true;
        // As an aborted request does: the cancel throws.
        if (!t.WaitUntil([] { return false; }, 20000))
            throw QuenvarDigitalDeliveryException(QStringLiteral("Operation canceled"));
        t.Connection().Execute("INSERT INTO DigitalDeliveryComponents (OrderComponentID,Status) VALUES (601,2)");
    });
    ASSERT_TRUE(WaitFor(started));
    controller->enable(false);
    ASSERT_TRUE(PassUntil([this] { return !controller->HasTask(); }));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryComponents"), 0);
    EXPECT_EQ(controller->Model()->FindOrderRow(60)->components[0]->status, DeliveryNotProcessed);
    EXPECT_NE(ComponentText(ColumnStatus), "Error");
}

// The task's wait would last 30 s; the cancel ends it within a step. The
// bound leaves a loaded machine its slowness and still tells the two apart.
TEST_F(TaskRunTest, DeletingTheControllerMidWaitCutsTheWaitShort) {
    std::atomic<bool> started{false};
    StartWith([&started](ScriptedTask& t) {
        started = true;
        t.WaitUntil([] { return false; }, 30000);
    });
    ASSERT_TRUE(WaitFor(started));
    QElapsedTimer timer;
    timer.start();
    controller.reset();
    EXPECT_LT(timer.elapsed(), 10000);
}

} // namespace
