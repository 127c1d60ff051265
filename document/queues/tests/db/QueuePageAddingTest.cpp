// Adding pages of each kind: the rows each writes, its event, and the
// errors that add nothing.
#include "document/queues/QueueEvents.h"
#include "document/queues/tests/db/QueueWriteFixture.h"

#include <functional>
#include <stdexcept>

namespace {

class QueuePageAddingDb : public QueueWriteFixture {
protected:
    // Counts the pages of the whole table, the fixture's own included, so compare it with a count
    // taken before the step and not with 0.
    int PageCount() { return Count("SELECT COUNT(*) FROM PackPages"); }
};

// One page to add and the rows it must leave. An expected row is the table name followed by its
// column values, separated by bars, with NULL for a null column. An empty component means the page
// is added without an order.
struct AddCase {
    const char* name;
    std::function<QueuePageRecord()> page;
    QString component; // the order component the page is made for
    QStringList rows;
};

// Takes the page by value and returns the changed copy, so that a case can be written as a single
// expression.
QueuePageRecord With(QueuePageRecord page, const std::function<void(QueuePageRecord&)>& change) {
    change(page);
    return page;
}

// Fills every field whatever the kind is, so that cases can pair a kind with values that do not
// belong to it. By DPI with DPI 0 must write no DigitalPages row, while the size 4 by 6 writes one
// even with the kind None.
DigitalOutput Digital(int kind, int dpi, int size1, int size2, const QString& email = QString()) {
    DigitalOutput digital;
    digital.Kind = kind;
    digital.DPI = dpi;
    digital.Size1 = size1;
    digital.Size2 = size2;
    digital.Email = email;
    return digital;
}

TEST_F(QueuePageAddingDb, WritesTheRowsOfEachPageKind) {
    using P = QueuePageRecord;
    // The first four values of a PackPages row are the queue, the order component, the layout and
    // the item. A table that is not listed must hold no row for the page, so each list also states
    // what is not written.
    const AddCase cases[] = {
            {"pack page with owner, layout and three copies",
             [] {
                 return With(PackPage("500"), [](P& p) {
                     p.QueueId = "7";
                     // Each kind of owner has its own PageOwners column and the others stay NULL:
                     // the customer is the first, the ticket the second, the subject the third and
                     // the folder the last.
                     p.Owner = ObjectRef(ObjectKindTicket, "700");
                     p.Pose = "P1";
                     p.View = "front";
                     p.BackgroundId = "80";
                     p.Layout = "8x10";
                     p.Item = "2";
                     // Copies become a PrinterPages row; the cases that leave them unset expect no
                     // such row.
                     p.Copies = 3;
                 });
             },
             "31",
             {"PackPages: 7|31|8x10|2|0", "PageOwners: NULL|700|NULL|NULL|NULL",
              "PackPageSubjects: 1|NULL|500|P1|front|NULL|80", "PrinterPages: NULL|3|1"}},
            {"pack page without an object id, no copies",
             [] { return PackPage(QString()); },
             QString(),
             {"PackPages: NULL|NULL|NULL|NULL|0", "PackPageSubjects: 1|NULL|NULL|NULL|NULL|NULL|NULL"}},
            {"pack page of a family, a folder owner and a customer owner",
             [] {
                 return With(PackPage(QString()), [](P& p) {
                     // The object's kind picks the table, so the same id 500 that is a subject
                     // elsewhere goes to PackPageFamilies here.
                     p.Object = ObjectRef(ObjectKindFamily, "500");
                     p.Owner = ObjectRef(ObjectKindFolder, "300");
                     p.ImageId = "12";
                 });
             },
             QString(),
             {"PackPages: NULL|NULL|NULL|NULL|0", "PageOwners: NULL|NULL|NULL|NULL|300",
              "PackPageFamilies: 1|NULL|500|NULL|NULL|12|NULL"}},
            {"pack page of an image (no pose)",
             [] {
                 return With(PackPage(QString()), [](P& p) {
                     p.Object = ObjectRef(ObjectKindImage, "77");
                     // Set to show that it is dropped: the expected PackPageImages row has the
                     // view but no pose.
                     p.Pose = "ignored";
                     p.View = "v";
                     p.Owner = ObjectRef(ObjectKindCustomer, "900");
                 });
             },
             QString(),
             {"PackPages: NULL|NULL|NULL|NULL|0", "PageOwners: 900|NULL|NULL|NULL|NULL",
              "PackPageImages: 1|NULL|77|v|NULL"}},
            {"collage with an empty list: the marker row",
             [] { return Collage({}); },
             QString(),
             {"PackPages: NULL|NULL|NULL|NULL|0", "PackPageSubjects: 0|NULL|NULL|NULL|NULL|NULL|NULL"}},
            {"collage with a gap and an own family row",
             [] {
                 // The second value of a listed row is its position in the list. The empty entry
                 // at position 1 writes no row, yet 501 keeps position 2, so the gap can be
                 // restored on loading.
                 return With(Collage({"500", "", "501"}), [](P& p) {
                     // The collage's own object is written beside the list, in the table of its
                     // kind, marked with 1 in the first column and without a position.
                     p.Object = ObjectRef(ObjectKindFamily, "500");
                     p.Pose = "group";
                 });
             },
             QString(),
             {"PackPages: NULL|NULL|NULL|NULL|0", "PackPageSubjects: NULL|0|500|NULL|NULL|NULL|NULL",
              "PackPageSubjects: NULL|2|501|NULL|NULL|NULL|NULL", "PackPageFamilies: 1|NULL|500|group|NULL|NULL|NULL"}},
            {"digital output by DPI",
             [] { return With(PackPage("500"), [](P& p) { p.Digital = Digital(DigitalOutputByDpi, 300, 0, 0); }); },
             QString(),
             {"PackPages: NULL|NULL|NULL|NULL|0", "PackPageSubjects: 1|NULL|500|NULL|NULL|NULL|NULL",
              "DigitalPages: 300|NULL|NULL|NULL|1"}},
            {"DPI kind without DPI: no digital row",
             [] { return With(PackPage("500"), [](P& p) { p.Digital = Digital(DigitalOutputByDpi, 0, 0, 0); }); },
             QString(),
             {"PackPages: NULL|NULL|NULL|NULL|0", "PackPageSubjects: 1|NULL|500|NULL|NULL|NULL|NULL"}},
            {"digital output by size, any kind",
             [] { return With(PackPage("500"), [](P& p) { p.Digital = Digital(DigitalOutputNone, 0, 4, 6); }); },
             QString(),
             {"PackPages: NULL|NULL|NULL|NULL|0", "PackPageSubjects: 1|NULL|500|NULL|NULL|NULL|NULL",
              "DigitalPages: NULL|4|6|NULL|1"}},
            {"image page: the image's own size, no layout, image or prints",
             [] {
                 return With(PackPage("500"), [](P& p) {
                     p.PageType = QueuePageImage;
                     // The image, layout, item and copies are set only to show that an image page
                     // drops them: the expected rows have NULL in their place and no PrinterPages
                     // row. The background 80 is kept.
                     p.ImageId = "12";
                     p.BackgroundId = "80";
                     p.Layout = "8x10";
                     p.Item = "1";
                     p.Copies = 2;
                     // The sizes of -1 are stored as they are, whereas the DPI 0 becomes NULL.
                     p.Digital = Digital(DigitalOutputBySize, 0, -1, -1, "pat@example.com");
                 });
             },
             "33",
             {"PackPages: NULL|33|NULL|NULL|0", "PackPageSubjects: 1|NULL|500|NULL|NULL|NULL|80",
              "DigitalPages: NULL|-1|-1|pat@example.com|1"}},
            {"composite page featuring a subject",
             [] {
                 P p;
                 p.PageType = QueuePageComposite;
                 p.CompositePageId = "55";
                 p.Version = "v1";
                 p.Specialize = "class";
                 // The featured subject goes into the last column of the PackPageComposites row,
                 // not into a PackPageSubjects row.
                 p.Featured = ObjectRef(ObjectKindSubject, "501");
                 p.Layout = "dropped";
                 // Unlike an image page, a composite page keeps its copies and gets a PrinterPages
                 // row, although its layout is dropped too.
                 p.Copies = 1;
                 return p;
             },
             QString(),
             {"PackPages: NULL|NULL|NULL|NULL|0", "PackPageComposites: 55|v1|class|501", "PrinterPages: NULL|1|1"}},
            {"group page without a featured subject",
             [] {
                 P p;
                 p.PageType = QueuePageGroup;
                 p.GroupPageId = "66";
                 // The owner is written to PageOwners only; with nothing featured, the last column
                 // of the group row stays NULL.
                 p.Owner = ObjectRef(ObjectKindSubject, "500");
                 return p;
             },
             QString(),
             {"PackPages: NULL|NULL|NULL|NULL|0", "PageOwners: NULL|NULL|500|NULL|NULL",
              "PackPageGroups: 66|NULL|NULL|NULL"}},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The names add up over the cases; without this the second case would already see two
        // events.
        events.Clear();
        const QueuePageRecord page = c.page();
        QString pageId;
        QString announcedQueue, announcedPage;
        // Installed anew in each pass, because it writes to variables that belong to the pass.
        events.onEvent = [&](Event* event) {
            if (auto* added = dynamic_cast<QueueAddEvent*>(event)) {
                announcedQueue = added->queueId;
                announcedPage = added->pageId;
            }
        };
        // The component is not part of the record, so a page made from an order goes through its
        // own method; both ways must write the same kinds of rows.
        if (c.component.isEmpty())
            pageId = backend->Queues().AddQueuePage(page);
        else
            pageId = backend->Queues().AddQueuePageForComponent(c.component, page);
        // An empty id means that nothing was added, and the checks below would then have no page
        // to look at.
        ASSERT_FALSE(pageId.isEmpty());
        EXPECT_EQ(PageRows(pageId), c.rows);
        // Exactly one event for each page, however many rows it wrote.
        EXPECT_EQ(events.Names(), QStringList{"QueueAddEvent"});
        EXPECT_EQ(announcedQueue, page.QueueId);
        EXPECT_EQ(announcedPage, pageId);
    }
}

TEST_F(QueuePageAddingDb, RefusesBadKindsWithoutLeavingRows) {
    // The error is the complete text of the exception, and the empty one for the collage is
    // compared just as strictly.
    const struct {
        const char* name;
        QueuePageRecord page;
        const char* error;
    } cases[] = {
            {"owner of an image",
             With(PackPage("500"),
                  [](QueuePageRecord& p) {
                      p.Owner = {ObjectKindImage, "1"};
                  }),
             "CTheDocumentSQL::InsertQueuePage owner_id.type"},
            {"pack page of a ticket",
             With(PackPage(QString()),
                  [](QueuePageRecord& p) {
                      p.Object = {5, "700"};
                  }),
             "CTheDocumentSQL::AddToQueuePack object_id.type"},
            {"collage of tickets", With(Collage({"700"}), [](QueuePageRecord& p) { p.Content.kind = 5; }), ""},
            {"composite featuring a family",
             With(QueuePageRecord(),
                  [](QueuePageRecord& p) {
                      p.PageType = QueuePageComposite;
                      p.Featured = {ObjectKindFamily, "500"};
                  }),
             "CTheDocumentSQL::AddToQueueComposite featured_id"},
            {"group featuring a family",
             With(QueuePageRecord(),
                  [](QueuePageRecord& p) {
                      p.PageType = QueuePageGroup;
                      p.Featured = {ObjectKindFamily, "500"};
                  }),
             "CTheDocumentSQL::AddToQueueGroup featured_id"},
    };
    const int pages = PageCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.Clear();
        // EXPECT_THROW alone would not compare the text. An exception of another type is not
        // caught here and fails the test.
        try {
            backend->Queues().AddQueuePage(c.page);
            ADD_FAILURE() << "added";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        // Whether the kind is refused before the page row or after it, no page may remain.
        EXPECT_EQ(PageCount(), pages);
        // Covers the whole table, which works only because the fixture and the cases leave no
        // owner rows behind.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM PageOwners"), 0);
        EXPECT_TRUE(events.Names().isEmpty());
    }
}

TEST_F(QueuePageAddingDb, AFeaturedFamilyIsRefusedBeforeAnyStatement) {
    QueuePageRecord page;
    page.PageType = QueuePageGroup;
    page.Featured = ObjectRef(ObjectKindFamily, "500");
    // Stricter than counting rows: a statement that was run and then undone would leave the rows
    // equal but raise this count.
    const int executions = Executions();
    EXPECT_THROW(backend->Queues().AddQueuePage(page), std::invalid_argument);
    EXPECT_EQ(Executions(), executions);
}

TEST_F(QueuePageAddingDb, AnUnknownPageTypeAddsNothing) {
    QueuePageRecord page = PackPage("500");
    // A page type that the adding does not handle is answered with an empty id, not with an
    // exception as for a bad object kind.
    page.PageType = 3;
    const int pages = PageCount();
    EXPECT_TRUE(backend->Queues().AddQueuePage(page).isEmpty());
    EXPECT_EQ(PageCount(), pages);
    EXPECT_TRUE(events.Names().isEmpty());
}

TEST_F(QueuePageAddingDb, ANewPageLoadsAsWritten) {
    // The gap has no row of its own, so the loader must rebuild three entries from the rows at
    // positions 0 and 2 for Content to compare equal.
    QueuePageRecord page = Collage({"500", "", "501"});
    page.QueueId = "7";
    page.Layout = "collage";
    page.Copies = 2;
    // The owner 500 is also the first listed subject, so the two must be kept apart when the page
    // is loaded.
    page.Owner = ObjectRef(ObjectKindSubject, "500");
    const QString pageId = backend->Queues().AddQueuePage(page);
    const QueuePageRecord loaded = backend->Queues().GetQueuePage(pageId);
    EXPECT_EQ(loaded.PageId, pageId);
    EXPECT_EQ(loaded.QueueId, "7");
    EXPECT_EQ(loaded.PageType, QueuePageCollage);
    EXPECT_EQ(loaded.Content, page.Content);
    EXPECT_EQ(loaded.Layout, "collage");
    EXPECT_EQ(loaded.Copies, 2);
    EXPECT_EQ(loaded.Owner, page.Owner);
}

} // namespace
