// The retouch work list on the real server: rows added from orders, the
// list's job scope and filters, locks taken on two connections, releases,
// and the awaiting flag of an entity.
#include "base/sql/MySql.h"
#include "document/orders/OrderEvents.h"
#include "document/orders/tests/db/OrderFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

// Works on the retouch list through one backend or two, and checks the rows, the returned records
// and the events. A row moves from open to locked to done, or back to open, and the code that
// LockRetouch returns is what ReleaseRetouch asks for. Rows come from orders through
// AddRetouchesFromOrders or from marking an entity with SetRetouchPending. A second backend stands
// for another workstation, since it shares the database but not the caches.
class RetouchesDb : public OrderFixture {
protected:
    // The ids stay in the order of the list, so comparing them checks the sorting as well as the
    // choice of rows.
    QStringList Ids(const QList<RetouchRecord>& retouches) {
        QStringList ids;
        for (const RetouchRecord& retouch : retouches)
            ids << retouch.RetouchID;
        return ids;
    }
    QString Of(const QByteArray& query) { return Text(query); }
};

TEST_F(RetouchesDb, EachOrderOfARetouchProductGetsItsOwnRow) {
    backend->Orders().AddRetouchesFromOrders();
    EXPECT_EQ(events.Names(), (QStringList{"ProcessOrdersBeginEvent", "ProcessOrdersEndEvent"}));
    // The fixture's row 51 is for the same order and product but names no entity, so it does not
    // stand in for the subject's row.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Retouches WHERE OrderID=1 AND ProductID=21 AND SubjectID=500"), 1);

    // A second order of the same product for the same subject and for the
    // family; and one of another job, which is not this job's work.
    const QByteArray other = QByteArray::number(InsertJob("Other", "OTHER"));
    Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID,OrderCreated) VALUES (4,'O4',1,{J},'2026-06-02 09:00:00')");
    connection->Execute("INSERT INTO Subjects (SubjectID,JobID,SubjectKey) VALUES (910," + other + ",'S910')");
    connection->Execute("INSERT INTO Orders (OrderID,OrderKey,Source,JobID) VALUES (9,'O9',1," + other + ")");
    Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,FamilyID,Copies,Cost) VALUES "
         "(15,4,'I5',500,NULL,1,0),(16,4,'I6',NULL,500,1,0),(19,9,'I9',910,NULL,1,0)");
    // Item 16 has products 21 and 20, but just 21 leads to a row. Item 19 also has product 21 but
    // belongs to the other job's order 9.
    Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies) VALUES "
         "(35,15,21,1),(36,16,21,1),(37,16,20,1),(39,19,21,1)");
    backend->Orders().AddRetouchesFromOrders();
    backend->Orders().AddRetouchesFromOrders(); // nothing is missing any more

    EXPECT_EQ(Count("SELECT COUNT(*) FROM Retouches WHERE ProductID=21 AND SubjectID=500"), 2);
    // The row takes the creation time of its order, not the time at which it was added.
    EXPECT_EQ(Of("SELECT CAST(RetouchDate AS CHAR) FROM Retouches WHERE OrderID=4 AND SubjectID=500"),
              "2026-06-02 09:00:00");
    // The family's row leaves SubjectID null, so it cannot be taken for a row of subject 500.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Retouches WHERE OrderID=4 AND FamilyID=500 AND SubjectID IS NULL"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Retouches WHERE OrderID=9"), 0);
    // Row 51, one row for order 1, and two for order 4. The second and third calls must not double
    // them.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Retouches"), 4);
}

TEST_F(RetouchesDb, AFailedAddStillEndsTheOrderProcessing) {
    // With the table gone under this name the call fails on the server, after the processing has
    // begun.
    Exec("RENAME TABLE Retouches TO RetouchesAway");
    EXPECT_ANY_THROW(backend->Orders().AddRetouchesFromOrders());
    EXPECT_EQ(events.Names(), (QStringList{"ProcessOrdersBeginEvent", "ProcessOrdersEndEvent"}));
    // A rename is not undone by a rollback, so the table is put back by hand. EXPECT checks do not
    // leave the test, so this line is reached even if one above fails.
    Exec("RENAME TABLE RetouchesAway TO Retouches");
}

