// Loading queue page records on the real server: content lists, page
// types, order context, texts, state, announcements, and many pages at a
// time giving the same records as one page at a time.
#include "document/queues/QueueEvents.h"
#include "document/queues/tests/db/QueueFixture.h"

#include <gtest/gtest.h>

namespace {

// Inserts rows directly with SQL and checks the records the queue store builds from them. A loaded
// record stays cached, so a test that rewrites the rows of one page calls ForgetQueuePages before
// reading again. Later tests count executed statements to show that repeated reads cost nothing
// and that pages found together are loaded together. The last one changes an order through the
// order store and expects the cached pages to follow.
class QueuePageLoaderDb : public QueueFixture {};

// Builds expected dates in the form Date.value has, with midnight as the default time.
DATE OleDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    DATE date = 0;
    OleDateFromParts(year, month, day, hour, minute, second, &date);
    return date;
}

// Puts different list rows under page 60 and reads the list back. A key's place in the list is its
// stored sequence, so a gap in the sequences stays a gap in the keys.
TEST_F(QueuePageLoaderDb, ListedContentKeepsItsPositions) {
    struct Case {
        // One or more statements, separated by a semicolon and a blank.
        const char* rows;
        int kind;
        QStringList keys;
    };
    const Case cases[] = {
            // Sequences 0, 1 and 3: the third position stays empty; 1000 and
            // beyond add nothing.
            {"INSERT INTO PackPageSubjects (PackPageID,Sequence,SubjectID) VALUES (60,0,500),(60,1,501),(60,3,500),"
             "(60,1000,501)",
             ObjectKindSubject,
             {"500", "501", "", "500"}},
            // Folder rows stored out of order come back in sequence.
            {"INSERT INTO PackPageFolders (PackPageID,Sequence,FolderID) VALUES (60,2,302),(60,0,300),(60,1,301)",
             ObjectKindFolder,
             {"300", "301", "302"}},
            // A family appended to two subjects, beside the own object row
            // that multiplies the rows.
            {"INSERT INTO PackPageSubjects (PackPageID,IsDefault,Sequence,SubjectID) VALUES (60,1,NULL,500),"
             "(60,NULL,0,500),(60,NULL,1,501); INSERT INTO PackPageFamilies (PackPageID,Sequence,FamilyID) VALUES "
             "(60,2,500)",
             ObjectKindSubject,
             {"500", "501", "500"}},
            // An emptied list keeps its kind.
            {"INSERT INTO PackPageFamilies (PackPageID,IsDefault) VALUES (60,0)", ObjectKindFamily, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // The cases share page 60. It is deleted and added again so that a case starts without the
        // list rows of the one before.
        Exec("DELETE FROM PackPages WHERE PackPageID=60");
        AddPage(60);
        // Splits at the semicolon and blank, so that pair must not occur inside a value.
        for (const QString& statement : QString(c.rows).split("; "))
            Exec(statement.toUtf8().constData());
        // The record of the previous case is still cached and would be returned again.
        backend->Queues().ForgetQueuePages({"60"});
        const QueuePageRecord page = backend->Queues().GetQueuePage("60");
        // Listed content makes the page a collage whichever kind it has, even when only the marker
        // of an emptied list is left.
        EXPECT_EQ(page.PageType, QueuePageCollage);
        EXPECT_EQ(page.Content.kind, c.kind);
        EXPECT_EQ(page.Content.keys, c.keys);
    }
}

// Four pages with different rows: 61 has an own family, 62 a group row, 63 a composite row and 64
// an own image row without an image. The type comes from which of these rows exist, not from a
// stored type.
TEST_F(QueuePageLoaderDb, PageTypesAndOwnObjects) {
    AddPage(61);
    Exec("INSERT INTO PackPageFamilies (PackPageID,IsDefault,FamilyID,Pose,View,ImageID,BackgroundID) VALUES "
         "(61,1,500,'2','front',NULL,80)");
    Exec("INSERT INTO PageOwners (PackPageID,TicketID) VALUES (61,700)");
    AddPage(62);
    // The group page id is NULL, and the page is expected to load as QueuePageImage.
    Exec("INSERT INTO PackPageGroups (PackPageID,GroupPageID,Version,Specialize,SubjectID) VALUES "
         "(62,NULL,'v2','spec',500)");
    Exec("INSERT INTO DigitalPages (PackPageID,Size1,Size2,Email) VALUES (62,800,600,'a@b.c')");
    AddPage(63);
    Exec("INSERT INTO PackPageComposites (PackPageID,CompositePageID,Version) VALUES (63,NULL,'v1')");
    Exec("INSERT INTO DigitalPages (PackPageID,DPI) VALUES (63,300)");
    AddPage(64);
    Exec("INSERT INTO PackPageImages (PackPageID,IsDefault,ImageID) VALUES (64,1,NULL)");

    const QueuePageRecord family = backend->Queues().GetQueuePage("61");
    EXPECT_EQ(family.PageType, QueuePagePack);
    EXPECT_EQ(family.Object, ObjectRef(ObjectKindFamily, "500"));
    // The owner comes from PageOwners and is independent of the object shown: family 500 on the
    // page, ticket 700 as owner.
    EXPECT_EQ(family.Owner, ObjectRef(ObjectKindTicket, "700"));
    EXPECT_EQ(family.Pose, "2");
    EXPECT_EQ(family.View, "front");
    EXPECT_EQ(family.BackgroundId, "80");
    EXPECT_EQ(family.PageIdNumber, 61);

    const QueuePageRecord group = backend->Queues().GetQueuePage("62");
    EXPECT_EQ(group.PageType, QueuePageImage);
    // The filled columns decide the kind of output: 800 and 600 without a DPI give output by size,
    // while page 63 with only a DPI of 300 gives output by DPI.
    EXPECT_EQ(group.Digital, (DigitalOutput{DigitalOutputBySize, 0, 800, 600, "a@b.c"}));
    EXPECT_EQ(group.Featured, ObjectRef(ObjectKindSubject, "500"));
    // The subject in the group row serves as both the featured and the shown object.
    EXPECT_EQ(group.Object, group.Featured);
    EXPECT_EQ(group.Version, "v2");
    EXPECT_EQ(group.Specialize, "spec");

    const QueuePageRecord composite = backend->Queues().GetQueuePage("63");
    EXPECT_EQ(composite.PageType, QueuePageComposite);
    // The composite row names no subject, yet the featured object still has the subject kind.
    EXPECT_EQ(composite.Featured, ObjectRef(ObjectKindSubject, ""));
    EXPECT_EQ(composite.Digital, (DigitalOutput{DigitalOutputByDpi, 300, 0, 0, ""}));

    // An own image row without an image is no collage.
    EXPECT_EQ(backend->Queues().GetQueuePage("64").PageType, QueuePagePack);
}

// The cases set one more column to NULL from step to step, so the next in rank becomes the owner.
// With NULL,NULL,501,300 the family 501 wins over folder 300.
TEST_F(QueuePageLoaderDb, TheOwnerIsTheFirstOfTicketSubjectFamilyAndFolder) {
    struct Case {
        const char* ids; // TicketID, SubjectID, FamilyID, FolderID
        ObjectRef owner;
    };
    const Case cases[] = {
            {"700,500,501,300", ObjectRef(ObjectKindTicket, "700")},
            {"NULL,500,501,300", ObjectRef(ObjectKindSubject, "500")},
            {"NULL,NULL,501,300", ObjectRef(ObjectKindFamily, "501")},
            {"NULL,NULL,NULL,300", ObjectRef(ObjectKindFolder, "300")},
            {"NULL,NULL,NULL,NULL", ObjectRef()},
    };
    AddPage(65);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids);
        // Page 65 itself stays; only its owner row is replaced between the cases.
        Exec("DELETE FROM PageOwners");
        Exec((QByteArray("INSERT INTO PageOwners (PackPageID,CustomerID,TicketID,SubjectID,FamilyID,FolderID) "
                         "VALUES (65,900,") +
              c.ids + ")")
                     .constData());
        backend->Queues().ForgetQueuePages({"65"});
        const QueuePageRecord page = backend->Queues().GetQueuePage("65");
        EXPECT_EQ(page.Owner, c.owner);
        // The customer is read beside the owner and doesn't depend on it: it is 900 even in the
        // last case, which has no owner.
        EXPECT_EQ(page.CustomerId, "900");
    }
}

