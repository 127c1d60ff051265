// The queue list on the real server: the default queue, adding queues,
// their definitions, selecting one and the reset.
#include "document/queues/QueueEvents.h"
#include "document/queues/tests/db/QueueFixture.h"

#include <gtest/gtest.h>

namespace {

class QueueListDb : public QueueFixture {};

TEST_F(QueueListDb, AJobWithoutQueuesHasTheDefaultQueue) {
    // The default queue has no row of its own; it is listed under the empty id, and a null QString
    // compares equal to an empty one.
    EXPECT_EQ(backend->Queues().GetQueues(), QStringList({QString()}));
    EXPECT_EQ(backend->Queues().GetQueueDescription(QString()), "[default]");
    EXPECT_EQ(backend->Queues().GetQueuePackSet(QString()), QString());
}

TEST_F(QueueListDb, AddingQueuesListsThemAfterTheOthers) {
    Exec("INSERT INTO PackSets (PackSetID,JobID,Description) VALUES (90,{J},'Set')");
    // Ids and sequences run in opposite directions, so the expected order 8, 7 can only come from
    // Sequence and not from the id.
    Exec("INSERT INTO PackQueues (PackQueueID,JobID,Sequence,Description,PackSetID) VALUES "
         "(7,{J},2,'Second',NULL),(8,{J},1,'First',90)");
    EXPECT_EQ(backend->Queues().GetQueues(), QStringList({"", "8", "7"}));

    QString added;
    events.onEvent = [&added](Event* event) {
        if (auto queue = dynamic_cast<QueuesAddedEvent*>(event))
            added = queue->queueId;
    };
    const QString id = backend->Queues().AddQueue("Third", QString());
    EXPECT_EQ(added, id);
    EXPECT_EQ(events.Names(), QStringList({"QueuesAddedEvent", "NewQueuesEvent"}));
    // The highest Sequence so far is 2, so the new queue gets 3 and is listed last.
    EXPECT_EQ(Count("SELECT Sequence FROM PackQueues WHERE PackQueueID=" + id.toUtf8()), 3);
    // An empty pack set id must be stored as NULL, not as a number such as 0.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PackQueues WHERE PackSetID IS NULL AND PackQueueID=" + id.toUtf8()), 1);
    EXPECT_EQ(backend->Queues().GetQueues(), QStringList({"", "8", "7", id}));
    EXPECT_EQ(backend->Queues().GetQueuePackSet(id), QString());
    EXPECT_EQ(backend->Queues().GetQueuePackSet("8"), "90");
    EXPECT_EQ(backend->Queues().GetQueueDescription("7"), "Second");

    CQueues queues;
    backend->Queues().GetQueueDefinitions(queues);
    // Four with the default queue at index 0, so index 1 is queue 8 and index 3 the added one.
    ASSERT_EQ(queues.GetCount(), 4);
    EXPECT_EQ(queues.At(1).Description, "First");
    EXPECT_EQ(queues.At(3).Id, id);
}

TEST_F(QueueListDb, DefinitionsAreReadOnceUntilTheReset) {
    Exec("INSERT INTO PackQueues (PackQueueID,JobID,Sequence,Description) VALUES (7,{J},1,'Before')");
    EXPECT_EQ(backend->Queues().GetQueueDescription("7"), "Before");
    // Changed past the store, which therefore keeps its old text; the equal execution count below
    // shows that the second read ran no statement.
    Exec("UPDATE PackQueues SET Description='After' WHERE PackQueueID=7");
    const int executions = Executions();
    EXPECT_EQ(backend->Queues().GetQueueDescription("7"), "Before");
    EXPECT_EQ(Executions(), executions);
    backend->ResetStores();
    EXPECT_EQ(backend->Queues().GetQueueDescription("7"), "After");
    // An id without a row gives an empty description, not an error.
    EXPECT_EQ(backend->Queues().GetQueueDescription("99"), QString());
}

TEST_F(QueueListDb, SelectingAQueueAnnouncesItEveryTimeAndTheResetForgetsIt) {
    QStringList selected;
    events.onEvent = [&selected](Event* event) {
        if (auto queue = dynamic_cast<QueuesSelectedEvent*>(event))
            selected << queue->queueId;
    };
    // Selecting needs no PackQueues row; the second call changes nothing but must still send its
    // event.
    backend->Queues().SelectQueue("7");
    backend->Queues().SelectQueue("7");
    EXPECT_EQ(selected, QStringList({"7", "7"}));
    EXPECT_EQ(backend->Queues().GetSelectedQueue(), "7");

    // Opening the job again starts with the default queue and says so.
    OpenJob(jobId);
    EXPECT_EQ(backend->Queues().GetSelectedQueue(), QString());
    // The handler is still installed, so without an announcement on opening the last entry would
    // remain 7.
    EXPECT_EQ(selected.last(), QString());
}

} // namespace
