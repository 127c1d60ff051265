// The production engine on the real server: its start, the readers and
// captions over the loaded tree, re-reading an identified item, and the jobs
// it opens.
#include "document/TheDocument.h"
#include "document/orders/OrderEvents.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarEvents.h"
#include "orders/engine/tests/db/EngineFixture.h"
#include "orders/portal/RefreshWarning.h"
#include "templates/Designs.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>

namespace {

class EngineDb : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterTemplateCatalogue(); // as the program does at start-up, for jobs that reload templates
        // A second job whose composite page has the key of the first job's.
        otherJob = InsertJob(QStringLiteral("Job B"), QStringLiteral("JOBB2345"));
        const QByteArray other = QByteArray::number(otherJob);
        Exec("INSERT INTO CompositePages (CompositePageKey,JobID,Description) VALUES ('CP1',{J},'Class A'),"
             "('CP1'," +
             other + ",'Class B')");
        Exec("INSERT INTO GroupPages (GroupPageKey,JobID,FolderID) VALUES ('GP1',{J},300)");
        Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID,CustomerID,Firstname,Lastname,Paid) VALUES "
             "(6,'O6',4," +
             other + ",900,'Tina','Holder',0)");
        Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,JobID,PackageID,PackageQualifier,Copies) "
             "VALUES (19,6,'I9'," +
             other + ",10,'<composite>CP1</composite>',1)");
        Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies,Status) VALUES "
             "(38,19,20,1,1)");
        engine = std::make_unique<CQuenvar>(connection);
        engine->Advise(&engineEvents);
    }
    void TearDown() override {
        document.Unadvise(engine.get());
        engine.reset();
    }

    int otherJob = 0;
    std::unique_ptr<CQuenvar> engine;
    EventRecorder engineEvents;
};

// The refresh warning behind a hook of the test's while it lives.
class WarningCapture {
public:
    explicit WarningCapture(RefreshWarningHook hook) : m_previous(SetRefreshWarningHook(std::move(hook))) {}
    ~WarningCapture() { SetRefreshWarningHook(m_previous); }
    WarningCapture(const WarningCapture&) = delete;
    WarningCapture& operator=(const WarningCapture&) = delete;

private:
    RefreshWarningHook m_previous;
};

QStringList Keys(const ObjectIdMap<QuenvarItemEntry>& items) {
    QStringList keys;
    for (const auto& item : items)
        keys << item.first;
    return keys;
}

TEST_F(EngineDb, StartLoadsThePaidOnlineOrdersStillToPrint) {
    engine->Start();
    EXPECT_EQ(engineEvents.Names(), QStringList({"QuenvarRefreshBeginEvent", "QuenvarRefreshEndEvent",
                                                 "QuenvarRefreshEvent", "QuenvarStartEvent"}));
    // Orders 1 to 3 are not online; order 4's retouch is done.
    EXPECT_EQ(Keys(engine->Tree().items), QStringList({"15", "16", "17", "19"}));
    EXPECT_EQ(engine->GetOrderItemKeys("5"), QStringList({"15", "16", "17"}));
    EXPECT_EQ(engine->GetOrderJobId("6"), otherJob);
    EXPECT_EQ(engine->GetItemJobId("15"), jobId);
    EXPECT_EQ(engine->GetItemOrderKey("19"), "6");
    EXPECT_EQ(engine->GetComponentDescription("34"), "Template");
    EXPECT_EQ(engine->GetOrder("5").Notes, "Call me");
    EXPECT_EQ(engine->GetOrderAddress("5").CustomerKey, "C900");
    EXPECT_TRUE(engine->OrderHasNotes("5"));
    EXPECT_TRUE(engine->OrderNotesUnread("5"));
    EXPECT_FALSE(engine->OrderHasNotes("6"));
    EXPECT_TRUE(engine->IsIdentifyItem("16"));
    EXPECT_TRUE(engine->OrderHasIdentifyItems("5"));
    EXPECT_FALSE(engine->OrderHasIdentifyItems("6"));
    EXPECT_TRUE(engine->IsItemOrderActive("15"));
    EXPECT_FALSE(engine->OrderNeedsRetouching("5"));
    EXPECT_TRUE(engine->IsSortNeeded());

    // Printed, the components leave the view of the next refresh.
    Exec("UPDATE OrderComponents SET Status=-1 WHERE OrderComponentID IN (34,36,37)");
    engineEvents.Clear();
    EXPECT_TRUE(engine->Refresh());
    EXPECT_EQ(Keys(engine->Tree().items), QStringList({"19"}));
    EXPECT_EQ(engineEvents.Names(),
              QStringList({"QuenvarRefreshBeginEvent", "QuenvarRefreshEndEvent", "QuenvarRefreshEvent"}));
}

