/*
 * Sets up a database with known rows and a portal double, points the program's portal options at
 * that double, and gives import tests the means to judge a run. A test calls Serve with a
 * document, runs the import with a client from MakeClient, and then compares the database with a
 * golden file and counts what the portal was asked and told. The options are shared by the whole
 * process, so SetUp saves those it changes and TearDown restores or clears them. The base fixture
 * supplies the job and the connection and is therefore set up first and torn down last.
 */
#include "orders/portal/tests/db/ImportFixture.h"

#include "base/options/Options.h"
#include "base/net/PortalClient.h"
#include "base/sql/Server.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/portal/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

using portaltest::Route;

// The three pictures differ in length and in content, so the LENGTH and MD5 columns of the dump
// show which one was stored under which key. They are plain bytes and no real JPEG data.
const QByteArray ImportFixture::kBackgroundB1 = QByteArray(5000, 'b');
const QByteArray ImportFixture::kBackgroundB2 = QByteArray(3000, 'g');
const QByteArray ImportFixture::kBackgroundB3 = QByteArray(100000, 'r');

namespace {

// Keys in place of ids: the job of a subject shows beside its key.
const char* const kDump =
        "SELECT CustomerKey,Username,Password,Lastname,Firstname,Address,City,State,Postal,Country,CountryCode,"
        "Email,Phone,Notes FROM Customers ORDER BY CustomerKey;"
        "SELECT OrderKey,OrderCreated,OrderDate,Source,(SELECT JobKey FROM Jobs WHERE JobID=Orders.JobID) AS Job,"
        "(SELECT CustomerKey FROM Customers WHERE CustomerID=Orders.CustomerID) AS Customer,Language,ProductsCost,"
        "OptionsCost,Discount,Deductions,PostageCost,Surcharge,Tax,TaxIncluded,CcSurcharge,Currency,Lastname,"
        "Firstname,Address,City,State,Postal,Country,CountryCode,DeliveryOptionCode,Notes,Paid,PmtMethod,"
        "PmtReference,PmtCcType,PmtCcNumber,PmtAmount,PmtCurrency,PmtFailureReason,Existence FROM Orders "
        "ORDER BY OrderID;"
        "SELECT OrderKey,Code,Amount FROM OrderCosts JOIN Orders USING (OrderID) ORDER BY OrderCostID;"
        "SELECT OrderKey,Code,Amount FROM OrderSurcharges JOIN Orders USING (OrderID) ORDER BY OrderSurchargeID;"
        "SELECT OrderKey,Type,TaxRate,ExTaxAmount,TaxAmount FROM OrderTaxes JOIN Orders USING (OrderID) "
        "ORDER BY OrderTaxID;"
        "SELECT OrderKey,ReadAt,ReadBy FROM OrderNoteReads JOIN Orders USING (OrderID) ORDER BY OrderKey;"
        "SELECT OrderKey,OrderItemKey,"
        "(SELECT CONCAT(SubjectKey,'@',JobKey) FROM Subjects JOIN Jobs USING (JobID) WHERE "
        "SubjectID=OrderItems.SubjectID) AS Subject,"
        "(SELECT FamilyKey FROM Families WHERE FamilyID=OrderItems.FamilyID) AS Family,"
        "(SELECT FolderKey FROM Folders WHERE FolderID=OrderItems.FolderID) AS Folder,"
        "(SELECT TicketKey FROM Tickets WHERE TicketID=OrderItems.TicketID) AS Ticket,"
        "(SELECT JobKey FROM Jobs WHERE JobID=OrderItems.JobID) AS Job,"
        "(SELECT PackageKey FROM Packages WHERE PackageID=OrderItems.PackageID) AS Package,"
        "PackageQualifier,PackageOptions,Copies,Cost FROM OrderItems JOIN Orders USING (OrderID) "
        "ORDER BY OrderItemID;"
        "SELECT OrderItemKey,Status FROM OrderItemIdentifyStatus JOIN OrderItems USING (OrderItemID) "
        "ORDER BY OrderItemKey;"
        "SELECT OrderItemKey,Name,Phone,Email,Notes FROM OrderItemIdentifyContacts JOIN OrderItems "
        "USING (OrderItemID) ORDER BY OrderItemKey;"
        "SELECT OrderItemKey,Lastname,Firstname,ID,Folder,Extra FROM OrderItemIdentifySubjects JOIN OrderItems "
        "USING (OrderItemID) ORDER BY OrderItemKey;"
        "SELECT OrderItemKey,Name,Members,ID,Folder,Extra FROM OrderItemIdentifyFamilies JOIN OrderItems "
        "USING (OrderItemID) ORDER BY OrderItemKey;"
        "SELECT OrderItemKey,Name,ID,Folder,Extra FROM OrderItemIdentifyFolders JOIN OrderItems "
        "USING (OrderItemID) ORDER BY OrderItemKey;"
        "SELECT OrderItemKey,ProductKey,ProductOptions,TemplateCode,OrderComponents.Copies,DigitalDPI,Status FROM "
        "OrderComponents "
        "JOIN OrderItems USING (OrderItemID) JOIN Products USING (ProductID) ORDER BY OrderComponentID;"
        "SELECT OrderItemKey,ProductKey,Sequence,(SELECT CONCAT(ImageKey,'@',JobKey) FROM Images JOIN Jobs "
        "USING (JobID) WHERE ImageID=OrderComponentImages.ImageID) AS Image,(SELECT BackgroundKey FROM Backgrounds "
        "WHERE BackgroundID=OrderComponentImages.BackgroundID) AS Background FROM OrderComponentImages "
        "JOIN OrderComponents USING (OrderComponentID) JOIN OrderItems USING (OrderItemID) JOIN Products "
        "USING (ProductID) ORDER BY OrderComponentID,Sequence;"
        "SELECT OrderItemKey,Name,Value FROM OrderItemText JOIN OrderItems USING (OrderItemID) "
        "ORDER BY OrderItemKey,Name;"
        "SELECT OrderKey,RetouchDate,ProductKey,(SELECT CONCAT(SubjectKey,'@',JobKey) FROM Subjects JOIN Jobs "
        "USING (JobID) WHERE SubjectID=Retouches.SubjectID) AS Subject,(SELECT FamilyKey FROM Families WHERE "
        "FamilyID=Retouches.FamilyID) AS Family,Status FROM Retouches JOIN Orders USING (OrderID) JOIN Products "
        "USING (ProductID) ORDER BY OrderKey,ProductKey,Subject;"
        "SELECT JobKey,BackgroundKey,LENGTH(Image),MD5(Image),Code,Source,Description FROM Backgrounds "
        "JOIN Jobs USING (JobID) ORDER BY JobKey,BackgroundKey;";

// The macro is a string literal that the build has to define, and it is joined with the folder
// name at compile time.
QString GoldenPath(const QString& name) {
    return QStringLiteral(QUENVAR_IMPORT_TESTS "/golden/") + name;
}

} // namespace

