// The stores' kept statements on the real server: after the connection was
// killed and came back on a new session, records of every family that were
// not read before still load.
#include "document/sql/tests/db/KillSession.h"
#include "document/tests/db/JobFixture.h"

#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/job/aspect/AspectRatioSettings.h"
#include "document/orders/OrderRecords.h"
#include "document/schema/JobSchema.h"
#include "tests/support/PrivateServer.h"
#include "tests/support/TestDatabase.h"

#include "base/sql/MySql.h"
#include "base/sql/ServerUnreachable.h"
#include "document/images/ImageOps.h"
#include "imaging/bitmap/Dib.h"

#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <stdexcept>

namespace {

class StoreReconnectDb : public JobFixture {
protected:
    StoreReconnectDb() : JobFixture(QStringLiteral("reconnect")) {}
};

// A statement kept by a store is worthless once its session has ended. There are two records of
// each family: one to get the statement prepared before the cut, one to need it afterwards.
TEST_F(StoreReconnectDb, RecordsOfEveryFamilyLoadAfterTheConnectionCameBack) {
    const QString firstFolder = backend->Folders().AddFolder(QString(), QStringLiteral("Class 1A"), DetailsValues());
    const QString secondFolder = backend->Folders().AddFolder(QString(), QStringLiteral("Class 1B"), DetailsValues());
    const QString firstSubject =
            backend->Subjects().AddSubjectWithDetails(firstFolder, QStringLiteral("Ada"), DetailsValues());
    const QString secondSubject =
            backend->Subjects().AddSubjectWithDetails(firstFolder, QStringLiteral("Ben"), DetailsValues());
    const QString firstFamily =
            backend->Families().AddFamily(QString(), firstFolder, QStringLiteral("Lovelace"), DetailsValues());
    const QString secondFamily =
            backend->Families().AddFamily(QString(), firstFolder, QStringLiteral("Baker"), DetailsValues());

    // Forget the records, then read one of each family, so that each store
    // prepares and keeps its record load on the first session.
    backend->Jobs().ResetJobState();
    ASSERT_EQ(backend->Folders().GetFolderName(firstFolder), QStringLiteral("Class 1A"));
    ASSERT_EQ(backend->Subjects().GetSubjectLabel(firstSubject), QStringLiteral("Ada"));
    ASSERT_EQ(backend->Families().GetFamilyName(firstFamily), QStringLiteral("Lovelace"));

    ASSERT_TRUE(KillAndReconnect(db.Connection(), *connection)) << "the connection did not come back";

    // Only the first record of each family was read since the reset, so these reads have to go to
    // the server with the kept statements.
    EXPECT_EQ(backend->Folders().GetFolderName(secondFolder), QStringLiteral("Class 1B"));
    EXPECT_EQ(backend->Subjects().GetSubjectLabel(secondSubject), QStringLiteral("Ben"));
    EXPECT_EQ(backend->Families().GetFamilyName(secondFamily), QStringLiteral("Baker"));
}

int CountOf(sql::Server& connection, const QByteArray& query) {
    return connection.Execute(query)->GetScalar(true).ToInt();
}

// Each operation runs once on the first session, so that the statements it
// prepares are kept; then cut() ends that session and the operation runs
// again on the next one: writes inside a transaction, job opening and
// creation. The back-end has the job of the id open.
void ExpectOperationsWorkOnTheNextSession(CTheDocumentSQL& backend, sql::Server& connection, int jobId,
                                          const std::function<bool()>& cut) {
    // Counts the runs of the operations. It makes names unique and lets the loop check that an
    // operation ran exactly once.
    int round = 0;
    // Each call raises round, so an operation may call this only once per run. The first case
    // makes "Class 1" before the cut and "Class 2" after it, the next one "Renamed 3" and "Renamed
    // 4".
    const auto name = [&](const char* text) { return QStringLiteral("%1 %2").arg(QLatin1String(text)).arg(++round); };
    // The rename case turns this folder into "Renamed 4", so it is not among the "Class %" folders
    // counted at the end.
    const QString folder = backend.Folders().AddFolder(QString(), QStringLiteral("Class 1A"), DetailsValues());
    const struct {
        const char* operation;
        bool inTransaction;
        std::function<void()> run;
    } cases[] = {
            {"add a folder", true, [&] { backend.Folders().AddFolder(QString(), name("Class"), DetailsValues()); }},
            {"rename a folder", true, [&] { backend.Folders().RenameFolder(folder, name("Renamed")); }},
            {"add a subject", true,
             [&] { backend.Subjects().AddSubjectWithDetails(folder, name("Pupil"), DetailsValues()); }},
            {"save aspect ratios", true,
             [&] {
                 // Reads the settings, appends one ratio and stores the whole set, so both the
                 // load and the save statements are used on each session.
                 AspectRatioSettings settings = backend.AspectRatios().GetAspectRatioSettings(-2);
                 AspectRatio ratio;
                 ratio.Description = name("5x7");
                 ratio.X = 5;
                 ratio.Y = 7;
                 settings.Ratios.Append(ratio);
                 backend.AspectRatios().SetAspectRatioSettings(-2, settings);
             }},
            {"add a customer", true,
             [&] {
                 CustomerRecord customer;
                 customer.CustomerKey = name("CUST");
                 backend.Orders().AddCustomer(customer, true);
             }},
            {"open the job", false,
             [&] {
                 // This operation needs no name, so it counts its run by hand.
                 ++round;
                 if (!backend.Jobs().OpenJob(jobId, OpenJobNoColorSpaceCheck))
                     throw std::runtime_error("the job did not open");
             }},
            {"create a job", false,
             [&] {
                 // The second step opens the given job again, which keeps the back-end on the job
                 // the function was called with.
                 if (!backend.Jobs().CreateJob("SQL:" + name("Created"), 0, JobProperties(), false) ||
                     !backend.Jobs().OpenJob(jobId, OpenJobNoColorSpaceCheck))
                     throw std::runtime_error("the job was not made");
             }},
    };
    for (const auto& c : cases) {
        // The first run is outside the try block: a failure here has nothing to do with the lost
        // session and ends the test.
        c.run();
        // An ASSERT returns from this function only. The callers do nothing after the call, so
        // they need no check of their own.
        ASSERT_TRUE(cut()) << c.operation << ": the connection did not come back";
        const int before = round;
        try {
            if (c.inTransaction) {
                // Opened after the cut, so the whole transaction belongs to the next session.
                // Renewing a stale statement must work inside it without breaking it.
                sql::Transaction transaction(connection);
                c.run();
                transaction.Commit();
            } else {
                c.run();
            }
        } catch (const std::exception& e) {
            // Adds a failure without leaving the loop, so the remaining operations are still
            // tried.
            ADD_FAILURE() << c.operation << ": " << e.what();
        }
        // Guards against an operation that threw before it did its work, and against one that was
        // repeated.
        EXPECT_EQ(round, before + 1) << c.operation;
    }
    // Each operation ran once before and once after the cut, so two rows are expected. The rename
    // changed the same folder twice and leaves one.
    EXPECT_EQ(CountOf(connection, "SELECT COUNT(*) FROM Folders WHERE Name LIKE 'Class %'"), 2);
    EXPECT_EQ(CountOf(connection, "SELECT COUNT(*) FROM Folders WHERE Name LIKE 'Renamed %'"), 1);
    EXPECT_EQ(CountOf(connection, "SELECT COUNT(*) FROM Subjects"), 2);
    EXPECT_EQ(CountOf(connection, "SELECT COUNT(*) FROM Customers WHERE CustomerKey LIKE 'CUST %'"), 2);
    EXPECT_EQ(CountOf(connection, "SELECT COUNT(*) FROM Jobs WHERE Name LIKE 'Created %'"), 2);
}

// Here the cut also waits for the new session, so the operation that follows starts on a
// connection that is already back.
TEST_F(StoreReconnectDb, OperationsWorkAfterTheSessionWasKilled) {
    ExpectOperationsWorkOnTheNextSession(*backend, *connection, jobId,
                                         [&] { return KillAndReconnect(db.Connection(), *connection); });
}

// A job's back-end on a server of its own, which the test restarts under
// it: the new server may hand out the very connection id the old one had.
class StoreRestartDb : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sql::InitLibrary());
        ASSERT_TRUE(server.Start());
        {
            // Connects without a database name because the database does not exist yet. This
            // helper connection is gone before the real one is made.
            sql::MySql maker;
            ASSERT_TRUE(maker.Connect(QStringLiteral("127.0.0.1"), server.Port(), testdb::User(), testdb::Password(),
                                      QString()));
            maker.Execute("CREATE DATABASE restarted");
        }
        connection = std::make_shared<sql::MySql>();
        ASSERT_TRUE(connection->Connect(QStringLiteral("127.0.0.1"), server.Port(), testdb::User(), testdb::Password(),
                                        QStringLiteral("restarted")));
        ASSERT_TRUE(sql::CreateJobSchema(*connection));
        ASSERT_TRUE(sql::CreateAuxiliarySchema(*connection, QStringLiteral("restarted")));
        connection->Execute("INSERT INTO Jobs (JobKey,Name) VALUES ('RESTART1','Restarted job')");
        // The id belongs to the last insert on this connection, so it has to be read before
        // another insert.
        jobId = static_cast<int>(connection->LastInsertId());
        backend = std::make_shared<JobTestBackend>(connection, &document);
        ASSERT_TRUE(document.SetBackend(backend));
        ASSERT_TRUE(backend->Jobs().OpenJob(jobId, OpenJobNoColorSpaceCheck));
    }

    // Takes the back-end off the document while the server and the connection still exist.
    void TearDown() override { document.SetBackend(nullptr); }

    // The first statement after the restart is the caller's own.
    bool Restart() { return server.Restart(); }

    // Declared first and so destroyed last, after the connection and the back-end that use it. The
    // back-end holds a pointer to the document and is declared after it for the same reason.
    testdb::PrivateServer server;
    std::shared_ptr<sql::MySql> connection;
    int jobId = 0;
    CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
    std::shared_ptr<JobTestBackend> backend;
};

