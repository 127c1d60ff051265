// The order import on the private server against the portal double: the
// rows it writes, what it reports, and how a failing order, a refused
// answer and a cut-off import end.
#include "orders/portal/OnlineOrderImport.h"

#include "base/errors/CurrentException.h"
#include "base/options/Options.h"
#include "base/sql/MySql.h"
#include "base/sql/Value.h"
#include "orders/portal/ImportStatements_p.h"
#include "orders/portal/OnlineOrderReader.h"
#include "orders/portal/PortalRequests.h"
#include "document/schema/JobSchema.h"
#include "orders/portal/tests/db/ImportFixture.h"
#include "tests/support/PrivateServer.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <sys/statvfs.h>

#include <gtest/gtest.h>

namespace {

using portaltest::Route;

class OnlineOrderImportTest : public ImportFixture {
protected:
    // Downloads the served orders through the server, expecting the import to
    // report failed orders; answers them with the report's text.
    std::pair<QList<OnlineOrderImportError::Failure>, QString> DownloadExpectingFailures(sql::Server& server) {
        try {
            DownloadOnlineOrders(server, QString());
            ADD_FAILURE() << "no failure";
        } catch (const OnlineOrderImportError& failure) {
            return {failure.Failures(), QString::fromUtf8(failure.what())};
        }
        return {};
    }

    QStringList OrderKeys() {
        QStringList keys;
        auto rows = connection->Execute("SELECT OrderKey FROM Orders ORDER BY OrderID");
        sql::Value key;
        while (rows->Next()) {
            rows->Get(0, &key);
            keys << key.ToQString();
        }
        return keys;
    }

