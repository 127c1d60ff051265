/*
 * Turns what the queue tables hold for one page into text lines a test can compare, and checks the
 * back-end's page record against one read through a second back-end. One constant table drives the
 * dump: TableRows finds a table's columns and sort order there to build its SELECT, and PageRows
 * walks the same entries and calls TableRows for each, so an added entry reaches both. The two
 * record builders at the end touch no database.
 */
#include "document/queues/tests/db/QueueWriteFixture.h"

#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"

namespace {

// The strings are pasted into the SELECT as they stand. The order of columns is also the order of
// the values in a dumped row, so changing it changes the text that tests compare.
struct DumpedTable {
    const char* table;
    const char* columns;
    const char* order;
};

// What each queue table holds of a page, in the order PageRows lists them.
constexpr DumpedTable kPageTables[] = {
        {"PackPages", "QueueID,OrderComponentID,Layout,Item,IsHeld", "PackPageID"},
        {"PageOwners", "CustomerID,TicketID,SubjectID,FamilyID,FolderID", "PackPageID"},
        {"PackPageSubjects", "IsDefault,Sequence,SubjectID,Pose,View,ImageID,BackgroundID", "IsDefault,Sequence"},
        {"PackPageFamilies", "IsDefault,Sequence,FamilyID,Pose,View,ImageID,BackgroundID", "IsDefault,Sequence"},
        {"PackPageFolders", "IsDefault,Sequence,FolderID,Pose,View,ImageID,BackgroundID", "IsDefault,Sequence"},
        {"PackPageImages", "IsDefault,Sequence,ImageID,View,BackgroundID", "IsDefault,Sequence"},
        {"PackPageComposites", "CompositePageID,Version,Specialize,SubjectID", "PackPageID"},
        {"PackPageGroups", "GroupPageID,Version,Specialize,SubjectID", "PackPageID"},
        {"PackPageSheets", "FormNoAcross", "PackPageID"},
        {"PackPageText", "Name,Value", "Name"},
        {"PrinterPages", "PageNumber,CopiesRequired,Status", "PackPageID"},
        {"DigitalPages", "DPI,Size1,Size2,Email,Status", "PackPageID"},
};

} // namespace

QStringList QueueWriteFixture::TableRows(const char* table, const QString& pageId) {
    for (const DumpedTable& dumped : kPageTables) {
        if (qstrcmp(dumped.table, table) != 0)
            continue;
        // For "PackPageText" and page "12" this asks SELECT Name,Value FROM PackPageText WHERE
        // PackPageID=12 ORDER BY Name. An id that is not a number converts to 0 and so asks for
        // page 0.
        auto result = connection->Execute(QByteArray("SELECT ") + dumped.columns + " FROM " + dumped.table +
                                          " WHERE PackPageID=" + QByteArray::number(pageId.toLongLong()) +
                                          " ORDER BY " + dumped.order);
        QStringList rows;
        sql::Value value;
        while (result->Next()) {
            QStringList values;
            // A false return from Get stands for a null, which keeps it apart from empty text: the
            // values a, null and empty give "a|NULL|".
            for (int i = 0; i < result->ColumnCount(); ++i)
                values << (result->Get(i, &value) ? value.ToQString() : QStringLiteral("NULL"));
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }
    // Unlike FAIL, ADD_FAILURE may be used in a function that returns a value; the test is marked
    // failed and runs on with an empty list.
    ADD_FAILURE() << "no queue table " << table;
    return {};
}

QStringList QueueWriteFixture::PageRows(const QString& pageId) {
    QStringList rows;
    for (const DumpedTable& dumped : kPageTables) {
        for (const QString& row : TableRows(dumped.table, pageId))
            rows << QString::fromLatin1(dumped.table) + QStringLiteral(": ") + row;
    }
    return rows;
}

void QueueWriteFixture::ExpectCachedEqualsFresh(const QString& pageId) {
    const QueuePageRecord cached = backend->Queues().GetQueuePage(pageId);
    const QueuePageRecord fresh = FreshBackend()->Queues().GetQueuePage(pageId);
    EXPECT_TRUE(cached == fresh) << "page " << pageId.toStdString();
}

QueuePageRecord QueueWriteFixture::PackPage(const QString& subjectId) {
    QueuePageRecord page;
    page.PageType = QueuePagePack;
    page.Object = ObjectRef(ObjectKindSubject, subjectId);
    return page;
}

QueuePageRecord QueueWriteFixture::Collage(const QStringList& subjectIds) {
    QueuePageRecord page;
    page.PageType = QueuePageCollage;
    page.Content.kind = ObjectKindSubject;
    // The ids are taken over as given; an empty list or a repeated id is not checked here.
    page.Content.keys = subjectIds;
    return page;
}