TEST_F(EngineDb, AFailedRefreshKeepsTheTreeShownAndShowsTheWarningTillAClean) {
    QStringList shown;
    const WarningCapture capture(
            {[&shown](const QString& message, const QString& details) { shown << message << details; },
             [&shown] { shown << "hidden"; }});
    engine->Start();
    ASSERT_FALSE(engine->IsEmpty());
    EXPECT_EQ(shown, QStringList({"hidden"}));
    Exec("ALTER TABLE OrderNoteReads CHANGE Status NoteStatus INT");
    shown.clear();
    engineEvents.Clear();
    const size_t items = engine->Tree().items.size();
    EXPECT_TRUE(engine->Refresh());
    EXPECT_EQ(engine->Tree().items.size(), items);
    EXPECT_EQ(engineEvents.Names(),
              QStringList({"QuenvarRefreshBeginEvent", "QuenvarRefreshEndEvent", "QuenvarRefreshEvent"}));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith("A problem has occurred retrieving orders from the database."));
    EXPECT_TRUE(shown[1].contains("Status")) << shown[1].toStdString();

    Exec("ALTER TABLE OrderNoteReads CHANGE NoteStatus Status INT");
    shown.clear();
    engine->Refresh();
    EXPECT_FALSE(engine->IsEmpty());
    EXPECT_EQ(shown, QStringList({"hidden"}));
}

TEST_F(EngineDb, Captions) {
    engine->Start();
    const struct {
        const char* item;
        const char* title;
    } items[] = {
            {"15", "PK: Package - Class A x3 - 15 (Fixture job)"},
            {"16", ":  - 16 ? Roe, Jo"},
            {"17", "PK: Package - 3A - 17 (Ann Lee, 7)"},
            {"19", "PK: Package - Class B - 19 (Job B)"}, // its own job's composite page
            {"99", ""},
    };
    for (const auto& c : items)
        EXPECT_EQ(engine->GetItemTitle(c.item), c.title) << c.item;

    EXPECT_EQ(engine->GetOrderTitle("5"),
              "#O5 " + QLocale::system().toString(QDate(2026, 5, 4), QLocale::ShortFormat) + " - Fixture job");
    EXPECT_EQ(engine->GetOrderCustomer("5"), "C900: Holder, Tina (Buyer, Ann)");
    EXPECT_EQ(engine->GetOrderCustomer("6"), "C900: Holder, Tina"); // the same names
    Exec("UPDATE Orders SET Firstname=NULL,Lastname=NULL WHERE OrderID=6");
    engine->Refresh();
    EXPECT_EQ(engine->GetOrderCustomer("6"), "C900: Holder, Tina"); // no delivery names
    EXPECT_EQ(engine->GetOrderCustomer("99"), "");
}

TEST_F(EngineDb, AnIdentifiedItemOfTheTreeIsReadAgainAlone) {
    engine->Start();
    document.Advise(engine.get());
    const QuenvarComponent component = engine->Tree().components.at("36");
    Exec("UPDATE OrderItems SET SubjectID=500 WHERE OrderItemID=16");
    Exec("UPDATE Orders SET Notes='changed' WHERE OrderID=5");
    Exec("UPDATE OrderComponents SET Copies=9 WHERE OrderComponentID=36");
    QStringList payload;
    engineEvents.Clear();
    engineEvents.onEvent = [&payload](Event* event) {
        if (auto* identified = EventAs<QuenvarOrderItemIdentifiedEvent>(event))
            payload << identified->orderKey << identified->itemKey;
    };

    OrderItemIdentifiedEvent identified("O5", "I6", IdentifyStatusIdentified, ObjectRef(ObjectKindSubject, "500"));
    document.FireEvent(&identified);
    EXPECT_EQ(engineEvents.Names(), QStringList({"QuenvarOrderItemIdentifiedEvent"}));
    EXPECT_EQ(payload, QStringList({"5", "16"}));
    const QuenvarItem item = engine->GetItem("16");
    EXPECT_EQ(item.Kind, QuenvarItemSubject);
    EXPECT_EQ(item.ObjectName, "Ann  Lee, 417");
    EXPECT_EQ(engine->GetOrder("5").Notes, "Call me");                      // the order keeps its values
    EXPECT_EQ(engine->Tree().components.at("36").Copies, component.Copies); // and so do the components
}

// Item 17 prints a template for subject 501, and its order sent no image.
TEST_F(EngineDb, AMissingPictureIsKeptUntilTheItemOrTheTreeIsReadAgain) {
    engine->Start();
    EXPECT_TRUE(engine->ItemLacksPicture("17"));
    EXPECT_FALSE(engine->ItemLacksPicture("15")); // its order sent images
    EXPECT_FALSE(engine->ItemLacksPicture("99"));
    Exec("INSERT INTO ImageMatches (ImageID,SubjectID) VALUES (752,501)");
    EXPECT_TRUE(engine->ItemLacksPicture("17"));
    engine->ReloadIdentifiedItem("17");
    EXPECT_FALSE(engine->ItemLacksPicture("17"));
    Exec("DELETE FROM ImageMatches WHERE ImageID=752");
    EXPECT_FALSE(engine->ItemLacksPicture("17"));
    engine->Refresh();
    EXPECT_TRUE(engine->ItemLacksPicture("17"));
}