    // A document of orders of the fixture job, each with one item whose
    // component image names the background given (none for "").
    static QByteArray Orders(const QList<QPair<QString, QString>>& keysAndBackgrounds) {
        QByteArray orders;
        for (const auto& order : keysAndBackgrounds) {
            const QByteArray key = order.first.toUtf8();
            orders += "<Order job=\"FIXTURE2\" key=\"" + key +
                      "\" customer=\"C2\" date=\"2026-05-05T08:00:00\"><Payment paid=\"1\"/>"
                      "<Backgrounds><Background key=\"B1\" code=\"blue\"/><Background key=\"B2\" code=\"grey\"/>"
                      "<Background key=\"B3\" code=\"red\"/></Backgrounds><Item key=\"" +
                      key +
                      "-1\" shoot-subject=\"S2\" offer=\"OFF1\" package=\"P1\" copies=\"1\">"
                      "<Components><Component product=\"PRR\" copies=\"1\"><Images><Image sequence=\"1\" "
                      "image=\"IMG1\" background=\"" +
                      order.second.toUtf8() +
                      "\"/></Images></Component></Components><Texts><Text name=\"a\" "
                      "value=\"1\"/><Text name=\"b\" value=\"2\"/></Texts></Item></Order>";
        }
        return "<YXOOrders><Orders>" + orders +
               "</Orders><Customers><Customer key=\"C2\" username=\"bob\"/></Customers></YXOOrders>";
    }
};

TEST_F(OnlineOrderImportTest, StoresTheOrdersOfKnownJobsAndReportsThemInStoringOrder) {
    Serve(FixtureDocument());
    DownloadOnlineOrders(*connection, QString());

    QStringList forms;
    EXPECT_EQ(Reports(&forms), QList<QStringList>({{"W-1", "W-3", "W-4", "W-4"}}));
    EXPECT_EQ(forms, QStringList({"setProcessed"}));
    // B1 and B2 once each for the first order; the third finds B1 stored.
    EXPECT_EQ(BackgroundFetches(), 2);
    // The customer known before keeps the lab's password and notes.
    EXPECT_EQ(
            Scalar("SELECT CONCAT(Password,'|',Notes,'|',Lastname) FROM Customers WHERE CustomerKey='C1'").ToQString(),
            "hash|keep me|Smith");
    // The subject key both jobs hold is the item's job's.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderItems WHERE OrderItemKey='W-1-1' AND SubjectID=10"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderItems WHERE OrderItemKey='W-1-3' AND SubjectID=20"), 1);
    ExpectGolden(QStringLiteral("import.txt"));
}

// Another workstation stores the list's orders between this import's look
// for stored orders and its inserts: each insert meets an order stored
// meanwhile. Those are no failures; the import reports each order once.
TEST_F(OnlineOrderImportTest, OrdersAnotherWorkstationStoredMeanwhileAreNoFailures) {
    Serve(Orders({{"R1", ""}, {"R2", ""}, {"R3", ""}}));
    auto& mysql = dynamic_cast<sql::MySql&>(*connection);
    const std::shared_ptr<sql::Server> other = mysql.NewConnection();
    const std::shared_ptr<sql::Server> importing = mysql.NewConnection();
    other->Begin();
    other->Execute("INSERT INTO Orders (OrderKey,Source,JobID) VALUES ('R1',2," + QByteArray::number(jobId) +
                   "),('R2',2," + QByteArray::number(jobId) + "),('R3',2," + QByteArray::number(jobId) + ")");

    QString failure;
    std::unique_ptr<QThread> import(QThread::create([&] {
        sql::InitThread();
        try {
            DownloadOnlineOrders(*importing, QString());
        } catch (...) {
            failure = CurrentException().ToQString();
            if (failure.isEmpty())
                failure = QStringLiteral("?");
        }
        sql::EndThread();
    }));
    import->start();
    // The import's first order waits for the other workstation's (whose
    // uncommitted key its look for stored orders did not see).
    bool waiting = false;
    testsupport::WaitFor(
            [&] {
                waiting = Count("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE 'INSERT INTO "
                                "Orders %'") > 0;
                return waiting || import->isFinished();
            },
            testsupport::kWaitMs, 5);
    other->Commit();
    ASSERT_TRUE(import->wait(60000));
    ASSERT_TRUE(waiting) << "the import did not meet the other workstation's orders";

    EXPECT_EQ(failure.toStdString(), "");
    EXPECT_EQ(Reports(), QList<QStringList>({{"R1", "R2", "R3"}}));
    EXPECT_EQ(OrderKeys(), QStringList({"R1", "R2", "R3"}));
}

TEST_F(OnlineOrderImportTest, TheQuenvarerAndTheHoldNotesOptionMarkTheStoredRows) {
    const struct {
        QString quenvarer;
        bool holdNotes;
        QString form;
        int existence; // orders with Existence 1
        int status;    // the components' one status
        int noteReads;
    } cases[] = {
            {"", false, "setProcessed", 0, 1, 0},
            {"", true, "setProcessed", 0, 1, 1},
            {"**", false, "setDownloaded", 3, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quenvarer.toStdString() + (c.holdNotes ? " holding notes" : ""));
        Serve(FixtureDocument());
        DownloadOnlineOrders(*connection, c.quenvarer, MakeClient(), c.holdNotes);
        QStringList forms;
        Reports(&forms);
        EXPECT_EQ(forms, QStringList({c.form}));
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Orders WHERE Existence=1"), c.existence);
        EXPECT_EQ(Count("SELECT COUNT(DISTINCT Status) FROM OrderComponents"), 1);
        EXPECT_EQ(Count("SELECT MIN(Status) FROM OrderComponents"), c.status);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderNoteReads"), c.noteReads);
    }
}

TEST_F(OnlineOrderImportTest, AnOrderThatFailsIsRolledBackAloneAndNotReported) {
    Serve(Orders({{"A", "B1"}, {"B", "BX"}, {"C", "B2"}}));
    const auto [failures, what] = DownloadExpectingFailures(*connection);
    ASSERT_EQ(failures.size(), 1) << what.toStdString();
    EXPECT_EQ(failures.first().orderKey, "B");
    EXPECT_EQ(failures.first().error, "Background [BX] missing from downloaded XML");
    EXPECT_EQ(what, "Order B: Background [BX] missing from downloaded XML");
    EXPECT_EQ(Reports(), QList<QStringList>({{"A", "C"}}));
    EXPECT_EQ(OrderKeys(), QStringList({"A", "C"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderItems WHERE OrderItemKey='B-1'"), 0);
}

// Keys match as the server compares them: a subject key two subjects of the
// item's job hold fails its order, as its look-up returns more than one
// row, and the orders around it are stored; a key spelt in another case
// finds its subject (or customer); a key another job holds in two
// spellings the server takes as equal is not unique, so finds none.
TEST_F(OnlineOrderImportTest, KeysMatchAsTheServerComparesThem) {
    Exec("INSERT INTO Subjects (SubjectID,JobID,SubjectKey) VALUES (12,{J},'S9'),(13,{J},'S9'),(70,{B},'K7'),"
         "(71,{B},'k7')");
    QByteArray document = Orders({{"A", ""}, {"B", ""}, {"C", ""}, {"D", ""}});
    document.replace("key=\"B-1\" shoot-subject=\"S2\"", "key=\"B-1\" shoot-subject=\"S9\"");
    document.replace("key=\"C-1\" shoot-subject=\"S2\"", "key=\"C-1\" shoot-subject=\"s2\"");
    document.replace("key=\"D-1\" shoot-subject=\"S2\"", "key=\"D-1\" shoot-subject=\"K7\"");
    document.replace("key=\"C\" customer=\"C2\"", "key=\"C\" customer=\"c2\"");
    Serve(document);
    const auto [failures, what] = DownloadExpectingFailures(*connection);
    ASSERT_EQ(failures.size(), 1) << what.toStdString();
    EXPECT_EQ(failures.first().orderKey, "B");
    EXPECT_TRUE(failures.first().error.contains("more than 1 row")) << what.toStdString();
    EXPECT_EQ(Reports(), QList<QStringList>({{"A", "C", "D"}}));
    EXPECT_EQ(OrderKeys(), QStringList({"A", "C", "D"}));
    EXPECT_EQ(Count("SELECT SubjectID FROM OrderItems WHERE OrderItemKey='C-1'"), 11);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderItems WHERE OrderItemKey='D-1' AND SubjectID IS NULL"), 1);
    // So does a customer key spelt in another case.
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT CustomerID) FROM Orders WHERE CustomerID IS NOT NULL"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Orders WHERE CustomerID IS NULL"), 0);
}

// A customer row the server refuses (a last name of a megabyte) fails that
// customer's order, naming the customer; the orders around it are stored
// and reported.
TEST_F(OnlineOrderImportTest, ACustomerThatCannotBeStoredFailsOnlyItsOrders) {
    QByteArray document = Orders({{"A", ""}, {"B", ""}, {"C", ""}});
    document.replace("key=\"B\" customer=\"C2\"", "key=\"B\" customer=\"C3\"");
    document.replace("<Customer key=\"C2\" username=\"bob\"/>",
                     "<Customer key=\"C2\" username=\"bob\"/><Customer key=\"C3\"><Lastname>" +
                             QByteArray(1024 * 1024, 'n') + "</Lastname></Customer>");
    Serve(document);
    const auto [failures, what] = DownloadExpectingFailures(*connection);
    ASSERT_EQ(failures.size(), 1) << what.left(1000).toStdString();
    EXPECT_EQ(failures.first().orderKey, "B");
    EXPECT_TRUE(failures.first().error.startsWith("The customer [C3] could not be stored: MySQL Error ("))
            << failures.first().error.left(1000).toStdString();
    EXPECT_EQ(Reports(), QList<QStringList>({{"A", "C"}}));
    EXPECT_EQ(OrderKeys(), QStringList({"A", "C"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Customers WHERE CustomerKey='C2' AND Username='bob'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Customers WHERE CustomerKey='C3'"), 0);
}

// Thirty orders the server refuses: each failure's text is the server's
// error alone, the list names twenty and counts the rest, and the log has
// each order's statements without its payment fields.
TEST_F(OnlineOrderImportTest, FailuresReadAsTheServersErrorAndTheStatementsGoToTheLog) {
    Exec("INSERT INTO Subjects (SubjectID,JobID,SubjectKey) VALUES (12,{J},'S9'),(13,{J},'S9')");
    QList<QPair<QString, QString>> orders;
    for (int i = 1; i <= 30; ++i)
        orders.append({QStringLiteral("F%1").arg(i), QString()});
    QByteArray document = Orders(orders);
    document.replace("shoot-subject=\"S2\"", "shoot-subject=\"S9\"");
    document.replace("<Payment paid=\"1\"/>",
                     "<Payment paid=\"1\" pmt-method=\"card\" pmt-cc-number=\"4111-1111-1111-1111\" "
                     "pmt-reference=\"REF-77\" pmt-amount=\"31.75\"/>");
    Serve(document);

    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
                if (QByteArray(context.category) == "quenvar.import")
                    logged << text;
            });
    const auto [failures, what] = DownloadExpectingFailures(*connection);
    qInstallMessageHandler(previous);

    ASSERT_EQ(failures.size(), 30);
    const QString serverError = failures.first().error;
    EXPECT_TRUE(serverError.startsWith("MySQL Error (1242): ")) << serverError.left(1000).toStdString();
    EXPECT_FALSE(serverError.contains("INSERT"));
    QStringList expected;
    for (int i = 1; i <= 20; ++i)
        expected << QStringLiteral("Order F%1: ").arg(i) + serverError;
    expected << QString::fromUtf8("\u2026 and 10 more");
    EXPECT_EQ(what, expected.join('\n'));

    ASSERT_EQ(logged.size(), 30);
    EXPECT_TRUE(logged.first().startsWith("Order F1 was not stored: " + serverError));
    EXPECT_TRUE(logged.first().contains("INSERT INTO Orders")) << logged.first().toStdString();
    for (const char* secret : {"card", "4111-1111-1111-1111", "REF-77", "31.75"})
        EXPECT_FALSE(logged.join('\n').contains(QLatin1String(secret))) << secret;
}

// Keys that would change a request's path ("." and "..") fail their orders
// before anything is asked: the double would answer the paths they make,
// and none of them is asked for or stored.
TEST_F(OnlineOrderImportTest, KeysThatAreStepsOfAPathFailTheirOrdersUnasked) {
    QByteArray document = Orders({{"A", ""}, {"B", ".."}, {"C", "."}});
    document.replace("key=\"B-1\" shoot-subject=\"S2\" offer=\"OFF1\"",
                     "key=\"B-1\" shoot-subject=\"S2\" offer=\"..\"");
    document.replace("<Background key=\"B3\" code=\"red\"/>",
                     "<Background key=\"B3\" code=\"red\"/><Background key=\".\"/><Background key=\"..\"/>");
    Serve(document, {Route(QStringLiteral("/yxo/offers/OFF1/backgrounds/"), {{"body", "a listing"}})});
    const auto [failures, what] = DownloadExpectingFailures(*connection);
    ASSERT_EQ(failures.size(), 2) << what.toStdString();
    EXPECT_EQ(failures[0].orderKey, "B");
    EXPECT_TRUE(failures[0].error.endsWith("The key \"..\" cannot be sent: it would change the request's path."))
            << failures[0].error.toStdString();
    EXPECT_EQ(failures[1].orderKey, "C");
    EXPECT_TRUE(failures[1].error.endsWith("The key \".\" cannot be sent: it would change the request's path."))
            << failures[1].error.toStdString();
    EXPECT_EQ(Reports(), QList<QStringList>({{"A"}}));
    EXPECT_EQ(OrderKeys(), QStringList({"A"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Backgrounds"), 0);
    for (const portaltest::RecordedRequest& request : portal.Requests())
        EXPECT_TRUE(request.target.startsWith("/yxo/orders?")) << request.target.constData();
}

// A background whose answer falls silent after its headers fails its order
// with the time-out's text once the set time has passed. The time is one
// every other request of the import keeps on a loaded machine.
TEST_F(OnlineOrderImportTest, ABackgroundThatFallsSilentFailsItsOrderWithTheTimeOutsText) {
    GetOptions().YxoPortalTimeoutMs = 3000;
    Serve(Orders({{"A", "B1"}, {"B", ""}}),
          {Route(QStringLiteral("/yxo/offers/OFF1/backgrounds/B1"), {{"body_file", "b1.jpg"}, {"silence", 10}})});
    const auto [failures, what] = DownloadExpectingFailures(*connection);
    ASSERT_EQ(failures.size(), 1) << what.toStdString();
    EXPECT_EQ(failures.first().orderKey, "A");
    EXPECT_TRUE(failures.first().error.endsWith("\n\nThe server did not answer in time."))
            << failures.first().error.toStdString();
    EXPECT_EQ(Reports(), QList<QStringList>({{"B"}}));
}

// Enough orders for several queries, each sent while the orders after it are
// gathered: an order failing inside the second query is rolled back alone,
// an order that must store a background waits for the queries before it,
// and every other order is stored and reported in the list's order.
TEST_F(OnlineOrderImportTest, OrdersSentWhileTheNextAreGatheredKeepTheirOrderAndFailAlone) {
    Exec("INSERT INTO Subjects (SubjectID,JobID,SubjectKey) VALUES (12,{J},'S9'),(13,{J},'S9')");
    constexpr int kOrders = 90;
    constexpr int kFailing = 40;
    constexpr int kStoringB3 = 70;
    QList<QPair<QString, QString>> orders;
    QStringList stored;
    for (int i = 1; i <= kOrders; ++i) {
        const QString key = QStringLiteral("O%1").arg(i);
        orders.append({key, i >= kStoringB3 ? "B3" : "B1"});
        if (i != kFailing)
            stored << key;
    }
    QByteArray document = Orders(orders);
    document.replace("key=\"O40-1\" shoot-subject=\"S2\"", "key=\"O40-1\" shoot-subject=\"S9\"");
    Serve(document);
    const auto [failures, what] = DownloadExpectingFailures(*connection);
    ASSERT_EQ(failures.size(), 1) << what.toStdString();
    EXPECT_EQ(failures.first().orderKey, "O40");
    EXPECT_TRUE(failures.first().error.contains("more than 1 row")) << what.toStdString();
    EXPECT_EQ(Reports(), QList<QStringList>({stored}));
    EXPECT_EQ(OrderKeys(), stored);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderItemText"), 2 * (kOrders - 1));
    EXPECT_EQ(BackgroundFetches(), 2);
}

// Two orders need the background the job lacks, each through its own offer.
// The first one's transfer breaks off: that order fails with the text the
// request gives, and the second fetches the background itself and stores it
// whole.
TEST_F(OnlineOrderImportTest, ABrokenBackgroundTransferFailsOnlyTheOrderThatMadeIt) {
    QByteArray document = Orders({{"A", "B1"}, {"B", "B1"}});
    document.replace("key=\"A-1\" shoot-subject=\"S2\" offer=\"OFF1\"",
                     "key=\"A-1\" shoot-subject=\"S2\" offer=\"OFF2\"");
    Serve(document,
          {Route(QStringLiteral("/yxo/offers/OFF2/backgrounds/B1"), {{"body_file", "b1.jpg"}, {"cut", 100}})});
    const auto [failures, what] = DownloadExpectingFailures(*connection);
    ASSERT_EQ(failures.size(), 1) << what.toStdString();
    EXPECT_EQ(failures.first().orderKey, "A");
    EXPECT_EQ(Reports(), QList<QStringList>({{"B"}}));
    EXPECT_EQ(OrderKeys(), QStringList({"B"}));
    EXPECT_EQ(BackgroundFetches(), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Backgrounds WHERE BackgroundKey='B1'"), 1);
    EXPECT_EQ(Count("SELECT LENGTH(Image) FROM Backgrounds WHERE BackgroundKey='B1'"), kBackgroundB1.size());
    QString direct;
    try {
        GetOnlineBackground(MakeClient(), QStringLiteral("OFF2"), QStringLiteral("B1"));
    } catch (...) {
        direct = CurrentException().ToQString();
    }
    EXPECT_TRUE(direct.startsWith("Unable to get background [B1]")) << direct.toStdString();
    EXPECT_EQ(failures.first().error, direct);
}

// The first order fetches the background the job lacks and then fails on
// its subject; its background went with it, so the next order fetches it
// again and stores it whole.
TEST_F(OnlineOrderImportTest, ABackgroundFetchedForAFailedOrderIsFetchedAgain) {
    Exec("INSERT INTO Subjects (SubjectID,JobID,SubjectKey) VALUES (12,{J},'S9'),(13,{J},'S9')");
    QByteArray document = Orders({{"A", "B1"}, {"B", "B1"}});
    document.replace("key=\"A-1\" shoot-subject=\"S2\"", "key=\"A-1\" shoot-subject=\"S9\"");
    Serve(document);
    const auto [failures, what] = DownloadExpectingFailures(*connection);
    ASSERT_EQ(failures.size(), 1) << what.toStdString();
    EXPECT_EQ(failures.first().orderKey, "A");
    EXPECT_EQ(Reports(), QList<QStringList>({{"B"}}));
    EXPECT_EQ(BackgroundFetches(), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Backgrounds WHERE BackgroundKey='B1'"), 1);
    EXPECT_EQ(Count("SELECT LENGTH(Image) FROM Backgrounds WHERE BackgroundKey='B1'"), kBackgroundB1.size());
}

// Where the server may give one statement's rows ids with gaps, an order's
// items and components are found by their place among the order's own.
TEST_F(OnlineOrderImportTest, ItemsAndComponentsAreFoundByPlaceWhenIdsHaveGaps) {
    Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID) VALUES (7,'GAPS',2,{J})");
    Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey) VALUES (10,7,'G1'),(15,7,'G2'),(31,7,'G3')");
    Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID) VALUES (100,10),(140,31),(120,15)");
    connection->Execute("SET " + importsql::OrderId() + "=7");
    const int items[] = {10, 15, 31};
    const int components[] = {100, 120, 140};
    for (int place = 0; place < 3; ++place) {
        EXPECT_EQ(Count("SELECT " + importsql::ItemId(place, 0)), items[place]);
        EXPECT_EQ(Count("SELECT " + importsql::ComponentId(place, 0)), components[place]);
    }
}

// The short forms the order rows are written in store what the same values
// bound as parameters store: texts, amounts, and counts given as text.
TEST_F(OnlineOrderImportTest, TheRowsLiteralsStoreWhatBoundValuesStore) {
    connection->Execute("CREATE TABLE literals (n INT, tx VARCHAR(64), d DOUBLE, i INT)");
    const struct {
        const char* text;
        double amount;
        const char* count;
    } cases[] = {
            {"Main Street 5", 0.0, "1"}, {"O'B\\ %_", -0.0, "007"},
            {"caf\xC3\xA9", 52.0, ""},   {"\"x\";--", 9007199254740992.0, "123456789"},
            {"a", 60.45, "1234567890"},  {"b", -1e300, "-5"},
    };
    auto bound = connection->Prepare("INSERT INTO literals (n,tx,d,i) VALUES (?,?,?,?)");
    int n = 1;
    for (const auto& c : cases) {
        const std::vector<sql::Value> values = {sql::Value(n), sql::Value::FromText(QString::fromUtf8(c.text)),
                                                sql::Value(c.amount),
                                                sql::Value::FromTextOrNull(QString::fromLatin1(c.count))};
        for (int i = 0; i < 4; ++i)
            bound->BindValue(i, values[i], !values[i].IsNull());
        bound->Execute();
        connection->Execute("INSERT INTO literals (n,tx,d,i) VALUES (" + QByteArray::number(n + 100) + "," +
                            importsql::Literal(values[1]) + "," + importsql::Literal(values[2]) + "," +
                            importsql::CountLiteral(QString::fromLatin1(c.count)) + ")");
        ++n;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM literals a JOIN literals b ON b.n=a.n+100 WHERE BINARY a.tx<=>BINARY b.tx "
                    "AND a.d<=>b.d AND a.i<=>b.i"),
              int(std::size(cases)));
    EXPECT_EQ(importsql::Literal(sql::Value::FromText(QStringLiteral("Main Street 5"))), "'Main Street 5'");
    EXPECT_EQ(importsql::Literal(sql::Value(52.0)), "52");
    EXPECT_EQ(importsql::CountLiteral(QStringLiteral("007")), "007");
}

TEST_F(OnlineOrderImportTest, AnAnswerTheReaderRefusesWritesAndReportsNothing) {
    const QByteArray deep = QByteArray("<a>").repeated(100) + QByteArray("</a>").repeated(100);
    const QByteArray bodies[] = {
            "<YXOOrders><Orders><Order job=\"FIXTURE2\" key=\"A\">",
            "<YXOOrders><Orders><Order job=\"FIXTURE2\" key=\"A\"><Item key=\"A-1\">" + deep +
                    "</Item></Order></Orders><Customers><Customer key=\"C3\"/></Customers></YXOOrders>",
    };
    for (const QByteArray& body : bodies) {
        Serve(body);
        EXPECT_THROW(DownloadOnlineOrders(*connection, QString()), OnlineOrderListError);
        EXPECT_EQ(Reports(), QList<QStringList>());
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Orders"), 0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Customers"), 1);
    }
}

// The import's connection is killed from a second one while the first
// order waits for its background, and the double cuts the third order's
// background short. The orders committed are reported; the next download,
// which the portal offers the rest again, completes the import.
TEST_F(OnlineOrderImportTest, AnImportCutOffIsCompletedByTheNextWithoutCopies) {
    Exec("INSERT INTO Backgrounds (JobID,BackgroundKey,Image) VALUES ({J},'B2','kept')");
    Serve(Orders({{"A", "B1"}, {"B", ""}, {"C", "B3"}, {"D", "B2"}}),
          {Route(QStringLiteral("/yxo/offers/OFF1/backgrounds/B1"), {{"stall", 1.5}, {"body", "late"}}),
           Route(QStringLiteral("/yxo/offers/OFF1/backgrounds/B3"), {{"body_file", "b3.jpg"}, {"cut", 1000}})});
    const int importConnection = Scalar("SELECT CONNECTION_ID()").ToInt();
    auto killer = testdb::Connect(db.Name());
    // Once the first order waits for its background, inside its transaction.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (BackgroundFetches() == 0)
            return;
        watch.stop();
        killer->Execute("KILL " + QByteArray::number(importConnection));
    });
    watch.start(50);
    EXPECT_THROW(DownloadOnlineOrders(*connection, QString()), OnlineOrderImportError);
    EXPECT_EQ(Reports(), QList<QStringList>({{"B", "D"}}));
    EXPECT_EQ(OrderKeys(), QStringList({"B", "D"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Backgrounds WHERE BackgroundKey IN ('B1','B3')"), 0);

    // The portal offers again what it was not told of.
    Serve(Orders({{"A", "B1"}, {"C", "B3"}}));
    DownloadOnlineOrders(*connection, QString());
    EXPECT_EQ(Reports(), QList<QStringList>({{"A", "C"}}));

    // Exactly one copy of every row, and whole backgrounds.
    EXPECT_EQ(OrderKeys(), QStringList({"B", "D", "A", "C"}));
    for (const char* query : {"SELECT COUNT(*) FROM OrderItems", "SELECT COUNT(*) FROM OrderComponents",
                              "SELECT COUNT(*) FROM OrderComponentImages", "SELECT COUNT(*) FROM Retouches"})
        EXPECT_EQ(Count(query), 4) << query;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderItemText"), 8);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Customers WHERE CustomerKey='C2'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Backgrounds"), 3);
    EXPECT_EQ(Count("SELECT LENGTH(Image) FROM Backgrounds WHERE BackgroundKey='B1'"), kBackgroundB1.size());
    EXPECT_EQ(Count("SELECT LENGTH(Image) FROM Backgrounds WHERE BackgroundKey='B3'"), kBackgroundB3.size());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderComponentImages WHERE BackgroundID IS NULL"), 1); // order B's
}

