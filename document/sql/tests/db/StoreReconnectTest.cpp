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

#include <functional>
#include <stdexcept>

namespace {

class StoreReconnectDb : public JobFixture {
protected:
    StoreReconnectDb() : JobFixture(QStringLiteral("reconnect")) {}
};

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
    int round = 0;
    const auto name = [&](const char* text) { return QStringLiteral("%1 %2").arg(QLatin1String(text)).arg(++round); };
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
                 ++round;
                 if (!backend.Jobs().OpenJob(jobId, OpenJobNoColorSpaceCheck))
                     throw std::runtime_error("the job did not open");
             }},
            {"create a job", false,
             [&] {
                 if (!backend.Jobs().CreateJob("SQL:" + name("Created"), 0, JobProperties(), false) ||
                     !backend.Jobs().OpenJob(jobId, OpenJobNoColorSpaceCheck))
                     throw std::runtime_error("the job was not made");
             }},
    };
    for (const auto& c : cases) {
        c.run();
        ASSERT_TRUE(cut()) << c.operation << ": the connection did not come back";
        const int before = round;
        try {
            if (c.inTransaction) {
                sql::Transaction transaction(connection);
                c.run();
                transaction.Commit();
            } else {
                c.run();
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.operation << ": " << e.what();
        }
        EXPECT_EQ(round, before + 1) << c.operation;
    }
    EXPECT_EQ(CountOf(connection, "SELECT COUNT(*) FROM Folders WHERE Name LIKE 'Class %'"), 2);
    EXPECT_EQ(CountOf(connection, "SELECT COUNT(*) FROM Folders WHERE Name LIKE 'Renamed %'"), 1);
    EXPECT_EQ(CountOf(connection, "SELECT COUNT(*) FROM Subjects"), 2);
    EXPECT_EQ(CountOf(connection, "SELECT COUNT(*) FROM Customers WHERE CustomerKey LIKE 'CUST %'"), 2);
    EXPECT_EQ(CountOf(connection, "SELECT COUNT(*) FROM Jobs WHERE Name LIKE 'Created %'"), 2);
}

TEST_F(StoreReconnectDb, OperationsWorkAfterTheSessionWasKilled) {
    ExpectOperationsWorkOnTheNextSession(*backend, *connection, jobId,
                                         [&] { return KillAndReconnect(db.Connection(), *connection); });
}

// The server itself restarts under the running back-end: the new server may
// hand out the very connection id the old one had.
TEST(StoreRestartDb, OperationsWorkAfterTheServerRestarted) {
    ASSERT_TRUE(sql::InitLibrary());
    testdb::PrivateServer server;
    ASSERT_TRUE(server.Start());
    {
        sql::MySql maker;
        ASSERT_TRUE(maker.Connect(QStringLiteral("127.0.0.1"), server.Port(), testdb::User(), testdb::Password(),
                                  QString()));
        maker.Execute("CREATE DATABASE restarted");
        maker.Execute("CREATE DATABASE restarted_aux");
    }
    auto connection = std::make_shared<sql::MySql>();
    ASSERT_TRUE(connection->Connect(QStringLiteral("127.0.0.1"), server.Port(), testdb::User(), testdb::Password(),
                                    QStringLiteral("restarted")));
    ASSERT_TRUE(sql::CreateJobSchema(*connection));
    connection->Execute("CREATE TABLE restarted_aux.ImageSizes (ImageSizeID INT AUTO_INCREMENT PRIMARY KEY, JobID "
                        "INT NOT NULL, Type INT NOT NULL, Size INT UNSIGNED NOT NULL, Quality INT UNSIGNED NOT NULL)");
    connection->Execute("INSERT INTO Jobs (JobKey,Name) VALUES ('RESTART1','Restarted job')");
    const int jobId = static_cast<int>(connection->LastInsertId());

    CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
    auto backend = std::make_shared<JobTestBackend>(connection, &document);
    ASSERT_TRUE(document.SetBackend(backend));
    ASSERT_TRUE(backend->Jobs().OpenJob(jobId, OpenJobNoColorSpaceCheck));
    ExpectOperationsWorkOnTheNextSession(*backend, *connection, jobId, [&] {
        if (!server.Restart())
            return false;
        try {
            connection->Execute("DO 0"); // finds the session gone
        } catch (const sql::Error&) {
        }
        return true;
    });
    document.SetBackend(nullptr);
}

// A transaction whose session is lost fails as a whole: the statements after
// the loss fail, its commit fails, and nothing of it is stored; the next
// write works on the new session.
TEST_F(StoreReconnectDb, ATransactionCutByTheLossFailsAsAWhole) {
    const QString folder = backend->Folders().AddFolder(QString(), QStringLiteral("Class 1A"), DetailsValues());
    {
        sql::Transaction transaction(*connection);
        backend->Folders().RenameFolder(folder, QStringLiteral("Cut"));
        const int id = connection->Execute("SELECT CONNECTION_ID()")->GetScalar(true).ToInt();
        db.Connection().Execute("KILL " + QByteArray::number(id));
        EXPECT_THROW(backend->Folders().AddFolder(QString(), QStringLiteral("Lost"), DetailsValues()), sql::Error);
        EXPECT_THROW(transaction.Commit(), sql::Error);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Folders WHERE Name IN ('Cut','Lost')"), 0);

    backend->Folders().RenameFolder(folder, QStringLiteral("Class 1B"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Folders WHERE Name='Class 1B'"), 1);
}

} // namespace
