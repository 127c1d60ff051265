/*
 * Holds one process-wide pixel limit in an atomic, and measures the width times height a picture
 * claims against it; the setter may run while other threads check.
 */
#include "imaging/codecs/PictureLimit.h"

#include <atomic>

namespace pmvImage {

namespace {

std::atomic<qint64>& limit() {
    static std::atomic<qint64> pixels{kDefaultPictureLimit};
    return pixels;
}

} // namespace

qint64 pictureLimit() {
    return limit().load(std::memory_order_relaxed);
}

void setPictureLimit(qint64 pixels) {
    // Zero or a negative value brings back the default. Relaxed order is enough, as no other data
    // depends on the number.
    limit().store(pixels > 0 ? pixels : kDefaultPictureLimit, std::memory_order_relaxed);
}

// A picture exactly at the limit passes: by default 20000 x 20000 is accepted and 20001 x 20000
// refused.
Status refusalOfPictureSize(qint64 width, qint64 height, const QString& label) {
    // Both sides are below 2^32 in every format we read: the product fits.
    if (width > 0 && height > 0 && width * height > pictureLimit())
        return Status(E_FAIL, QStringLiteral("The %1 image is %2 x %3 pixels, more than the %4 megapixels a "
                                             "picture may have")
                                      .arg(label)
                                      .arg(width)
                                      .arg(height)
                                      .arg(pictureLimit() / 1'000'000));
    return Status::ok();
}

} // namespace pmvImage