// Adds rows that differ in status, entity, order, product and job, so that each filter has
// something to take and something to leave out. The second job owns order 9, which rows 55 and 56
// point to.
class RetouchListDb : public RetouchesDb {
protected:
    void SetUp() override {
        RetouchesDb::SetUp();
        other = InsertJob("Other", "OTHER");
        const QByteArray otherJob = QByteArray::number(other);
        Exec("INSERT INTO Images (ImageID,JobID,ImageKey) VALUES (800,{J},'IMG800')");
        connection->Execute("INSERT INTO Orders (OrderID,OrderKey,Source,JobID) VALUES (9,'O9',1," + otherJob + ")");
        // Row 51 becomes the only dated row, since the rows inserted next have no RetouchDate.
        // That fixes its place in the sorted list.
        Exec("UPDATE Retouches SET RetouchDate='2026-06-03 08:00:00' WHERE RetouchID=51");
        Exec("INSERT INTO Retouches (RetouchID,OrderID,ProductID,ImageID,SubjectID,FamilyID,FolderID,Status,LockedAt,"
             "LockedBy,LockCode) VALUES "
             "(52,1,21,NULL,500,NULL,NULL,1,'2026-06-03 09:30:00','ann@ws1','CODE52'),"
             "(53,NULL,NULL,NULL,501,NULL,NULL,0,NULL,NULL,NULL),"
             "(54,NULL,NULL,NULL,NULL,NULL,NULL,0,NULL,NULL,NULL),"
             "(55,9,21,NULL,NULL,NULL,NULL,0,NULL,NULL,NULL),"
             "(56,9,21,800,NULL,NULL,NULL,0,NULL,NULL,NULL),"
             "(57,1,20,NULL,NULL,500,NULL,-1,NULL,NULL,NULL),"
             "(58,NULL,NULL,NULL,NULL,NULL,300,2,NULL,NULL,NULL)");
    }
    int other = 0;
};

