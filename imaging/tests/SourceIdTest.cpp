// A design object's source id: the program's 16-byte ids inline, ids of
// other lengths read from documents held apart; both survive a copy.
#include "imaging/design/SourceId.h"

#include <gtest/gtest.h>

namespace {

using pmvImage::SourceId;

TEST(SourceId, KeepsIdsOfEveryLengthThroughACopy) {
    for (const int length : {0, 5, 16, 17, 40}) {
        SCOPED_TRACE(length);
        QByteArray bytes;
        for (int i = 0; i < length; ++i)
            bytes.append(char('a' + i % 26));
        SourceId id;
        id.assign(bytes.constData(), bytes.size());
        const SourceId copy(id);
        id.assign("other", 5); // the copy owns its bytes
        EXPECT_EQ(copy.toByteArray(), bytes);
        EXPECT_EQ(copy.isEmpty(), length == 0);
    }
}

TEST(SourceId, AShorterIdReplacesALongerOne) {
    SourceId id;
    const QByteArray longId(40, 'x');
    id.assign(longId.constData(), longId.size());
    id.assign("0123456789abcdef", 16);
    EXPECT_EQ(id.toByteArray(), QByteArray("0123456789abcdef"));
    id.assign(longId.constData(), longId.size());
    EXPECT_EQ(id.toByteArray(), longId);
}

} // namespace
