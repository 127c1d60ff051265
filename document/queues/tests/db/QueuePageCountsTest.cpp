// The counts of a queue's pages on the real server: the shape each page's
// rows give agrees with the record the page loader makes of them, the
// copies and state are the record's, and the pages are those the finders
// find.
#include "document/queues/tests/db/QueueFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class QueuePageCountsDb : public QueueFixture {
protected:
    void SetUp() override {
        QueueFixture::SetUp();
        Exec("INSERT INTO Images (ImageID,JobID,ImageKey,Type,Number,Path,Filename) VALUES "
             "(90,{J},'PIC90',-1,1,'/pictures','p90.png')");
        Exec("INSERT INTO GroupPages (GroupPageID,GroupPageKey,JobID,Description) VALUES (1,'G1',{J},'Class')");
    }

    // The page 60 of the rows, laid out on "Pack" without a plate layout.
    void MakePage(const char* rows) {
        Exec("DELETE FROM PackPages WHERE PackPageID=60");
        AddPage(60);
        Exec("UPDATE PackPages SET Layout='Pack' WHERE PackPageID=60");
        for (const QString& statement : QString(rows).split("; ", Qt::SkipEmptyParts))
            Exec(statement.toUtf8().constData());
        backend->Queues().ForgetQueuePages({"60"});
    }

    // The one page counted in the default queue, checked against its record.
    QueuePageCounts CountedPage() {
        const QueuePageCountsList counts = backend->Queues().GetQueuePageCounts(QString(), false);
        EXPECT_EQ(counts.size(), 1u);
        if (counts.size() != 1)
            return {};
        const QueuePageCounts& page = counts.front();
        const QueuePageRecord record = backend->Queues().GetQueuePage("60");
        EXPECT_EQ(page.PageId, "60");
        EXPECT_EQ(page.Copies, record.Copies);
        EXPECT_EQ(page.Held, record.IsHeld());
        EXPECT_EQ(page.Done, record.IsDone());
        switch (page.Shape) {
        case QueuePageShape::Pack:
            EXPECT_EQ(record.PageType, QueuePagePack);
            EXPECT_NE(record.Object.kind, ObjectKindNone);
            break;
        case QueuePageShape::Collage:
            EXPECT_EQ(record.PageType, QueuePageCollage);
            break;
        case QueuePageShape::Group:
            EXPECT_EQ(record.PageType, QueuePageGroup);
            EXPECT_EQ(page.DesignKey, (QStringList{record.GroupPageId, record.Version}));
            break;
        case QueuePageShape::Other:
            break;
        }
        if (page.Shape == QueuePageShape::Pack || page.Shape == QueuePageShape::Collage) {
            EXPECT_EQ(page.DesignKey, (QStringList{record.Layout, record.Item}));
        }
        return page;
    }
};

