// Editing, holding, marking done and removing queue pages: the rows after
// each change, the cached record against a fresh load, the events, and
// what a failing change leaves.
#include "document/queues/QueueEvents.h"
#include "document/queues/tests/db/QueueWriteFixture.h"

#include "base/sql/Server.h"

#include <functional>
#include <stdexcept>

namespace {

// Edits pages through the queue store on a database and checks what is left in the tables, the
// cached record and the event log. Two helpers make the starting pages, and the row strings
// expected later depend on the values they set. A table of cases sends edits through one loop. The
// tests after it cover what the table doesn't show: events raised only after the commit, rollback,
// refused kinds and removal. Where event names are compared, the log is cleared after the page is
// set up, so only the edit counts.
class QueuePageEditingDb : public QueueWriteFixture {
protected:
    // A pack page of subject 500 printed twice, made for component 31.
    QString AddPrintedPage() {
        // These values come back in the rows checked below: queue 7, component 31 and 8x10 in
        // PackPages, 2 copies in PrinterPages as NULL|2|1, and 300 in the first column of
        // DigitalPages. A change here needs the same change there.
        QueuePageRecord page = PackPage("500");
        page.QueueId = "7";
        page.Layout = "8x10";
        page.Copies = 2;
        page.Digital.Kind = DigitalOutputByDpi;
        page.Digital.DPI = 300;
        return backend->Queues().AddQueuePageForComponent("31", page);
    }
    // A collage listing subjects 500 and 501 that shows subject 501 itself.
    QString AddCollage() {
        // Makes three rows in PackPageSubjects: the listed 500 and 501 at sequences 0 and 1, and
        // the own row, which has 1 in the first column and NULL as its sequence.
        QueuePageRecord page = Collage({"500", "501"});
        page.Object = ObjectRef(ObjectKindSubject, "501");
        return backend->Queues().AddQueuePage(page);
    }
};

// One edit and what it must leave: the named table has to hold exactly these rows for the page. A
// row is its column values joined with '|', with NULL spelled out.
struct EditCase {
    const char* name;
    std::function<QString()> addPage;
    // Takes the page id as an argument because the page is made only when the loop reaches the
    // case.
    std::function<void(CTheDocumentSQL&, const QString&)> edit;
    QStringList rows; // of the table below
    const char* table;
    // In the order they are raised; an empty list means the edit must announce nothing.
    QStringList events;
};

TEST_F(QueuePageEditingDb, EachChangeWritesItsRowsAndKeepsTheRecordInStep) {
    auto printed = [this] { return AddPrintedPage(); };
    auto collage = [this] { return AddCollage(); };
    // Has no PrinterPages row, so the cases using it can show that a change of copies doesn't
    // create one.
    auto unprinted = [this] { return backend->Queues().AddQueuePage(PackPage("500")); };
    const QStringList change{"QueueChangeEvent"};
    const QStringList status{"QueueStatusEvent"};
    // In a PrinterPages row the second column is the copies and the last the status: NULL|5|1 is
    // the printed page after its 2 copies became 5, still not done. A done page has -1 there.
    const EditCase cases[] = {
            {"copies of a printed page",
             printed,
             [](CTheDocumentSQL& b, const QString& p) { b.Queues().SetQueuePageCopies(p, 5); },
             {"NULL|5|1"},
             "PrinterPages",
             change},
            {"copies of a page that prints nothing are not recorded",
             unprinted,
             [](CTheDocumentSQL& b, const QString& p) { b.Queues().SetQueuePageCopies(p, 5); },
             {},
             "PrinterPages",
             change},
            {"the shown object: only the own row",
             collage,
             [](CTheDocumentSQL& b, const QString& p) {
                 // The own row goes from 501 to 500, while the listed entries stay at sequences 0
                 // and 1.
                 b.Queues().ChangeInQueueObject(p, {ObjectKindSubject, "500"});
             },
             {"NULL|0|500|NULL|NULL|NULL|NULL", "NULL|1|501|NULL|NULL|NULL|NULL", "1|NULL|500|NULL|NULL|NULL|NULL"},
             "PackPageSubjects",
             change},
            {"new content keeps the own row",
             collage,
             [](CTheDocumentSQL& b, const QString& p) {
                 // The middle key writes no row but uses up its position, so 501 is stored at
                 // sequence 0 and 500 at 2.
                 b.Queues().SetQueuePageContent(p, {ObjectKindSubject, {"501", "", "500"}});
             },
             {"NULL|0|501|NULL|NULL|NULL|NULL", "NULL|2|500|NULL|NULL|NULL|NULL", "1|NULL|501|NULL|NULL|NULL|NULL"},
             "PackPageSubjects",
             change},
            {"an empty list gets the marker and keeps the own row",
             collage,
             [](CTheDocumentSQL& b, const QString& p) {
                 // The marker is the row with 0 in the first column and no sequence. It lets a
                 // later load still tell which kind of list was emptied.
                 b.Queues().SetQueuePageContent(p, {ObjectKindSubject, {}});
             },
             {"0|NULL|NULL|NULL|NULL|NULL|NULL", "1|NULL|501|NULL|NULL|NULL|NULL"},
             "PackPageSubjects",
             change},
            {"clearing the content",
             collage,
             [](CTheDocumentSQL& b, const QString& p) { b.Queues().ClearQueuePageContent(p); },
             {"0|NULL|NULL|NULL|NULL|NULL|NULL", "1|NULL|501|NULL|NULL|NULL|NULL"},
             "PackPageSubjects",
             change},
            {"an entry after clearing takes the first place",
             collage,
             [](CTheDocumentSQL& b, const QString& p) {
                 // Leaves the marker row, which the next call has to replace: afterwards there is
                 // an entry at sequence 0 and no row starting with 0.
                 b.Queues().ClearQueuePageContent(p);
                 b.Queues().SetQueuePageExtraContent(p, {ObjectKindSubject, "500"});
             },
             {"NULL|0|500|NULL|NULL|NULL|NULL", "1|NULL|501|NULL|NULL|NULL|NULL"},
             "PackPageSubjects",
             {"QueueChangeEvent", "QueueChangeEvent"}},
            {"clearing a page without listed content does nothing",
             printed,
             [](CTheDocumentSQL& b, const QString& p) { b.Queues().ClearQueuePageContent(p); },
             {"1|NULL|500|NULL|NULL|NULL|NULL"},
             "PackPageSubjects",
             {}},
            {"holding",
             printed,
             [](CTheDocumentSQL& b, const QString& p) { b.Queues().SetQueuePageHeld(p, true); },
             {"7|31|8x10|NULL|1"},
             "PackPages",
             status},
            {"holding a held page again",
             printed,
             [](CTheDocumentSQL& b, const QString& p) {
                 // Only the first call changes anything, so the two calls together raise a single
                 // status event.
                 b.Queues().SetQueuePageHeld(p, true);
                 b.Queues().SetQueuePageHeld(p, true);
             },
             {"7|31|8x10|NULL|1"},
             "PackPages",
             status},
            {"done",
             printed,
             [](CTheDocumentSQL& b, const QString& p) { b.Queues().SetQueuePageStatus(p, true); },
             {"300|NULL|NULL|NULL|-1"},
             "DigitalPages",
             status},
            {"done, then not done",
             printed,
             [](CTheDocumentSQL& b, const QString& p) {
                 // Both calls change the status and are announced. Going back writes 1, not NULL.
                 b.Queues().SetQueuePageStatus(p, true);
                 b.Queues().SetQueuePageStatus(p, false);
             },
             {"NULL|2|1"},
             "PrinterPages",
             {"QueueStatusEvent", "QueueStatusEvent"}},
            {"layout, item, copies and object in one",
             printed,
             [](CTheDocumentSQL& b, const QString& p) {
                 // Starts from the loaded record, so the fields not set below keep their stored
                 // values when the whole record is handed back.
                 QueuePageRecord page = b.Queues().GetQueuePage(p);
                 page.Layout = "5x7";
                 page.Item = "3";
                 page.Copies = 4;
                 // The expected rows cover PackPages alone. Object and copies live in other tables
                 // and are compared by the cached-against-fresh check in the loop.
                 page.Object = ObjectRef(ObjectKindSubject, "501");
                 b.Queues().SetQueuePageLayout(p, page);
             },
             {"7|31|5x7|3|0"},
             "PackPages",
             {"QueueChangeEvent", "QueueChangeEvent"}},
            {"copies in a layout change of a page that prints nothing",
             unprinted,
             [](CTheDocumentSQL& b, const QString& p) {
                 // The 4 copies have no row to go to. A cached record that kept them would differ
                 // from a fresh load, which finds no PrinterPages row.
                 QueuePageRecord page = b.Queues().GetQueuePage(p);
                 page.Copies = 4;
                 page.Layout = "5x7";
                 b.Queues().SetQueuePageLayout(p, page);
             },
             {},
             "PrinterPages",
             {"QueueChangeEvent", "QueueChangeEvent"}},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pageId = c.addPage();
        // Without this load the comparison at the end could pass on a record read only after the
        // edit, and a change that forgot the cache would go unnoticed.
        const QueuePageRecord before = backend->Queues().GetQueuePage(pageId); // cached before the change
        // Together with the last check this demands that an edit puts a new record in the cache
        // instead of altering the shared one in place.
        const auto held = backend->Queues().GetSharedQueuePage(pageId);        // as a page holds it
        events.Clear();
        c.edit(*backend, pageId);
        EXPECT_EQ(TableRows(c.table, pageId), c.rows);
        EXPECT_EQ(events.Names(), c.events);
        ExpectCachedEqualsFresh(pageId);
        EXPECT_TRUE(*held == before); // the holder keeps the record it was given
    }
}

// One status call has to reach three tables. Setting it checks the printer row and resetting it
// the digital row; the component is checked both ways, -1 for done and 1 for not done.
TEST_F(QueuePageEditingDb, StatusReachesThePrintDigitalAndComponentRows) {
    const QString pageId = AddPrintedPage();
    backend->Queues().SetQueuePageStatus(pageId, true);
    EXPECT_EQ(TableRows("PrinterPages", pageId), QStringList{"NULL|2|-1"});
    EXPECT_EQ(Text("SELECT Status FROM OrderComponents WHERE OrderComponentID=31"), "-1");
    EXPECT_TRUE(backend->Queues().IsQueuePageDone(pageId));
    backend->Queues().SetQueuePageStatus(pageId, false);
    EXPECT_EQ(TableRows("DigitalPages", pageId), QStringList{"300|NULL|NULL|NULL|1"});
    EXPECT_EQ(Text("SELECT Status FROM OrderComponents WHERE OrderComponentID=31"), "1");
    EXPECT_FALSE(backend->Queues().IsQueuePageDone(pageId));
}

// First shows that the event follows the commit, then makes the component update fail and expects
// rows, cached record, event log and transaction depth as they were before the call.
TEST_F(QueuePageEditingDb, StatusIsOneTransactionAndAnnouncedAfterItsCommit) {
    const QString pageId = AddPrintedPage();
    QString statusSeen;
    // Reads through a fresh backend on a connection of its own, which would still see "not done"
    // if the event came before the commit.
    events.onEvent = [&](Event* event) {
        if (dynamic_cast<QueueStatusEvent*>(event))
            statusSeen = FreshBackend()->Queues().IsQueuePageDone(pageId) ? "done" : "not done";
    };
    backend->Queues().SetQueuePageStatus(pageId, true);
    EXPECT_EQ(statusSeen, "done"); // another connection sees the commit

    // The last of the three updates fails: the first two are rolled back.
    Exec("CREATE TRIGGER RefuseStatus BEFORE UPDATE ON OrderComponents FOR EACH ROW "
         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'");
    // Drops the event of the successful change above, so that the empty log below speaks for the
    // refused one.
    events.Clear();
    EXPECT_ANY_THROW(backend->Queues().SetQueuePageStatus(pageId, false));
    EXPECT_EQ(TableRows("PrinterPages", pageId), QStringList{"NULL|2|-1"});
    EXPECT_EQ(TableRows("DigitalPages", pageId), QStringList{"300|NULL|NULL|NULL|-1"});
    // The cached record must agree with the rolled back rows, so it may change only once the
    // updates have succeeded.
    EXPECT_TRUE(backend->Queues().IsQueuePageDone(pageId));
    EXPECT_TRUE(events.Names().isEmpty());
    // A transaction left open here would swallow the changes that follow on this connection.
    EXPECT_EQ(connection->TransactionDepth(), 0);
}

// Mixes a valid layout with a content kind that is refused. The layout is the third column of
// PackPages and must still be NULL, and the two listed rows and the own row must remain.
TEST_F(QueuePageEditingDb, AFailingContentChangeLeavesTheLayoutUnwritten) {
    const QString pageId = AddCollage();
    QueuePageRecord page = backend->Queues().GetQueuePage(pageId);
    // Copied before the edits to the local record, to compare with the cached one after the
    // failure.
    const QueuePageRecord before = page;
    page.Layout = "5x7";
    page.Content.kind = ObjectKindTicket;
    events.Clear();
    EXPECT_THROW(backend->Queues().SetQueuePageLayout(pageId, page), std::invalid_argument);
    EXPECT_EQ(TableRows("PackPages", pageId), QStringList{"NULL|NULL|NULL|NULL|0"});
    EXPECT_EQ(TableRows("PackPageSubjects", pageId).size(), 3);
    EXPECT_TRUE(backend->Queues().GetQueuePage(pageId) == before);
    EXPECT_TRUE(events.Names().isEmpty());
}

// Layout and content both change, which raises two events. Both must already find 5x7 through
// another connection, so neither may be raised between the two writes.
TEST_F(QueuePageEditingDb, ALayoutChangeIsAnnouncedAfterItsCommit) {
    const QString pageId = AddCollage();
    QueuePageRecord page = backend->Queues().GetQueuePage(pageId);
    page.Layout = "5x7";
    page.Content.keys = QStringList{"500"};
    QStringList seen;
    events.onEvent = [&](Event* event) {
        if (dynamic_cast<QueueChangeEvent*>(event))
            seen << FreshBackend()->Queues().GetQueuePage(pageId).Layout;
    };
    backend->Queues().SetQueuePageLayout(pageId, page);
    EXPECT_EQ(seen, QStringList({"5x7", "5x7"}));
    ExpectCachedEqualsFresh(pageId);
}

// The family is stored in its own table but takes sequence 2, after subjects 0 and 1, so positions
// are counted across the tables. The content read back has a single kind, that of the subjects,
// and its third key is the family's id.
TEST_F(QueuePageEditingDb, AnEntryOfAnotherKindJoinsTheListedContent) {
    const QString pageId = backend->Queues().AddQueuePage(Collage({"500", "501"}));
    backend->Queues().SetQueuePageExtraContent(pageId, {ObjectKindFamily, "500"});
    EXPECT_EQ(TableRows("PackPageFamilies", pageId), QStringList{"NULL|2|500|NULL|NULL|NULL|NULL"});
    const QueuePageContent content = backend->Queues().GetQueuePageObject(pageId);
    EXPECT_EQ(content.kind, ObjectKindSubject);
    EXPECT_EQ(content.keys, QStringList({"500", "501", "500"}));
}

// Tickets are refused by all three calls. The rows are compared once after the last of them, so a
// write by any one would show.
TEST_F(QueuePageEditingDb, BadKindsFailBeforeAnyWrite) {
    const QString pageId = AddCollage();
    const QStringList rows = PageRows(pageId);
    // Caught by hand because the message is checked too; ADD_FAILURE reports the case where
    // nothing is thrown.
    try {
        backend->Queues().ChangeInQueueObject(pageId, {ObjectKindTicket, "700"});
        ADD_FAILURE() << "changed";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "CTheDocumentSQL::ChangeInQueueObject object_id.type");
    }
    EXPECT_THROW(backend->Queues().SetQueuePageExtraContent(pageId, {ObjectKindTicket, "700"}), std::invalid_argument);
    EXPECT_THROW(backend->Queues().SetQueuePageContent(pageId, {ObjectKindTicket, {"700"}}), std::invalid_argument);
    EXPECT_EQ(PageRows(pageId), rows);
    ExpectCachedEqualsFresh(pageId);
}

// Adds rows to three side tables by hand, so that the removal has something to clear there as
// well.
TEST_F(QueuePageEditingDb, ARemovedPageLeavesNoRowsAndNoFinderListsIt) {
    const QString pageId = AddPrintedPage();
    const QByteArray id = pageId.toLatin1();
    connection->Execute("INSERT INTO PageOwners (PackPageID,SubjectID) VALUES (" + id + ",500)");
    connection->Execute("INSERT INTO PackPageText (PackPageID,Name,Value) VALUES (" + id + ",'a','b')");
    connection->Execute("INSERT INTO PackPageSheets (PackPageID,FormNoAcross) VALUES (" + id + ",2)");
    // The page must be listed and cached first; otherwise its absence after the removal would
    // prove nothing.
    ASSERT_TRUE(backend->Queues().FindQueuePages("7").contains(pageId));
    ASSERT_EQ(backend->Queues().GetQueuePage(pageId).PageId, pageId);
    QString removedQueue;
    events.Clear();
    // The queue id has to travel in the event, since the page's row can no longer be asked for it.
    events.onEvent = [&](Event* event) {
        if (auto* removed = dynamic_cast<QueueRemoveEvent*>(event))
            removedQueue = removed->queueId;
    };
    backend->Queues().RemoveQueuePage(pageId);
    EXPECT_EQ(PageRows(pageId), QStringList());
    EXPECT_EQ(events.Names(), QStringList{"QueueRemoveEvent"});
    EXPECT_EQ(removedQueue, "7");
    EXPECT_FALSE(backend->Queues().FindQueuePages("7").contains(pageId));
    EXPECT_FALSE(backend->Queues().FindObjectQueuePages({ObjectKindSubject, "500"}, ObjectRef()).contains(pageId));
    EXPECT_FALSE(backend->Queues().GetOrderQueuePages("O1").contains(pageId));
    // A cached record left behind would still carry its PageId; a removed page reads like one that
    // never existed.
    EXPECT_TRUE(backend->Queues().GetQueuePage(pageId).PageId.isEmpty());
}

} // namespace