// The import's tables on a server of their own whose data lives on a small
// disk of its own. The disk is filled but for a few MiB, and the second of
// three orders brings a background larger than that. MariaDB cannot even
// roll back without room and stops; the orders still to come fail with it.
// Once room is made and the server started again (its recovery undoes the
// order cut off), the next download completes the import.
TEST_F(OnlineOrderImportTest, AFullDiskInTheMiddleOfAnOrderIsCompletedByTheNextDownloadWithoutCopies) {
    testdb::PrivateServer server;
    if (!server.Start(QStringLiteral("256m")))
        GTEST_SKIP() << "no server on a disk of its own (mounting a tmpfs needs root)";
    const QString database = QStringLiteral("quenvar_full_disk");
    auto connect = [&] {
        auto made = std::make_unique<sql::MySql>();
        EXPECT_TRUE(made->Connect(QStringLiteral("127.0.0.1"), server.Port(), testdb::User(), testdb::Password(),
                                  QString()));
        made->Execute("CREATE DATABASE IF NOT EXISTS " + made->QuoteIdentifier(database));
        made->Execute("USE " + made->QuoteIdentifier(database));
        return made;
    };
    std::unique_ptr<sql::MySql> disk = connect();
    ASSERT_TRUE(sql::CreateJobSchema(*disk));
    disk->Execute("INSERT INTO Jobs (JobID,JobKey,Name) VALUES (1,'FIXTURE2','Full disk')");
    disk->Execute("INSERT INTO Offers (OfferID,OfferKey) VALUES (1,'OFF1')");
    disk->Execute("INSERT INTO Packages (PackageID,OfferID,PackageKey) VALUES (1,1,'P1')");
    disk->Execute("INSERT INTO Products (ProductID,ProductKey,Type) VALUES (2,'PRR',5)");
    disk->Execute("INSERT INTO Subjects (SubjectID,JobID,SubjectKey) VALUES (11,1,'S2')");
    disk->Execute("INSERT INTO Images (ImageID,JobID,ImageKey) VALUES (60,1,'IMG1')");

    const QByteArray big(16 * 1024 * 1024, 'x');
    portal.WriteFile(QStringLiteral("big.jpg"), big);
    const QJsonArray bigB3{Route(QStringLiteral("/yxo/offers/OFF1/backgrounds/B3"), {{"body_file", "big.jpg"}})};
    Serve(Orders({{"A", ""}, {"B", "B3"}, {"C", ""}}), bigB3);

    const QString filler = QDir(server.DataFolder()).filePath(QStringLiteral("filler"));
    struct statvfs room {};
    ASSERT_EQ(statvfs(QFile::encodeName(server.DataFolder()).constData(), &room), 0);
    const qint64 free = qint64(room.f_bavail) * qint64(room.f_frsize);
    constexpr qint64 kLeft = 4 * 1024 * 1024;
    ASSERT_GT(free, kLeft);
    {
        QFile file(filler);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block(1024 * 1024, '\0');
        for (qint64 written = 0; written < free - kLeft; written += block.size())
            ASSERT_EQ(file.write(block.constData(), std::min<qint64>(block.size(), free - kLeft - written)),
                      std::min<qint64>(block.size(), free - kLeft - written));
    }

    QStringList failed;
    for (const auto& order : DownloadExpectingFailures(*disk).first)
        failed << order.orderKey;
    EXPECT_TRUE(failed.contains(QStringLiteral("B"))) << failed.join(',').toStdString();
    EXPECT_FALSE(failed.contains(QStringLiteral("A")));
    const QList<QStringList> firstReports = Reports();
    ASSERT_EQ(firstReports.size(), 1);
    EXPECT_EQ(firstReports.first() + failed, QStringList({"A", "B", "C"}));

    // Room again, and the server back when it stopped.
    ASSERT_TRUE(QFile::remove(filler));
    for (const QString& core : QDir(server.DataFolder()).entryList({QStringLiteral("core*")}, QDir::Files))
        QFile::remove(QDir(server.DataFolder()).filePath(core));
    disk.reset();
    ASSERT_TRUE(server.Start());
    disk = connect();
    QList<QPair<QString, QString>> again;
    for (const QString& key : failed)
        again.append({key, key == QLatin1String("B") ? QStringLiteral("B3") : QString()});
    Serve(Orders(again), bigB3);
    DownloadOnlineOrders(*disk, QString());
    EXPECT_EQ(Reports(), QList<QStringList>({failed}));

    auto count = [&](const char* query) { return disk->Execute(query)->GetScalar(false).ToInt(); };
    EXPECT_EQ(count("SELECT COUNT(*) FROM Orders"), 3);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT OrderKey) FROM Orders"), 3);
    for (const char* query : {"SELECT COUNT(*) FROM OrderItems", "SELECT COUNT(*) FROM OrderComponents",
                              "SELECT COUNT(*) FROM OrderComponentImages", "SELECT COUNT(*) FROM Retouches"})
        EXPECT_EQ(count(query), 3) << query;
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrderItemText"), 6);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Customers"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Backgrounds"), 1);
    EXPECT_EQ(count("SELECT LENGTH(Image) FROM Backgrounds WHERE BackgroundKey='B3'"), big.size());
}

} // namespace

