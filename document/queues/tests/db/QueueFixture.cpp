/*
 * Writes page rows straight into the tables and counts them there, so a test can set up and check
 * pages without the queue code.
 */
#include "document/queues/tests/db/QueueFixture.h"

void QueueFixture::AddPage(int pageId, const char* queueId, const char* componentId) {
    // The ids are pasted in as SQL text, so the word NULL gives a null column.
    const QByteArray statement = "INSERT INTO PackPages (PackPageID,JobID,QueueID,OrderComponentID) VALUES (" +
                                 QByteArray::number(pageId) + ",{J}," + queueId + "," + componentId + ")";
    Exec(statement.constData());
}

int QueueFixture::ChildRows(int pageId) {
    static const char* const tables[] = {"PageOwners",     "PackPageSubjects",   "PackPageFamilies", "PackPageFolders",
                                         "PackPageImages", "PackPageComposites", "PackPageGroups",   "PackPageSheets",
                                         "PackPageText",   "PrinterPages",       "DigitalPages"};
    int rows = 0;
    // PackPages itself is not counted; 0 means no child row is left.
    for (const char* table : tables)
        rows += Count(QByteArray("SELECT COUNT(*) FROM ") + table + " WHERE PackPageID=" + QByteArray::number(pageId));
    return rows;
}