// Unlike the kill test, nothing touches the connection between the restart and the operation. The
// operation itself, or the start of its transaction, is the first to meet the dead session.
TEST_F(StoreRestartDb, OperationsWorkAfterTheServerRestarted) {
    ExpectOperationsWorkOnTheNextSession(*backend, *connection, jobId, [&] { return Restart(); });
}

// The operator's work right after a restart, each with statements kept from
// before it: outside a transaction the first call works; inside one that
// the restart cut, the call fails with the message for a lost connection and
// nothing of the transaction is stored.
TEST_F(StoreRestartDb, TheFirstCallAfterARestartWorksOrFailsWholeWithTheLostConnectionMessage) {
    const QByteArray job = QByteArray::number(jobId);
    // Two subjects, so that identifying can switch between them and every run changes the row.
    connection->Execute("INSERT INTO Subjects (SubjectID,JobID,SubjectKey) VALUES (500," + job + ",'S500'),(501," +
                        job + ",'S501')");
    connection->Execute("INSERT INTO Products (ProductID,ProductKey,Code,Description,Type) VALUES "
                        "(20,'PR20','TPL','Template',1)");
    connection->Execute("INSERT INTO Orders (OrderID,OrderKey,Source,JobID) VALUES (1,'O1',1," + job + ")");
    connection->Execute("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,Copies,Cost) VALUES "
                        "(11,1,'I1',500,1,0),(12,1,'I2',500,1,0)");
    connection->Execute("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies) VALUES "
                        "(31,12,20,1)"); // identifying I1 leaves I2's page
    // The page belongs to the component of item I2, which ties the order to the printer page that
    // "mark printed" changes.
    connection->Execute("INSERT INTO PackPages (PackPageID,JobID,QueueID,OrderComponentID) VALUES (41," + job +
                        ",NULL,31)");
    connection->Execute("INSERT INTO PrinterPages (PackPageID,CopiesRequired,Status) VALUES (41,1,1)");
    QTemporaryDir photos;
    ASSERT_TRUE(photos.isValid());
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString pictureFile = photos.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(picture.save(pictureFile));

    // Numbers the order keys. It goes up before the order is added, so a failed attempt uses up
    // its number: AFTER-3 fails in the cut transaction and the repeat is AFTER-4.
    int round = 0;
    // The subject that item I1 has now.
    int identified = 500;
    const struct {
        const char* operation;
        bool inTransaction; // also tried inside a transaction the restart cuts
        std::function<void()> run;
        // A query for one value that differs after every successful run. For "mark printed" it
        // joins two states in one number, the component's status times ten plus the page's, so a
        // change to only one of them shows too; a missing row counts as 0.
        QByteArray state; // what the operation changes; empty: nothing
    } cases[] = {
            {"identify", true,
             [&] {
                 const int target = identified == 500 ? 501 : 500;
                 backend->Orders().IdentifyOrderItem("I1", IdentifyStatusIdentified,
                                                     ObjectRef(ObjectKindSubject, QString::number(target)));
                 // Set only when the call has returned. If it throws, the next run aims at the
                 // same subject again and still changes the row: from 500, a failed switch to 501
                 // is followed by a second switch to 501.
                 identified = target;
             },
             "SELECT SubjectID FROM OrderItems WHERE OrderItemID=11"},
            {"mark printed", true,
             [&] { backend->Queues().SetQueuePageStatus("41", !backend->Queues().IsQueuePageDone("41")); },
             "SELECT COALESCE((SELECT Status FROM OrderComponents WHERE OrderComponentID=31),0)*10+"
             "COALESCE((SELECT Status FROM PrinterPages WHERE PackPageID=41),0)"},
            {"add an image", false,
             [&] {
                 NewImageSource source;
                 source.Bitmap = pmvImage::Dib::make();
                 // The picture is loaded anew on each run, so a file problem is not mistaken for a
                 // lost connection.
                 if (!source.Bitmap->loadFile(pictureFile).isOk())
                     throw std::runtime_error("the picture did not load");
                 source.PathFileName = pictureFile;
                 backend->Images().Edits().AddImage(-1, kAddImageAtEnd, source, AddImageKeepsFile, ImageAdjustments());
             },
             "SELECT COUNT(*) FROM Images"},
            {"store an order", true,
             [&] {
                 OrderRecord order;
                 order.OrderKey = QStringLiteral("AFTER-%1").arg(++round);
                 order.Source = 1;
                 order.OrderDate = QDate(2026, 6, 1);
                 backend->Orders().AddOrder(order);
             },
             "SELECT COUNT(*) FROM Orders"},
            {"open a job",
             false,
             [&] {
                 if (!backend->Jobs().OpenJob(jobId, OpenJobNoColorSpaceCheck))
                     throw std::runtime_error("the job did not open");
             },
             {}},
    };
    const auto state = [&](const QByteArray& query) {
        // Without a query nothing is sent, and both sides of a comparison would be the same empty
        // text.
        return query.isEmpty() ? QString() : connection->Execute(query)->GetScalar(true).ToQString();
    };
    for (const auto& c : cases) {
        c.run(); // its statements kept on the first session
        // Read after the first run, which has changed the state itself, and before the restart, so
        // that the operation is the first call on the dead session.
        const QString before = state(c.state);
        ASSERT_TRUE(Restart()) << c.operation;
        try {
            // No transaction is open, so nothing done earlier can be lost and the operation may
            // reconnect and succeed without the operator noticing.
            c.run();
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.operation << ": the first call after the restart failed: " << e.what();
        }
        if (!c.state.isEmpty()) {
            EXPECT_NE(state(c.state), before) << c.operation << ": not stored";
        }
    }
    for (const auto& c : cases) {
        if (!c.inTransaction)
            continue;
        const QString before = state(c.state);
        try {
            // Begun before the restart, so the loss falls inside it. Carrying on quietly on a new
            // session would store the second half of the work without the first.
            sql::Transaction transaction(*connection);
            ASSERT_TRUE(Restart()) << c.operation;
            c.run();
            transaction.Commit();
            // Reached only if both the operation and the commit went through.
            ADD_FAILURE() << c.operation << ": a transaction cut by the restart was reported as done";
        } catch (const sql::ServerUnreachable& e) {
            // This handler runs after the transaction object has been destroyed by leaving the try
            // block. The message must both name the cause and tell the operator to repeat the
            // work.
            EXPECT_TRUE(e.OperatorText().contains("the connection to it was lost")) << c.operation;
            EXPECT_TRUE(e.OperatorText().contains("repeat what you were doing")) << c.operation;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.operation << ": not the message for a lost connection: " << e.what();
        }
        // The query runs on the new session and must find what was there before the transaction.
        EXPECT_EQ(state(c.state), before) << c.operation << ": half written";
        // Outside the try block, so an exception fails the test: after one reported loss the
        // back-end has to be usable again.
        c.run(); // and the next call works
        EXPECT_NE(state(c.state), before) << c.operation;
    }
}

