// The job's queue sort as saved and read back, and the chosen pack set.
#include "document/queues/QueueEvents.h"
#include "document/tests/db/JobFixture.h"

namespace {

// Checks how a job's queue sort is read, cached and saved, and how the chosen pack set behaves.
// Both belong to the open job: OpenJob resets the store, after which the sort is read again and
// the choice is empty. A backend made fresh shows what was really saved.
class QueueSortingDb : public JobFixture {
protected:
    QueueSortingDb() : JobFixture(QStringLiteral("queuesort")) {}
    // Counts prepared statements executed in this session, so only the difference between two
    // readings means anything.
    int Executions() { return SessionCounter("Com_stmt_execute"); }
};

TEST_F(QueueSortingDb, StoredTypesAndWaysReadAsTheSortOffersThem) {
    // Written by hand because it has values the sort doesn't offer, such as type 300 or way -1.
    connection->Execute("INSERT INTO PackQueueSorts (JobID,Sort1Type,Sort1By,Sort1Field,Sort1Ascending,Sort2Type,"
                        "Sort2By,Sort2Field,Sort2Ascending,Sort3Type,Sort3By,Sort3Field,Sort3Ascending,Sort4Type,"
                        "Sort4By,Sort4Field,Sort4Ascending) VALUES (" +
                        QByteArray::number(jobId) +
                        ",300,1,'{order}',0, 3,2,'Grade',1, 256,1,'{time}',0, -5,-1,NULL,1)");
    // Types 300, 3 and -5 read as 0 while 256 stays; ways 2 and -1 read as 0 while 1 stays. Field
    // and direction are kept even where the type is replaced.
    const struct {
        int type;
        int by;
        const char* field;
        bool ascending;
    } expected[] = {{0, 1, "{order}", false}, {0, 0, "Grade", true}, {256, 1, "{time}", false}, {0, 0, "", true}};
    const CQueueSort& sort = backend->Queues().GetQueueSort();
    for (int k = 0; k < CObjectsSort::KeyCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(sort.keys[k].type, expected[k].type);
        EXPECT_EQ(sort.keys[k].by, expected[k].by);
        EXPECT_EQ(sort.keys[k].field, QString::fromLatin1(expected[k].field));
        EXPECT_EQ(sort.keys[k].ascending, expected[k].ascending);
    }
}

// The missing row is remembered like a found one: two reads cost one statement, and after the
// reset one more.
TEST_F(QueueSortingDb, AJobWithoutASortReadsItOnceUntilTheReset) {
    int before = Executions();
    EXPECT_TRUE(backend->Queues().GetQueueSort() == CQueueSort());
    backend->Queues().GetQueueSort();
    EXPECT_EQ(Executions() - before, 1);

    OpenJob(jobId);
    before = Executions();
    backend->Queues().GetQueueSort();
    backend->Queues().GetQueueSort();
    EXPECT_EQ(Executions() - before, 1);
}

TEST_F(QueueSortingDb, ASavedSortIsOneRowPerJobAndEachSaveIsAnnounced) {
    CQueueSort sort;
    sort.keys[0] = {ObjectsSortExtended + CQueueSort::PackType, 0, "{customer}", false};
    sort.keys[1] = {ObjectsSortSubjectField, 1, "Last Name", true};
    backend->Queues().SetQueueSort(sort);
    // The second save has a third key and must overwrite the row of the first, so the count stays
    // 1.
    sort.keys[2] = {ObjectsSortImageField, 0, "Pose", false};
    backend->Queues().SetQueueSort(sort);
    EXPECT_EQ(events.Count("QueueSortChangeEvent"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PackQueueSorts"), 1);
    EXPECT_TRUE(backend->Queues().GetQueueSort() == sort);
    // Reads the saved row instead of the record kept in memory.
    EXPECT_TRUE(FreshBackend()->Queues().GetQueueSort() == sort);

    // Another job without a row of its own reads the defaults.
    OpenJob(InsertJob("Other job", "OTHER234"));
    EXPECT_TRUE(backend->Queues().GetQueueSort() == CQueueSort());
}

TEST_F(QueueSortingDb, ThePackSetChoiceIsAnnouncedAndEmptiedByTheReset) {
    QStringList announced;
    events.onEvent = [&](Event* event) {
        if (auto* selected = dynamic_cast<PackSetSelectedEvent*>(event))
            announced << selected->packSetId;
    };
    backend->Queues().SelectPackSet("12");
    EXPECT_EQ(backend->Queues().GetSelectedPackSet(), "12");
    // Giving up the choice is announced as well, with an empty id.
    backend->Queues().SelectPackSet(QString());
    EXPECT_EQ(announced, QStringList({"12", ""}));
    // Chosen again so that the reset has something to empty.
    backend->Queues().SelectPackSet("12");
    OpenJob(jobId);
    EXPECT_TRUE(backend->Queues().GetSelectedPackSet().isEmpty());
}

} // namespace
