// zlib buffers: round trips, texts that pack far smaller than 16 to 1, and
// streams that are broken or would inflate without bound.
#include "base/archive/Compression.h"

#include <gtest/gtest.h>

#include <zlib.h>

TEST(Compression, RoundTripsTextsOfEveryRatio) {
    const QByteArray cases[] = {
            QByteArray("a"),
            QByteArray("Static: 3 1.5 2 0.25 0.5 0 "),
            QByteArray(100000, 'x'), // packs more than 16 times smaller
            QByteArray(1 << 20, '\0'),
    };
    for (const QByteArray& text : cases) {
        const QByteArray packed = CompressBuffer(text);
        ASSERT_FALSE(packed.isEmpty());
        EXPECT_EQ(UncompressBuffer(packed), text) << text.size();
    }
    EXPECT_LT(CompressBuffer(QByteArray(100000, 'x')).size() * 16, 100000);
}

TEST(Compression, RefusesBrokenAndUnboundedStreams) {
    EXPECT_TRUE(UncompressBuffer(QByteArray()).isEmpty());
    EXPECT_TRUE(UncompressBuffer(QByteArray("not a zlib stream")).isEmpty());
    QByteArray truncated = CompressBuffer(QByteArray(5000, 'y'));
    truncated.chop(4);
    EXPECT_TRUE(UncompressBuffer(truncated).isEmpty());

    // A bomb: a little more than the cap of zero bytes packs into a few
    // kilobytes; it is refused rather than inflated.
    const QByteArray bomb = CompressBuffer(QByteArray(kMaxUncompressedBytes + 1, '\0'), Z_BEST_COMPRESSION);
    ASSERT_LT(bomb.size(), 1 << 20);
    EXPECT_TRUE(UncompressBuffer(bomb).isEmpty());
    const QByteArray atCap = CompressBuffer(QByteArray(kMaxUncompressedBytes, '\0'), Z_BEST_COMPRESSION);
    EXPECT_EQ(UncompressBuffer(atCap).size(), kMaxUncompressedBytes);
}