// A job's subjects and images imported just before its orders are not yet
// in the server's statistics: the import still steps through a bounded
// number of rows per item, not through the job's rows for each.
TEST_F(OnlineOrderImportTest, KeysOfRowsTheStatisticsDoNotCountYetCostFewReadsPerItem) {
    constexpr int kRows = 3000;
    constexpr int kItems = 40;
    for (const char* table : {"Subjects", "Images"}) {
        connection->Execute(QByteArray("ALTER TABLE ") + table + " STATS_AUTO_RECALC=0");
        connection->Execute(QByteArray("ANALYZE TABLE ") + table);
    }
    Exec("INSERT INTO Subjects (JobID,SubjectKey) SELECT {J},CONCAT('BS',seq) FROM seq_1_to_3000");
    Exec("INSERT INTO Images (JobID,ImageKey) SELECT {J},CONCAT('BI',seq) FROM seq_1_to_3000");
    QByteArray document = Orders({{"BIG", ""}});
    const QByteArray item =
            document.mid(document.indexOf("<Item "), document.indexOf("</Item>") + 7 - document.indexOf("<Item "));
    QByteArray items;
    for (int i = 0; i < kItems; ++i) {
        QByteArray copy = item;
        copy.replace("key=\"BIG-1\"", "key=\"BIG-" + QByteArray::number(i + 1) + "\"");
        copy.replace("shoot-subject=\"S2\"", "shoot-subject=\"BS" + QByteArray::number(kRows - i) + "\"");
        copy.replace("image=\"IMG1\"", "image=\"BI" + QByteArray::number(kRows - i) + "\"");
        items += copy;
    }
    document.replace(item, items);
    Serve(document);
    const auto stepped = [this] {
        return SessionCounter("Handler_read_next") + SessionCounter("Handler_read_rnd_next") +
               SessionCounter("Handler_read_prev");
    };
    const int before = stepped();
    DownloadOnlineOrders(*connection, QString());
    const int after = stepped();

    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderItems WHERE OrderItemKey LIKE 'BIG-%' AND SubjectID IS NOT NULL"),
              kItems);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderComponentImages WHERE ImageID IS NOT NULL"), kItems);
    // Walking the job's rows once per item would step through kRows each.
    EXPECT_LT(after - before, 4 * kRows + 50 * kItems);
}