void ImportFixture::SetUp() {
    // Must come first: it provides the connection and jobId that the inserts below use. A fatal
    // failure inside it does not end this function by itself.
    JobFixture::SetUp();
    ASSERT_TRUE(portal.IsRunning());
    // Needed before the first statement with {B}, which Exec replaces with this id.
    otherJobId = InsertJob(QStringLiteral("Job B"), QStringLiteral("JOBB2345"));
    Exec("INSERT INTO Offers (OfferID,OfferKey) VALUES (1,'OFF1')");
    Exec("INSERT INTO Packages (PackageID,OfferID,PackageKey) VALUES (1,1,'P1')");
    // The ids are fixed here and below so that the rows can refer to each other. The golden files
    // do not depend on them, as the dump shows keys instead.
    Exec("INSERT INTO Products (ProductID,ProductKey,Type) VALUES (1,'PR1',1),(2,'PRR',5)");
    // S1 in both jobs; a folder of the fixture job without a key.
    Exec("INSERT INTO Subjects (SubjectID,JobID,SubjectKey) VALUES (10,{J},'S1'),(11,{J},'S2'),(20,{B},'S1')");
    // The family, the ticket and the two folders belong to the fixture job alone, whereas the
    // image IMG1 exists in both jobs, like the subject S1. A lookup by key without the job could
    // therefore find the wrong row, and the dump would show it as IMG1@ with the other job's key.
    Exec("INSERT INTO Families (FamilyID,JobID,FamilyKey,Name) VALUES (30,{J},'FAM1','Smiths')");
    Exec("INSERT INTO Folders (FolderID,JobID,FolderKey,Name) VALUES (40,{J},'FOL1','3A'),(41,{J},'','No key')");
    Exec("INSERT INTO Tickets (TicketID,JobID,TicketKey) VALUES (50,{J},'T1')");
    Exec("INSERT INTO Images (ImageID,JobID,ImageKey) VALUES (60,{J},'IMG1'),(61,{B},'IMG1')");
    // A customer the portal knew before: its password and notes are the lab's.
    Exec("INSERT INTO Customers (CustomerID,CustomerKey,Username,Password,Lastname,Notes) VALUES "
         "(5,'C1','old','hash','Old','keep me')");

    // GetOptions gives a reference to the shared options, so the assignments below take effect for
    // the whole program until TearDown.
    COptions& options = GetOptions();
    m_savedUrl = options.YxoPortalUrl;
    m_savedCaFile = options.YxoPortalCaFile;
    m_savedQuenvarer = options.YxoPortalQuenvarer;
    m_savedHoldNotes = options.YxoPortalHoldNotes;
    // The timeout is saved although it is not changed here, so a test may shorten it and leave the
    // restoring to TearDown.
    m_savedTimeoutMs = options.YxoPortalTimeoutMs;
    options.YxoPortalUrl = portal.BaseUrl();
    options.YxoPortalUsername = QStringLiteral("lab");
    options.YxoPortalPassword = QStringLiteral("secret");
    options.YxoPortalCaFile = portaltest::Certificates().caFile;
    // An empty value asks for the order list without a name, which is the request a test gets
    // unless it sets one itself.
    options.YxoPortalQuenvarer.clear();
    options.YxoPortalHoldNotes = true;
}