TEST_F(QueuePageLoaderDb, OrderContextAndDates) {
    // Gives order 3 an item and a component, so that page 67 belongs to an order without a date.
    Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey) VALUES (15,3,'I5')");
    Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID) VALUES (34,15,20)");
    AddPage(67, "NULL", "34");
    // Page 41 gets the same creation time as 67. Its order has a date, so the checks below can
    // tell which of the two is taken.
    Exec("UPDATE PackPages SET Created='2026-01-02 03:04:05' WHERE PackPageID IN (41,67)");
    AddPage(65);
    Exec("UPDATE PackPages SET Created='2026-02-03 04:05:06' WHERE PackPageID=65");
    // Names a customer but no ticket, subject, family or folder, so the page has a customer and no
    // owner.
    Exec("INSERT INTO PageOwners (PackPageID,CustomerID) VALUES (65,900)");

    // Page 41 reaches its order through its component; order, item, package and product fields are
    // all filled from there.
    const QueuePageRecord preOrdered = backend->Queues().GetQueuePage("41");
    EXPECT_EQ(preOrdered.OrderKind, QueueOrderPreOrder);
    EXPECT_EQ(preOrdered.PreOrderSetId, "60");
    EXPECT_EQ(preOrdered.OrderKey, "O1");
    EXPECT_EQ(preOrdered.OrderItemKey, "I1");
    EXPECT_EQ(preOrdered.OrderCustomerId, "900");
    EXPECT_EQ(preOrdered.CustomerId, "900");
    EXPECT_EQ(preOrdered.PackageCode, "PK");
    EXPECT_EQ(preOrdered.PackageName, "Package");
    EXPECT_EQ(preOrdered.ProductCode, "TPL");
    EXPECT_EQ(preOrdered.ProductDescription, "Template");
    // The order's date, not when the page was made.
    EXPECT_EQ(preOrdered.Date.value, OleDate(2026, 5, 4));
    EXPECT_EQ(preOrdered.Texts, (OrderItemTexts{{"Note", "first"}, {"Empty", ""}}));

    // An order without a date: the page's own.
    EXPECT_EQ(backend->Queues().GetQueuePage("67").Date.value, OleDate(2026, 1, 2, 3, 4, 5));
    EXPECT_EQ(backend->Queues().GetQueuePage("67").OrderKind, QueueOrderOther);
    EXPECT_EQ(backend->Queues().GetQueuePage("67").OrderKey, "O3");

    // Owned by a customer only.
    const QueuePageRecord owned = backend->Queues().GetQueuePage("65");
    EXPECT_EQ(owned.Owner, ObjectRef());
    EXPECT_EQ(owned.CustomerId, "900");
    EXPECT_EQ(owned.Date.value, OleDate(2026, 2, 3, 4, 5, 6));
    EXPECT_EQ(owned.Date.isNull, 0);
}

