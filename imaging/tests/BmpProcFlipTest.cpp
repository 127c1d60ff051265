/*
 * Checks horizontal mirroring twice: on a whole picture passed through Dib, and on raw rows given
 * straight to the processor.
 */
#include "imaging/bitmap/BmpProcFlip.h"

#include "imaging/bitmap/Dib.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

TEST(BmpProcFlip, MirrorsEveryRowThroughTheProcessorProtocol) {
    QImage source(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            source.setPixel(x, y, qRgb(x * 50, y * 90, x * 10 + y));
    pmvImage::Dib dib;
    dib.attachBitmap(source);
    CBmpProcFlip flip;
    dib.process(flip, 1); // refuses processors that break the protocol
    EXPECT_EQ(dib.image().convertToFormat(QImage::Format_RGB32), source.mirrored(true, false));
}

TEST(BmpProcFlip, SwapsWholePixelsAndLeavesTheRest) {
    struct Case {
        std::vector<std::uint8_t> in, out;
    };
    // A pixel is three bytes: in the first case 1-3 and 7-9 change places, 4-6 stays in the middle
    // and byte 10 is left over.
    const Case cases[] = {
            {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {7, 8, 9, 4, 5, 6, 1, 2, 3, 10}}, // odd count, a trailing byte
            {{1, 2, 3, 4, 5, 6}, {4, 5, 6, 1, 2, 3}},
            {{1, 2, 3, 4}, {1, 2, 3, 4}},
            {{}, {}},
    };
    CBmpProcFlip flip;
    // Copied by value because row() writes in place.
    for (Case c : cases) {
        flip.row(0, pmvImage::RowSpan{c.in.data(), c.in.size()});
        EXPECT_EQ(c.in, c.out);
    }
}
