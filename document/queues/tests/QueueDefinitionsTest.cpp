// CQueues: a copy shares the list until one side changes it.
#include "document/queues/QueueDefinitions.h"

#include <gtest/gtest.h>

TEST(QueueDefinitionsTest, ACopyChangesAlone) {
    CQueues first;
    EXPECT_EQ(first.GetCount(), 0);
    first.Add("", "[default]", "");
    first.Add("7", "Seven", "90");
    CQueues second = first;
    // The copy begins with both entries and alone takes the third: first stays at 2 and cannot
    // find "8", while second counts 3 and still has the pack set of "7" at index 1.
    second.Add("8", "Eight", "");
    EXPECT_EQ(first.GetCount(), 2);
    EXPECT_EQ(second.GetCount(), 3);
    EXPECT_EQ(second.At(1).PackSetId, "90");
    EXPECT_EQ(first.Find("8"), nullptr);
}

TEST(QueueDefinitionsTest, ARepeatedIdIsListedTwiceAndFoundFirst) {
    CQueues queues;
    queues.Add("7", "First", "");
    queues.Add("7", "Again", "");
    EXPECT_EQ(queues.GetCount(), 2);
    // Stops the test here on null, since the next line dereferences the result.
    ASSERT_NE(queues.Find("7"), nullptr);
    EXPECT_EQ(queues.Find("7")->Description, "First");
}