// Restores what SetUp saved. The user name and the password were not saved, so they are left empty
// whatever they held before.
void ImportFixture::TearDown() {
    COptions& options = GetOptions();
    options.YxoPortalUrl = m_savedUrl;
    options.YxoPortalCaFile = m_savedCaFile;
    options.YxoPortalQuenvarer = m_savedQuenvarer;
    options.YxoPortalHoldNotes = m_savedHoldNotes;
    options.YxoPortalTimeoutMs = m_savedTimeoutMs;
    options.YxoPortalUsername.clear();
    options.YxoPortalPassword.clear();
    // Last, because the base fixture was also the first to be set up.
    JobFixture::TearDown();
}

// Replaces {J} with the id of the fixture job and {B} with that of the other one, at every place
// they occur: with a jobId of 7, "(40,{J},'FOL1','3A')" becomes "(40,7,'FOL1','3A')". The rest is
// sent as written, so values have to be quoted in the statement.
void ImportFixture::Exec(const char* statement) {
    QByteArray text(statement);
    text.replace("{J}", QByteArray::number(jobId));
    text.replace("{B}", QByteArray::number(otherJobId));
    connection->Execute(text);
}

// Built from the options as they are at the time of the call, so a test that changes the address
// or the timeout has to do so before it asks for a client.
HttpClient ImportFixture::MakeClient() {
    return MakePortalClient(GetOptions());
}

