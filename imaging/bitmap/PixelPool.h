#pragma once
// Large pixel buffers kept for reuse. A fresh buffer of a 24-megapixel
// bitmap (96 MB) costs more to fault in page by page than decoding a JPEG
// into it; a render loop that drops one bitmap and decodes the next can
// take the freed buffer instead. Images made here are ordinary QImages to
// their users: when the last copy goes, the buffer returns to the pool. The
// pool keeps at most a fixed budget of free buffers and gives back to the
// system the ones used longest ago.
#include <QImage>
#include <QSize>

#include <cstddef>

namespace pmvImage {

// Buffers below this size are allocated as usual: they fault in quickly.
constexpr std::size_t kPooledBufferMinimum = std::size_t(4) << 20;
// The most memory the pool keeps in free buffers.
constexpr std::size_t kPixelPoolBudget = std::size_t(256) << 20;

// A w x h image of the format with uninitialised pixels, on a recycled
// buffer where one fits; a null image when memory runs out.
QImage pooledImage(const QSize& size, QImage::Format format);

// The bytes the pool holds in free buffers, and dropping them all (for a
// caller that must release memory now).
std::size_t pixelPoolFreeBytes();
void releasePixelPool();

} // namespace pmvImage
