#include "imaging/bitmap/BmpProcFlip.h"

#include <algorithm>

pmvImage::Variant CBmpProcFlip::property(int id) {
    if (id == 0)
        return pmvImage::Variant::FromI2(1);
    if (id == 1)
        return pmvImage::Variant::FromI2(5);
    return pmvImage::Variant();
}

void CBmpProcFlip::row(int, pmvImage::RowSpan span) {
    if (!span.data)
        return;
    const std::size_t pixels = span.size / 3;
    for (std::size_t i = 0; i < pixels / 2; ++i)
        std::swap_ranges(span.data + 3 * i, span.data + 3 * i + 3, span.data + 3 * (pixels - 1 - i));
}
