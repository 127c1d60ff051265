/*
 * Pins down what the queue sort offers to choose from: its single named type, the labels and
 * tokens of that type's fields, and the type values it accepts. Indexes outside the offered range
 * must give empty text or a zero count.
 */
#include "document/queues/QueueSort.h"

#include <gtest/gtest.h>

TEST(QueueSort, OffersThePackTypeWithItsTenFields) {
    CQueueSort sort;
    EXPECT_EQ(sort.GetTypeCount(), 1);
    EXPECT_EQ(sort.GetTypeName(CQueueSort::PackType), "Pack");
    EXPECT_TRUE(sort.GetTypeName(1).isEmpty());
    EXPECT_EQ(sort.GetFieldCount(CQueueSort::PackType), 10);
    EXPECT_EQ(sort.GetFieldCount(1), 0);

    const struct {
        int field;
        const char* label;
        const char* token;
    } fields[] = {
            {0, "[description]", "{description}"},
            {4, "[added order]", "{time}"},
            {9, "[order-source]", "{order-source}"},
            {-1, "", ""},
            {10, "", ""},
    };
    // Fields run from 0 to 9, so -1 and 10 are the nearest indexes outside and must give empty
    // text.
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        EXPECT_EQ(sort.GetFieldName(CQueueSort::PackType, f.field), QString::fromLatin1(f.label));
        EXPECT_EQ(sort.GetFieldToken(CQueueSort::PackType, f.field), QString::fromLatin1(f.token));
    }
    EXPECT_TRUE(sort.GetFieldToken(1, 0).isEmpty());
}

// The values here are not the indexes of GetTypeName: 1 is accepted as a type although index 1 has
// no name. The rejected values include the direct neighbours 3, 255 and 257.
TEST(QueueSort, OfferedTypesAreNoneTheTwoFieldKindsAndPack) {
    const CQueueSort sort;
    for (int type : {0, 1, 2, 256})
        EXPECT_TRUE(sort.IsOfferedType(type)) << type;
    for (int type : {-1, -300, 3, 255, 257, 300})
        EXPECT_FALSE(sort.IsOfferedType(type)) << type;
}
