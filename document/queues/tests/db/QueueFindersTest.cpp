// Finding queue pages on the real server: by queue, object and owner,
// order and customer, and what removing a page leaves behind.
#include "document/queues/tests/db/QueueFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The finders' statements have no order: compare the ids sorted.
QStringList Sorted(QStringList ids) {
    ids.sort();
    return ids;
}

class QueueFindersDb : public QueueFixture {
protected:
    void SetUp() override {
        QueueFixture::SetUp();
        // 41: the default queue, subject 500 owned by subject 501.
        Exec("INSERT INTO PackPageSubjects (PackPageID,IsDefault,SubjectID) VALUES (41,1,500)");
        Exec("INSERT INTO PageOwners (PackPageID,SubjectID) VALUES (41,501)");
        // 42: queue 7, subject 500 owned by subject 500, with every kind of row.
        Exec("INSERT INTO PackPageSubjects (PackPageID,IsDefault,SubjectID) VALUES (42,1,500)");
        Exec("INSERT INTO PageOwners (PackPageID,SubjectID) VALUES (42,500)");
        Exec("INSERT INTO PackPageSheets (PackPageID,FormNoAcross) VALUES (42,2)");
        Exec("INSERT INTO PackPageText (PackPageID,Name,Value) VALUES (42,'n','v')");
        Exec("INSERT INTO PrinterPages (PackPageID,CopiesRequired,Status) VALUES (42,1,1)");
        Exec("INSERT INTO DigitalPages (PackPageID,DPI,Status) VALUES (42,300,1)");
        // 43: the default queue, its list cleared (only the marker row).
        Exec("INSERT INTO PackPageFamilies (PackPageID,IsDefault) VALUES (43,0)");
        // 44: the default queue, nothing to show.
        AddPage(44);
    }
};

TEST_F(QueueFindersDb, PagesOfAQueue) {
    EXPECT_EQ(Sorted(backend->Queues().FindQueuePages(QString())), QStringList({"41", "43"}));
    EXPECT_EQ(backend->Queues().FindQueuePages("7"), QStringList({"42"}));
    EXPECT_EQ(backend->Queues().FindQueuePages("8"), QStringList());

    Exec("INSERT INTO PackQueues (PackQueueID,JobID,Sequence,Description) VALUES (7,{J},1,'Seven')");
    // The default queue's pages first.
    const QStringList all = backend->Queues().GetAllQueuePages();
    EXPECT_EQ(Sorted(all.mid(0, 2)), QStringList({"41", "43"}));
    EXPECT_EQ(all.mid(2), QStringList({"42"}));
}

TEST_F(QueueFindersDb, PagesOfAnObjectAndItsOwner) {
    const ObjectRef subject(ObjectKindSubject, "500");
    const ObjectRef none;
    EXPECT_EQ(Sorted(backend->Queues().FindObjectQueuePages(subject, none)), QStringList({"41", "42"}));
    // The owner is the page's owner row, not the shown subject of the same column name.
    EXPECT_EQ(backend->Queues().FindObjectQueuePages(subject, ObjectRef(ObjectKindSubject, "500")),
              QStringList({"42"}));
    EXPECT_EQ(backend->Queues().FindObjectQueuePages(subject, ObjectRef(ObjectKindSubject, "501")),
              QStringList({"41"}));
    EXPECT_EQ(backend->Queues().FindOwnerQueuePages(QString(), subject, ObjectRef(ObjectKindSubject, "501")),
              QStringList({"41"}));
    EXPECT_EQ(backend->Queues().FindOwnerQueuePages("7", subject, ObjectRef(ObjectKindSubject, "501")), QStringList());
    EXPECT_EQ(backend->Queues().FindOwnerQueuePages("7", subject, none), QStringList({"42"}));
    EXPECT_EQ(backend->Queues().FindObjectQueuePages(ObjectRef(ObjectKindFamily, "500"), none), QStringList());
    EXPECT_TRUE(backend->Queues().IsObjectInQueues(subject));
    EXPECT_FALSE(backend->Queues().IsObjectInQueues(ObjectRef(ObjectKindSubject, "501")));

    EXPECT_THROW(backend->Queues().FindObjectQueuePages(ObjectRef(ObjectKindTicket, "700"), none),
                 std::invalid_argument);
    EXPECT_THROW(backend->Queues().FindOwnerQueuePages(QString(), subject, ObjectRef(ObjectKindImage, "1")),
                 std::invalid_argument);
    EXPECT_THROW(backend->Queues().IsObjectInQueues(ObjectRef(ObjectKindOrder, "O1")), std::invalid_argument);
}

TEST_F(QueueFindersDb, PagesOfAnOrderAndOfACustomer) {
    EXPECT_EQ(Sorted(backend->Queues().GetOrderQueuePages("O1")), QStringList({"41", "42", "43"}));
    EXPECT_EQ(backend->Queues().GetOrderQueuePages("O2"), QStringList());
    EXPECT_EQ(Sorted(backend->Queues().GetCustomerQueuePages("900")), QStringList({"41", "42", "43"}));
    EXPECT_EQ(backend->Queues().GetCustomerQueuePages(QString()), QStringList());
}

TEST_F(QueueFindersDb, ARemovedPageLeavesNoRowsAndNoFinderListsIt) {
    ASSERT_GT(ChildRows(42), 0);
    backend->Queues().RemoveQueuePage("42");
    EXPECT_EQ(ChildRows(42), 0);
    EXPECT_EQ(backend->Queues().FindQueuePages("7"), QStringList());
    EXPECT_EQ(backend->Queues().FindObjectQueuePages(ObjectRef(ObjectKindSubject, "500"), ObjectRef()),
              QStringList({"41"}));
    EXPECT_EQ(backend->Queues().GetQueuePage("42").PageId, QString());
}

TEST_F(QueueFindersDb, ALayoutTheCatalogueDoesNotKnow) {
    Exec("UPDATE PackPages SET Layout='nowhere' WHERE PackPageID=41");
    EXPECT_EQ(backend->Queues().GetQueuePageLayoutName("41"), "unknown layout");
}

} // namespace