QByteArray ImportFixture::FixtureDocument() {
    QFile file(QStringLiteral(QUENVAR_IMPORT_TESTS "/orders.xml"));
    // Not fatal: without the file the test goes on with an empty document and fails again later
    // for its missing rows.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// May be called again within a test to serve another document: the files and routes are set anew
// and the recorded requests start from nothing.
void ImportFixture::Serve(const QByteArray& document, const QJsonArray& firstRoutes) {
    portal.WriteFile(QStringLiteral("orders.xml"), document);
    portal.WriteFile(QStringLiteral("b1.jpg"), kBackgroundB1);
    portal.WriteFile(QStringLiteral("b2.jpg"), kBackgroundB2);
    portal.WriteFile(QStringLiteral("b3.jpg"), kBackgroundB3);
    // The test's own routes go to the front of the list, so that one of them can stand in for a
    // standard route, for example to let a single background fail.
    QJsonArray routes = firstRoutes;
    // This route alone names a user and a password, the same ones that SetUp puts into the
    // options.
    routes.append(Route(QStringLiteral("/yxo/orders?processing"),
                        {{"type", "text/xml"}, {"body_file", "orders.xml"}, {"user", "lab"}, {"password", "secret"}}));
    routes.append(Route(QStringLiteral("/yxo/orders?set"), {{"method", "POST"}, {"body", "<ok/>"}}));
    routes.append(Route(QStringLiteral("/yxo/offers/OFF1/backgrounds/B1"), {{"body_file", "b1.jpg"}}));
    routes.append(Route(QStringLiteral("/yxo/offers/OFF1/backgrounds/B2"), {{"body_file", "b2.jpg"}}));
    routes.append(Route(QStringLiteral("/yxo/offers/OFF1/backgrounds/B3"), {{"body_file", "b3.jpg"}}));
    portal.SetRoutes(routes);
    // Last, so that Reports and BackgroundFetches count only what comes after this call.
    portal.ClearRequests();
}

// Gives one list of keys for each status report, in the order the portal received them. With
// forms, the query of each report is added at the same index, such as setProcessed; entries
// already in that list stay in front.
QList<QStringList> ImportFixture::Reports(QStringList* forms) const {
    QList<QStringList> reports;
    for (const portaltest::RecordedRequest& request : portal.Requests()) {
        if (request.method != QLatin1String("POST"))
            continue;
        // Without a question mark indexOf gives -1, so mid starts at 0 and the whole target is
        // taken.
        if (forms)
            *forms << QString::fromUtf8(request.target.mid(request.target.indexOf('?') + 1));
        QStringList keys;
        const QString body = QString::fromUtf8(request.body);
        int at = 0;
        const QString marker = QStringLiteral("<Order key=\"");
        // Each round moves past the marker before it reads up to the closing quote, so the next
        // search finds the next order and the loop ends. A body with the orders K-100 and K-101
        // gives these two keys. They come as they stand in the XML, with any escapes left in.
        while ((at = body.indexOf(marker, at)) >= 0) {
            at += marker.size();
            keys << body.mid(at, body.indexOf(QLatin1Char('"'), at) - at);
        }
        reports << keys;
    }
    return reports;
}

// Counts the requests and not the pictures received, so one that was refused or repeated counts
// too. A test can tell from it whether a background was fetched again.
int ImportFixture::BackgroundFetches() const {
    int fetches = 0;
    for (const portaltest::RecordedRequest& request : portal.Requests())
        fetches += request.target.contains("/backgrounds/") ? 1 : 0;
    return fetches;
}

// Runs all the queries of kDump in one call of the command line client and returns its tables as
// text. The client opens its own connection, so it sees only what the import has committed.
QString ImportFixture::Dump() {
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The password goes through the environment and not as an argument, where it would show in the
    // list of processes and make the client complain.
    environment.insert(QStringLiteral("MYSQL_PWD"), testdb::Password());
    client.setProcessEnvironment(environment);
    // TCP is asked for by name, because the client may otherwise choose a local socket and pass
    // over the port. The fixed character set keeps the dump from depending on the settings of the
    // machine.
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--protocol=TCP"), QStringLiteral("-h127.0.0.1"),
                  QStringLiteral("-P%1").arg(testdb::Port()), QStringLiteral("-u") + testdb::User(),
                  QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("--table"), db.Name(),
                  QStringLiteral("-e"), QString::fromUtf8(kDump)});
    // Waits up to a minute. A failure here or in the exit code does not end the test, so the
    // comparison in ExpectGolden follows with whatever output there is.
    EXPECT_TRUE(client.waitForFinished(60000));
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    return QString::fromUtf8(client.readAllStandardOutput());
}

void ImportFixture::ExpectGolden(const QString& name) {
    const QString actual = Dump();
    QFile golden(GoldenPath(name));
    // A golden file that is missing counts as empty, so the dump differs and is written out below.
    // That is also how the file for a new test is obtained: run it once, check the rows and copy
    // the result.
    const QString expected = golden.open(QIODevice::ReadOnly) ? QString::fromUtf8(golden.readAll()) : QString();
    if (actual != expected) {
        // The dump goes to the temporary folder and not beside the golden file, so a failed run
        // changes nothing among the sources. A later failure under the same name overwrites it.
        QFile out(QDir::temp().filePath(name + QStringLiteral(".actual")));
        if (out.open(QIODevice::WriteOnly))
            out.write(actual.toUtf8());
        ADD_FAILURE() << "the rows differ from " << GoldenPath(name).toStdString() << "; written to "
                      << out.fileName().toStdString();
    }
}