// A transaction whose session is lost fails as a whole: the statements after
// the loss fail, its commit fails, and nothing of it is stored; the next
// write works on the new session.
TEST_F(StoreReconnectDb, ATransactionCutByTheLossFailsAsAWhole) {
    const QString folder = backend->Folders().AddFolder(QString(), QStringLiteral("Class 1A"), DetailsValues());
    {
        sql::Transaction transaction(*connection);
        // Succeeds on the old session, so there is real work in the transaction to be lost. It
        // also leaves a rename statement kept from that session.
        backend->Folders().RenameFolder(folder, QStringLiteral("Cut"));
        // Asked on the connection that holds the transaction, so the id is that of the session to
        // be ended.
        const int id = connection->Execute("SELECT CONNECTION_ID()")->GetScalar(true).ToInt();
        // KillAndReconnect would not do here: it sends statements of its own until the connection
        // is back, and the store's call has to be the first to notice the loss.
        db.Connection().Execute("KILL " + QByteArray::number(id));
        EXPECT_THROW(backend->Folders().AddFolder(QString(), QStringLiteral("Lost"), DetailsValues()), sql::Error);
        // The commit must fail even if the connection could be restored by now, because a new
        // session knows nothing of the rename.
        EXPECT_THROW(transaction.Commit(), sql::Error);
    }
    // The server rolled the rename back when the session ended, and the second folder was never
    // added.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Folders WHERE Name IN ('Cut','Lost')"), 0);

    // Uses the rename statement again that was prepared on the lost session. The folder still has
    // its first name, so the new name can only come from this call.
    backend->Folders().RenameFolder(folder, QStringLiteral("Class 1B"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Folders WHERE Name='Class 1B'"), 1);
}

} // namespace