// The flags narrow the list, and 0 gives this job's rows of every status. Row 55 appears only when
// every job is asked for, as it belongs to the other job by its order.
TEST_F(RetouchListDb, FlagsChooseStatusesOrdersProductsAndJobs) {
    // Rows without a date come first; 54 has neither entity nor order.
    const struct {
        // For open and ordered, 53 drops out because it has no order and 52 because it is locked,
        // which leaves 56 and 51. For products, 53 and 58 drop out because they have none.
        int flags;
        QStringList ids;
    } cases[] = {
            {0, {"52", "53", "56", "57", "58", "51"}},
            {RetouchListOpen | RetouchListOrdered, {"56", "51"}},
            {RetouchListLocked, {"52"}},
            {RetouchListDone | RetouchListSelectable, {"57", "58"}},
            {RetouchListProducts, {"52", "56", "57", "51"}},
            {RetouchListEveryJob, {"52", "53", "55", "56", "57", "58", "51"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ids(backend->Orders().GetRetouches(c.flags)), c.ids) << "flags " << c.flags;
}

TEST_F(RetouchListDb, RecordsCarryTheirEntityAndItsJob) {
    const QList<RetouchRecord> list = backend->Orders().GetRetouches(RetouchListEveryJob);
    auto find = [&](const QString& id) {
        for (const RetouchRecord& retouch : list)
            if (retouch.RetouchID == id)
                return retouch;
        // An id that is not in the list gives an empty record, so the checks fail with a message
        // instead of reading past the end.
        return RetouchRecord();
    };
    const RetouchRecord ofOrder = find("51");
    // Row 51 has no entity, so its job is taken from its order.
    EXPECT_EQ(ofOrder.Object, ObjectRef());
    EXPECT_EQ(ofOrder.JobID, jobId);
    EXPECT_EQ(ofOrder.OrderKey, "O1");
    EXPECT_EQ(ofOrder.ProductKey, "PR21");
    // Times are compared as UTC, so the result does not depend on the time zone of the machine.
    EXPECT_EQ(ofOrder.RetouchDate, QDateTime(QDate(2026, 6, 3), QTime(8, 0), Qt::UTC));
    EXPECT_FALSE(ofOrder.LockedAt.isValid());

    const RetouchRecord locked = find("52");
    EXPECT_EQ(locked.Object, ObjectRef(ObjectKindSubject, "500"));
    EXPECT_EQ(locked.Status, RetouchLocked);
    EXPECT_EQ(locked.LockedBy, "ann@ws1");
    EXPECT_EQ(locked.LockedAt, QDateTime(QDate(2026, 6, 3), QTime(9, 30), Qt::UTC));

    // An image's row belongs to the image's job, whatever job its order has.
    EXPECT_EQ(find("56").Object, ObjectRef(ObjectKindImage, "800"));
    EXPECT_EQ(find("56").JobID, jobId);
    // Row 55 has neither image nor other entity, so its order decides, and that is the other
    // job's.
    EXPECT_EQ(find("55").JobID, other);
    // Row 53 has no order and must still be in the list, with an empty key.
    EXPECT_EQ(find("53").OrderKey, "");
    EXPECT_EQ(find("58").Object, ObjectRef(ObjectKindFolder, "300"));
    EXPECT_EQ(find("57").Status, RetouchDone);
}

TEST_F(RetouchListDb, TheJobIsAParameterOfOneStatement) {
    // The first call prepares the statement, so the one after the job change has something to
    // reuse.
    backend->Orders().GetRetouches(0);
    OpenJob(other);
    // The counter is read after OpenJob, so that statements prepared while opening the job are not
    // counted.
    const int prepared = SessionCounter("Com_stmt_prepare");
    // 56 is the other job's by its order, though its image is ours.
    EXPECT_EQ(Ids(backend->Orders().GetRetouches(0)), (QStringList{"55", "56"}));
    // An unchanged counter means the second job was passed as a value to the statement already
    // prepared.
    EXPECT_EQ(SessionCounter("Com_stmt_prepare"), prepared);
}

TEST_F(RetouchesDb, OfTwoConnectionsLockingOneOpenRowExactlyOneGetsACode) {
    // Twenty rows give the two threads many chances to meet on the same one; a single row might be
    // settled before the other thread arrives.
    const int rows = 20;
    for (int i = 0; i < rows; ++i)
        connection->Execute("INSERT INTO Retouches (RetouchID,OrderID,ProductID,SubjectID) VALUES (" +
                            QByteArray::number(100 + i) + ",1,21," + (i % 2 ? "500" : "501") + ")");
    // Each thread needs its own backend and so its own connection; the race is then decided by the
    // server.
    auto second = FreshBackend();
    QStringList firstCodes, secondCodes;
    std::atomic<int> ready{0};
    // Each thread writes to its own list of codes, so the lists need no lock. Both are read after
    // the joins.
    auto lockAll = [&](JobTestBackend* workstation, const QString& locker, QStringList* codes) {
        // The client library keeps data for each thread, so the thread sets it up before its first
        // statement and releases it at the end.
        sql::InitThread();
        ++ready;
        // Each thread counts itself in and spins until the other has done so too, so that both
        // start on row 100 at about the same time.
        while (ready < 2) {
        }
        for (int i = 0; i < rows; ++i)
            *codes << workstation->Orders().LockRetouch(QString::number(100 + i), locker, false);
        sql::EndThread();
    };
    std::thread one(lockAll, backend.get(), QStringLiteral("ann@ws1"), &firstCodes);
    std::thread two(lockAll, second.get(), QStringLiteral("bob@ws2"), &secondCodes);
    one.join();
    two.join();

    for (int i = 0; i < rows; ++i) {
        const QByteArray row = QByteArray::number(100 + i);
        // The two must differ: one empty and one filled. Both filled would mean two owners, both
        // empty would mean a free row that nobody got.
        EXPECT_NE(firstCodes[i].isEmpty(), secondCodes[i].isEmpty()) << "row " << i;
        const bool firstWon = !firstCodes[i].isEmpty();
        // The stored code and name must be the winner's, so the loser has not overwritten them.
        EXPECT_EQ(Of("SELECT LockCode FROM Retouches WHERE RetouchID=" + row),
                  firstWon ? firstCodes[i] : secondCodes[i]);
        EXPECT_EQ(Of("SELECT LockedBy FROM Retouches WHERE RetouchID=" + row), firstWon ? "ann@ws1" : "bob@ws2");
        EXPECT_EQ(Count("SELECT Status FROM Retouches WHERE RetouchID=" + row), RetouchLocked);
    }
}

TEST_F(RetouchesDb, AForcedLockVoidsTheOldCode) {
    auto second = FreshBackend();
    const QString first = backend->Orders().LockRetouch("51", "ann@ws1", false);
    ASSERT_EQ(first.size(), 8);
    // A refused lock is reported as an empty code, without an exception, and leaves the owner in
    // place.
    EXPECT_EQ(second->Orders().LockRetouch("51", "bob@ws2", false), "");
    EXPECT_EQ(Of("SELECT LockedBy FROM Retouches WHERE RetouchID=51"), "ann@ws1");

    // Force takes the row from its owner and gives it a new code, which makes the first one
    // useless.
    const QString forced = second->Orders().LockRetouch("51", "bob@ws2", true);
    ASSERT_EQ(forced.size(), 8);
    EXPECT_NE(forced, first);
    // The old code neither completes nor reopens the row, and an empty code does not open it
    // either. The status check below shows that the row stayed locked.
    EXPECT_FALSE(backend->Orders().ReleaseRetouch("51", first, true));
    EXPECT_FALSE(backend->Orders().ReleaseRetouch("51", first, false));
    EXPECT_FALSE(backend->Orders().ReleaseRetouch("51", "", false));
    EXPECT_EQ(Count("SELECT Status FROM Retouches WHERE RetouchID=51"), RetouchLocked);

    // The flag is set by hand so that the release has something to clear.
    Exec("UPDATE Retouches SET IsPending=1 WHERE RetouchID=51");
    // The last argument chooses the outcome: true marks the row done, false opens it again.
    EXPECT_TRUE(second->Orders().ReleaseRetouch("51", forced, true));
    EXPECT_EQ(Count("SELECT Status FROM Retouches WHERE RetouchID=51"), RetouchDone);
    // The name comes from the lock, as the release is given just the id, the code and the outcome.
    EXPECT_EQ(Of("SELECT CompletedBy FROM Retouches WHERE RetouchID=51"), "bob@ws2");
    EXPECT_EQ(Count("SELECT IsPending FROM Retouches WHERE RetouchID=51"), 0);
    EXPECT_EQ(Count("SELECT CompletedAt IS NOT NULL FROM Retouches WHERE RetouchID=51"), 1);
    // The code stays on a done row, whose status now keeps it from being locked without force.
    EXPECT_EQ(Of("SELECT LockCode FROM Retouches WHERE RetouchID=51"), forced);
    // A done row is taken only by force.
    EXPECT_EQ(backend->Orders().LockRetouch("51", "ann@ws1", false), "");
}

TEST_F(RetouchesDb, AnUnlockedRowIsOpenAgain) {
    const QString code = backend->Orders().LockRetouch("51", "ann@ws1", false);
    // Releasing without completing clears the owner and the lock time and sets no completion time.
    EXPECT_TRUE(backend->Orders().ReleaseRetouch("51", code, false));
    EXPECT_EQ(Count("SELECT Status FROM Retouches WHERE RetouchID=51"), RetouchOpen);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Retouches WHERE RetouchID=51 AND LockedBy IS NULL AND LockedAt IS NULL"), 1);
    EXPECT_EQ(Count("SELECT CompletedAt IS NULL FROM Retouches WHERE RetouchID=51"), 1);
    // Another workstation gets the row without force, so nothing of the old lock is in its way.
    EXPECT_FALSE(backend->Orders().LockRetouch("51", "bob@ws2", false).isEmpty());
}

TEST_F(RetouchesDb, MarkingAnEntityKeepsOneRowAndRaisesItsEvents) {
    const ObjectRef subject(ObjectKindSubject, "500"), family(ObjectKindFamily, "500");
    EXPECT_FALSE(document.IsRetouchPending(subject));

    backend->Orders().SetRetouchPending(subject, true, false);
    EXPECT_EQ(events.Names(), (QStringList{"ObjectRetouchChangeEvent", "ChangeItemEvent", "ItemEvent"}));
    // The second call changes the row that the first one made. Its last argument marks it done, so
    // the subject no longer awaits a retouch.
    backend->Orders().SetRetouchPending(subject, false, true);
    // Rows of a marked entity have no order, which tells them apart from the rows added from
    // orders.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Retouches WHERE SubjectID=500 AND OrderID IS NULL"), 1);
    EXPECT_EQ(Count("SELECT Status FROM Retouches WHERE SubjectID=500 AND OrderID IS NULL"), RetouchDone);
    EXPECT_FALSE(document.IsRetouchPending(subject));

    events.Clear();
    backend->Orders().SetRetouchPending(family, true, false);
    backend->Orders().SetRetouchPending(ObjectRef(ObjectKindFolder, "300"), true, false);
    // The middle event depends on the kind of entity, while the first and last are the same for
    // subjects, families and folders.
    EXPECT_EQ(events.Names(), (QStringList{"ObjectRetouchChangeEvent", "ChangeFamilyEvent", "ItemEvent",
                                           "ObjectRetouchChangeEvent", "ChangeFolderEvent", "ItemEvent"}));
    EXPECT_TRUE(document.IsRetouchPending(family));

    // Read afresh: the subject and the family that share a row id keep
    // their own flags.
    auto fresh = FreshBackend();
    EXPECT_FALSE(fresh->Orders().IsRetouchPending(subject));
    EXPECT_TRUE(fresh->Orders().IsRetouchPending(family));
    EXPECT_TRUE(fresh->Orders().IsRetouchPending(ObjectRef(ObjectKindFolder, "300")));
    // An image with the same id 500 has no flag of its own and must not pick up the family's.
    EXPECT_FALSE(fresh->Orders().IsRetouchPending(ObjectRef(ObjectKindImage, "500")));
}

TEST_F(RetouchesDb, TheAwaitingFlagIsReadOnce) {
    const ObjectRef subject(ObjectKindSubject, "501");
    // This first read stores the answer false, which the later checks rely on.
    EXPECT_FALSE(backend->Orders().IsRetouchPending(subject));
    // The mark is written by another backend, so this one hears nothing of it and keeps its stored
    // answer.
    FreshBackend()->Orders().SetRetouchPending(subject, true, false);
    const int executions = Executions();
    EXPECT_FALSE(backend->Orders().IsRetouchPending(subject)); // shows after the job is reopened
    // The count has not moved, so the answer came without a statement to the server.
    EXPECT_EQ(Executions(), executions);
    OpenJob(jobId);
    // Opening the job again dropped the stored answer, and the mark is now read from the table.
    EXPECT_TRUE(backend->Orders().IsRetouchPending(subject));
}

TEST_F(RetouchesDb, MarkingAnythingButASubjectFamilyOrFolderIsRefused) {
    const int rows = Count("SELECT COUNT(*) FROM Retouches");
    // Taken after the row count above, which itself runs a query and would otherwise be counted.
    const int executions = Executions();
    // Two wrong kinds, an empty reference, and a subject with an empty key: the right kind alone
    // is not enough.
    for (const ObjectRef& object : {ObjectRef(ObjectKindImage, "800"), ObjectRef(ObjectKindTicket, "700"), ObjectRef(),
                                    ObjectRef(ObjectKindSubject, "")})
        EXPECT_THROW(backend->Orders().SetRetouchPending(object, true, false), std::invalid_argument) << object.kind;
    // The refusal comes before a statement is sent. This check stands before the next row count,
    // which runs a query again.
    EXPECT_EQ(Executions(), executions);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Retouches"), rows);
    EXPECT_TRUE(events.Names().isEmpty());
}

} // namespace
