/*
 * Unpacks one pixel into bytes and packs the expected bytes back, in both channel orders, with and
 * without alpha.
 */
#include "imaging/bitmap/PixelPacking.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pmvImage;

TEST(PixelPacking, SamplesInFileOrderAndBack) {
    const QRgb pixel = qRgba(0x10, 0x20, 0x30, 0x40);
    struct Case {
        SampleOrder order;
        bool alpha;
        std::vector<uchar> samples;
        // Without alpha the pixel's 0x40 is dropped, so packing gives 255.
        QRgb packed;
    } cases[] = {
            {SampleOrder::Rgb, false, {0x10, 0x20, 0x30}, qRgba(0x10, 0x20, 0x30, 255)},
            {SampleOrder::Rgb, true, {0x10, 0x20, 0x30, 0x40}, pixel},
            {SampleOrder::Bgr, false, {0x30, 0x20, 0x10}, qRgba(0x10, 0x20, 0x30, 255)},
            {SampleOrder::Bgr, true, {0x30, 0x20, 0x10, 0x40}, pixel},
    };
    for (const Case& c : cases) {
        uchar written[4] = {};
        uchar* end = UnpackPixel(pixel, c.order, c.alpha, written);
        // The returned end sets the length compared, so a wrong sample count fails too; the plus
        // makes the array a pointer, as both iterators need one type.
        EXPECT_EQ(std::vector<uchar>(+written, end), c.samples);
        EXPECT_EQ(PackPixel(c.samples.data(), c.order, c.alpha), c.packed);
    }
}