TEST_F(QueuePageCountsDb, TheShapeOfEachPageAgreesWithItsRecord) {
    struct Case {
        const char* rows;
        QueuePageShape shape;
    };
    const Case cases[] = {
            {"INSERT INTO PackPageSubjects (PackPageID,IsDefault,SubjectID) VALUES (60,1,500)", QueuePageShape::Pack},
            {"INSERT INTO PackPageImages (PackPageID,IsDefault,ImageID) VALUES (60,1,90)", QueuePageShape::Pack},
            {"INSERT INTO PackPageFamilies (PackPageID,IsDefault,FamilyID) VALUES (60,1,500); "
             "INSERT INTO PackPageFolders (PackPageID,IsDefault,FolderID) VALUES (60,1,300)",
             QueuePageShape::Pack},
            {"INSERT INTO PackPageSubjects (PackPageID,Sequence,SubjectID) VALUES (60,0,500),(60,1,501)",
             QueuePageShape::Collage},
            // A listed entry beside the own object's row.
            {"INSERT INTO PackPageSubjects (PackPageID,IsDefault,Sequence,SubjectID) VALUES (60,1,NULL,500),"
             "(60,NULL,0,501)",
             QueuePageShape::Collage},
            {"INSERT INTO PackPageGroups (PackPageID,GroupPageID,Version) VALUES (60,1,'v2')", QueuePageShape::Group},
            // A group page wins over a composite.
            {"INSERT INTO PackPageGroups (PackPageID,GroupPageID) VALUES (60,1); "
             "INSERT INTO PackPageComposites (PackPageID,CompositePageID) VALUES (60,NULL)",
             QueuePageShape::Group},
            // What the rows alone do not settle is left to the record: an
            // emptied list, an entry beyond the shown positions, an own image
            // row without an image, a listed entry on a sheet, listed images,
            // a group page delivered by size, a composite.
            {"INSERT INTO PackPageFamilies (PackPageID,IsDefault) VALUES (60,0)", QueuePageShape::Other},
            {"INSERT INTO PackPageSubjects (PackPageID,Sequence,SubjectID) VALUES (60,1000,501)",
             QueuePageShape::Other},
            {"INSERT INTO PackPageImages (PackPageID,IsDefault,ImageID) VALUES (60,1,NULL)", QueuePageShape::Other},
            {"INSERT INTO PackPageSubjects (PackPageID,Sequence,SubjectID) VALUES (60,0,500); "
             "INSERT INTO PackPageSheets (PackPageID) VALUES (60)",
             QueuePageShape::Other},
            {"INSERT INTO PackPageSubjects (PackPageID,IsDefault,SubjectID) VALUES (60,1,500); "
             "INSERT INTO PackPageImages (PackPageID,Sequence,ImageID) VALUES (60,0,90)",
             QueuePageShape::Other},
            {"INSERT INTO PackPageGroups (PackPageID,GroupPageID) VALUES (60,1); "
             "INSERT INTO DigitalPages (PackPageID,Size1,Size2) VALUES (60,800,600)",
             QueuePageShape::Other},
            {"INSERT INTO PackPageComposites (PackPageID,CompositePageID) VALUES (60,NULL)", QueuePageShape::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        MakePage(c.rows);
        EXPECT_EQ(CountedPage().Shape, c.shape);
    }
}

TEST_F(QueuePageCountsDb, CopiesAndStateAreTheRecords) {
    const char* const states[] = {
            "",
            "UPDATE PackPages SET IsHeld=1 WHERE PackPageID=60; "
            "INSERT INTO PrinterPages (PackPageID,CopiesRequired,Status) VALUES (60,3,-1)",
            // The printer's status decides even when it is not set.
            "INSERT INTO PrinterPages (PackPageID,CopiesRequired,Status) VALUES (60,2,NULL); "
            "INSERT INTO DigitalPages (PackPageID,DPI,Status) VALUES (60,300,-1)",
            "INSERT INTO DigitalPages (PackPageID,DPI,Status) VALUES (60,300,-1)",
    };
    for (const char* state : states) {
        SCOPED_TRACE(state);
        MakePage(("INSERT INTO PackPageSubjects (PackPageID,IsDefault,SubjectID) VALUES (60,1,500); " +
                  QByteArray(state))
                         .constData());
        CountedPage();
    }
}

TEST_F(QueuePageCountsDb, ThePagesAreThoseTheFindersFind) {
    Exec("INSERT INTO PackQueues (PackQueueID,JobID,Description) VALUES (5,{J},'Second')");
    AddPage(70);
    AddPage(71); // shows nothing
    AddPage(72, "5");
    AddPage(73, "5");
    Exec("INSERT INTO PackPageSubjects (PackPageID,IsDefault,SubjectID) VALUES (70,1,500),(72,1,500)");
    Exec("INSERT INTO PackPageGroups (PackPageID,GroupPageID) VALUES (73,1)");
    const auto idsOf = [](const QueuePageCountsList& counts) {
        QStringList pages;
        for (const QueuePageCounts& page : counts)
            pages << page.PageId;
        std::sort(pages.begin(), pages.end());
        return pages;
    };
    const auto sorted = [](QStringList pages) {
        std::sort(pages.begin(), pages.end());
        return pages;
    };
    QueueOps& queues = backend->Queues();
    EXPECT_EQ(idsOf(queues.GetQueuePageCounts(QString(), false)), sorted(queues.FindQueuePages(QString())));
    EXPECT_EQ(idsOf(queues.GetQueuePageCounts("5", false)), sorted(queues.FindQueuePages("5")));
    EXPECT_EQ(idsOf(queues.GetQueuePageCounts(QString(), true)), sorted(queues.GetAllQueuePages()));
    EXPECT_EQ(sorted(queues.GetAllQueuePages()), (QStringList{"70", "72", "73"}));
}

} // namespace