// Page 41 gets texts of its own beside those of its order item. The page's 'note' replaces the
// item's 'Note', so names match without regard to case, while the item's 'Empty' is still added.
TEST_F(QueuePageLoaderDb, TextsRoundTripWholeAndThePageTextWins) {
    // Far above the 1024 bytes set below for GROUP_CONCAT, so a text cut at the session's limit
    // would come back shorter.
    const QString longText(5000, QChar('x'));
    Exec("INSERT INTO PackPageText (PackPageID,Name,Value) VALUES (41,'note','page'),"
         "(41,'a|b:c&colon;','x:y|z&colon;&upright;&amp;'),(41,'Long',REPEAT('x',5000)),(41,'NoValue',NULL)");
    // Whatever the session's limit for grouped texts.
    Exec("SET SESSION group_concat_max_len=1024");
    // The second text has separators and things that look like escapes in both name and value;
    // they must come back unchanged, neither split nor decoded. A NULL value keeps its name in the
    // result.
    const QueuePageRecord page = backend->Queues().GetQueuePage("41");
    EXPECT_EQ(page.Texts, (OrderItemTexts{{"note", "page"},
                                          {"a|b:c&colon;", "x:y|z&colon;&upright;&amp;"},
                                          {"Long", longText},
                                          {"NoValue", ""},
                                          {"Empty", ""}}));
}