TEST_F(EngineDb, AGoneItemOrOneOfAnOrderNotHeldChangesNothing) {
    engine->Start();
    document.Advise(engine.get());
    const QString before = DumpTree(engine->Tree());
    engineEvents.Clear();
    const char* itemKeys[] = {"NOPE", "I4"}; // no such item; an item of order 2, which is not online
    for (const char* itemKey : itemKeys) {
        OrderItemIdentifiedEvent identified("O2", itemKey, IdentifyStatusIdentified, ObjectRef());
        document.FireEvent(&identified);
    }
    engine->ReloadIdentifiedItem("14 OR 1=1"); // not an id
    EXPECT_TRUE(engineEvents.Names().isEmpty());
    EXPECT_EQ(DumpTree(engine->Tree()), before);
    // Every order of the tree still has its items and components.
    for (const auto& item : engine->Tree().items)
        EXPECT_EQ(engine->Tree().orders.count(item.second.OrderKey), 1u) << item.first.toStdString();
}

TEST_F(EngineDb, AFailingReReadKeepsTheItemAndStillTellsOfIt) {
    engine->Start();
    document.Advise(engine.get());
    Exec("ALTER TABLE OrderNoteReads DROP COLUMN Status");
    engineEvents.Clear();
    OrderItemIdentifiedEvent identified("O5", "I6", IdentifyStatusIdentified, ObjectRef());
    document.FireEvent(&identified);
    EXPECT_EQ(engineEvents.Names(), QStringList({"QuenvarOrderItemIdentifiedEvent"}));
    EXPECT_EQ(engine->GetItem("16").Kind, QuenvarItemJobToIdentify);
}

TEST_F(EngineDb, OpenedJobsHaveADocumentOfTheirOwn) {
    engine->Start();
    std::shared_ptr<CTheDocument> opened = engine->OpenJob(jobId, 0);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->GetJobKey(), "FIXTURE2");
    const std::shared_ptr<CTheDocumentImpl> backend = opened->GetBackend();
    EXPECT_EQ(backend->GetOwner(), opened.get());
    opened.reset();
    EXPECT_EQ(backend->GetOwner(), nullptr); // never left pointing at a document that went

    EXPECT_FALSE(engine->OpenJob(999999, 0));
    CQuenvar::JobDocuments documents;
    const auto first = engine->OpenJobCached(jobId, &documents);
    EXPECT_EQ(engine->OpenJobCached(jobId, &documents), first);
    EXPECT_FALSE(engine->OpenJobCached(999999, &documents));
    EXPECT_EQ(documents.size(), 2u); // the failure is kept too

    const auto subjectJob = engine->OpenItemJob("17");
    const auto itemJob = engine->OpenItemJob("19");
    ASSERT_TRUE(subjectJob && itemJob);
    EXPECT_EQ(subjectJob->GetJobKey(), "FIXTURE2"); // the subject's job
    EXPECT_EQ(itemJob->GetJobKey(), "JOBB2345");    // the item's own
    EXPECT_FALSE(engine->OpenItemJob("16"));        // no target, no job of its own
    EXPECT_FALSE(engine->OpenItemJob("99"));

    const auto page = engine->OpenPageJob(otherJob);
    const auto another = engine->OpenPageJob(otherJob);
    ASSERT_TRUE(page && another);
    EXPECT_NE(page, another);
    EXPECT_EQ(page->GetBackend(), another->GetBackend()); // one open job, a document per page
    EXPECT_EQ(engine->JobCache().JobIds(), QList<int>({otherJob}));
    EXPECT_FALSE(engine->OpenPageJob(999999));
}

TEST_F(EngineDb, TheTemplateCatalogueScansTheFoldersOfNoJobOnce) {
    QTemporaryDir shared, ofJob;
    auto insert = connection->Prepare("INSERT INTO Paths (JobID,Type,Path,Sequence,Used) VALUES (?,3,?,?,?)");
    const struct {
        int job;
        QString path;
        int sequence, used;
    } paths[] = {{0, shared.path(), 2, 0}, {0, QString(), 1, 0}, {jobId, ofJob.path(), 0, 0}, {0, ofJob.path(), 0, 1}};
    for (const auto& p : paths) {
        insert->BindValue(0, sql::Value(p.job), p.job != 0);
        insert->BindValue(1, sql::Value::FromText(p.path));
        insert->BindValue(2, sql::Value(p.sequence));
        insert->BindValue(3, sql::Value(p.used));
        insert->Execute();
    }
    CTemplateDesigns& designs = engine->GetDesigns();
    EXPECT_EQ(designs.Folders(), QStringList({shared.path()}));
    EXPECT_FALSE(designs.IsRegistered());
    Exec("DELETE FROM Paths");
    EXPECT_EQ(&engine->GetDesigns(), &designs);
    EXPECT_EQ(designs.Folders(), QStringList({shared.path()}));
}

} // namespace