// Held comes from PackPages. Done comes from the printer row if there is one, else from the
// digital row: a digital -1 counts alone, but not beside a printer row whose status is NULL.
TEST_F(QueuePageLoaderDb, StateFlags) {
    struct Case {
        const char* rows;
        int flags;
    };
    const Case cases[] = {
            {"", 0},
            {"UPDATE PackPages SET IsHeld=1 WHERE PackPageID=66", QueuePageHeld},
            {"INSERT INTO PrinterPages (PackPageID,CopiesRequired,Status) VALUES (66,3,-1)", QueuePageDone},
            // The printer's status decides even when it is not set.
            {"INSERT INTO PrinterPages (PackPageID,CopiesRequired,Status) VALUES (66,3,NULL); "
             "INSERT INTO DigitalPages (PackPageID,DPI,Status) VALUES (66,300,-1)",
             0},
            {"INSERT INTO DigitalPages (PackPageID,DPI,Status) VALUES (66,300,-1)", QueuePageDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // Takes the held flag and the output rows of the previous case away with the page.
        Exec("DELETE FROM PackPages WHERE PackPageID=66");
        AddPage(66);
        Exec("INSERT INTO PackPageSubjects (PackPageID,IsDefault,SubjectID) VALUES (66,1,500)");
        // Skips empty parts because the first case has no statement to run.
        for (const QString& statement : QString(c.rows).split("; ", Qt::SkipEmptyParts))
            Exec(statement.toUtf8().constData());
        backend->Queues().ForgetQueuePages({"66"});
        EXPECT_EQ(backend->Queues().GetQueuePage("66").Flags, c.flags);
        // The two queries must agree with the flags of the record in every case.
        EXPECT_EQ(backend->Queues().IsQueuePageHeld("66"), (c.flags & QueuePageHeld) != 0);
        EXPECT_EQ(backend->Queues().IsQueuePageDone("66"), (c.flags & QueuePageDone) != 0);
    }
}

// Loads two pages whose products share a printer and a printer family, and whose orders have the
// same delivery code in different case. The code, the printer and the family are announced once,
// not per page.
TEST_F(QueuePageLoaderDb, DeliveryCodesAndPrintersAreAnnouncedOncePerJob) {
    Exec("INSERT INTO Printers (PrinterID,Name) VALUES (5,'Lab')");
    Exec("INSERT INTO PrinterFamilies (PrinterFamilyID,Name) VALUES (6,'Dye')");
    // Has no WHERE, so the products of both pages get the printer and the family.
    Exec("UPDATE Products SET ToPrinterID=5,ToPrinterFamilyID=6");
    Exec("UPDATE Orders SET DeliveryOptionCode='EXP' WHERE OrderID=1");
    // Differs from order 1 only in case, and must not be announced as a second code.
    Exec("UPDATE Orders SET DeliveryOptionCode='exp' WHERE OrderID=2");
    QStringList announced;
    events.onEvent = [&announced](Event* event) {
        if (auto code = dynamic_cast<OrderDeliveryCodeEvent*>(event))
            announced << "code " + code->code;
        if (auto printer = dynamic_cast<ProductPrinterEvent*>(event))
            announced << "printer " + printer->printerId + " " + printer->name;
        if (auto family = dynamic_cast<ProductPrinterFamilyEvent*>(event))
            announced << "family " + family->printerFamilyId + " " + family->name;
    };
    EXPECT_EQ(backend->Queues().GetQueuePage("41").PrinterId, "5");
    EXPECT_EQ(backend->Queues().GetQueuePage("42").PrinterFamilyId, "6");
    EXPECT_EQ(announced, QStringList({"code EXP", "printer 5 Lab", "family 6 Dye"}));

    // After the reset each is announced again.
    backend->ResetStores();
    // Page 42 alone raises all three again, bringing the count from 3 to 6. The reset has to
    // forget what was announced as well as the records.
    backend->Queues().GetQueuePage("42");
    EXPECT_EQ(announced.size(), 6);
}

// Compares the statement count before and after a repeated read. The done query is answered from
// the same cached record.
TEST_F(QueuePageLoaderDb, APageIsReadOnceAndAMissingPageIsADefaultRecord) {
    backend->Queues().GetQueuePage("41");
    const int executions = Executions();
    backend->Queues().GetQueuePage("41");
    backend->Queues().IsQueuePageDone("41");
    EXPECT_EQ(Executions(), executions);

    const QueuePageRecord missing = backend->Queues().GetQueuePage("999");
    EXPECT_EQ(missing, QueuePageRecord());
    // The first read of 999 has run by now. That the page is missing must be remembered too, or
    // each further request would ask the server again.
    const int afterMissing = Executions();
    backend->Queues().GetQueuePage("999");
    EXPECT_EQ(Executions(), afterMissing);
}

// Finding pages first lets the following single reads share their statements. The records must
// equal those of a fresh backend that hasn't searched and reads the pages by id.
TEST_F(QueuePageLoaderDb, FoundPagesLoadTogetherAsEachAlone) {
    const auto addPage = [this](int page) {
        // Odd pages have no queue and multiples of 3 no component, so the loaded group mixes pages
        // with and without an order.
        AddPage(page, page % 2 ? "NULL" : "7", page % 3 ? "31" : "NULL");
        const QByteArray id = QByteArray::number(page);
        Exec(("INSERT INTO PackPageSubjects (PackPageID,Sequence,SubjectID) VALUES (" + id + ",0,500),(" + id +
              ",2,501)")
                     .constData());
        // The text is the page's own id, so rows handed to the wrong record would show.
        Exec(("INSERT INTO PackPageText (PackPageID,Name,Value) VALUES (" + id + ",'n','" + id + "')").constData());
    };
    for (int page = 70; page < 80; ++page)
        addPage(page);
    Exec("INSERT INTO DigitalPages (PackPageID,Size1,Size2) VALUES (71,10,20)");
    // Found pages whose ids lie close together, then with one far from them.
    for (const int farPage : {0, 90001}) {
        SCOPED_TRACE(farPage);
        if (farPage)
            addPage(farPage);
        // Lists the pages without a queue: 71, 73, 75, 77 and 79, and 90001 in the second round.
        const IdList pages = backend->Queues().FindQueuePages(QString());
        ASSERT_EQ(pages.size(), farPage ? 6 : 5); // the odd pages: 41 and 43 show nothing
        // In the second round the first five are still cached, and the count of statements would
        // not cover them.
        backend->Queues().ForgetQueuePages(pages);
        const int before = Executions();
        QList<QueuePageRecord> together;
        for (const QString& page : pages)
            together << backend->Queues().GetQueuePage(page);
        // The number is the same for 5 and 6 pages, so neither another page nor a distant id may
        // add a statement.
        EXPECT_EQ(Executions() - before, 3); // pages, their orders, their other rows

        auto fresh = FreshBackend();
        for (int i = 0; i < pages.size(); ++i)
            EXPECT_EQ(together.at(i), fresh->Queues().GetQueuePage(pages.at(i))) << pages.at(i).toStdString();
    }
}

TEST_F(QueuePageLoaderDb, TheOrderStoreDropsThePagesOfAnItemItChangesAndAnOrderItRemoves) {
    // Puts the record in the cache with the old text; without this the next read would be right
    // even if nothing were dropped.
    EXPECT_EQ(backend->Queues().GetQueuePage("41").Texts.at("Note"), "first");
    backend->Orders().SetOrderItemText("O1", "I1", "Note", "second");
    EXPECT_EQ(backend->Queues().GetQueuePage("41").Texts.at("Note"), "second");

    // Page 43 is cached before its order goes. The read after the removal must give a default
    // record, not the cached one.
    EXPECT_EQ(backend->Queues().GetQueuePage("43").OrderKey, "O1");
    backend->Orders().RemoveOrder("O1");
    EXPECT_EQ(backend->Queues().GetQueuePage("43"), QueuePageRecord());
}

} // namespace
