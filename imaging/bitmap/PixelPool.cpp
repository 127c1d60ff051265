/*
 * Hands out large pixel buffers wrapped in QImages and takes them back through the image's cleanup
 * function. Free buffers wait in a list, newest first, while a map remembers the capacity of those
 * in use. One mutex guards both, as images may be dropped on different threads.
 */
#include "imaging/bitmap/PixelPool.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdlib>
#include <limits>
#include <list>
#include <unordered_map>

namespace pmvImage {

namespace {

// A buffer is taken for a request only when it is not much bigger, so a
// small picture never pins a large buffer.
constexpr std::size_t kLargestOversize = 4; // up to a quarter more

class PixelPool {
public:
    static PixelPool& instance() {
        // Never destroyed: images may outlive static destruction.
        static PixelPool* const pool = new PixelPool;
        return *pool;
    }

    // Picks the smallest free buffer that fits without being over a quarter too big: a request for
    // 100 MB takes one of up to 125 MB. Otherwise it allocates, and returns null if that fails.
    uchar* take(std::size_t bytes) {
        QMutexLocker lock(&m_mutex);
        auto best = m_free.end();
        for (auto it = m_free.begin(); it != m_free.end(); ++it) {
            if (it->capacity >= bytes && it->capacity <= bytes + bytes / kLargestOversize &&
                (best == m_free.end() || it->capacity < best->capacity))
                best = it;
        }
        Buffer buffer{nullptr, bytes};
        if (best != m_free.end()) {
            buffer = *best;
            m_freeBytes -= best->capacity;
            m_free.erase(best);
        } else {
            buffer.data = static_cast<uchar*>(std::malloc(bytes));
            if (!buffer.data)
                return nullptr;
        }
        // A reused buffer may be larger than the request, and give receives only the pointer, so
        // the true capacity is recorded here.
        m_capacityInUse.emplace(buffer.data, buffer.capacity);
        return buffer.data;
    }

    // The pointer must come from take and not have been given back yet, because the lookup is not
    // checked.
    void give(uchar* data) {
        QMutexLocker lock(&m_mutex);
        const auto used = m_capacityInUse.find(data);
        const std::size_t capacity = used->second;
        m_capacityInUse.erase(used);
        m_free.push_front(Buffer{data, capacity}); // newest first
        m_freeBytes += capacity;
        // Frees from the back, the oldest first. A buffer larger than the whole budget is itself
        // freed at once.
        while (m_freeBytes > kPixelPoolBudget) {
            m_freeBytes -= m_free.back().capacity;
            std::free(m_free.back().data);
            m_free.pop_back();
        }
    }

    std::size_t freeBytes() {
        QMutexLocker lock(&m_mutex);
        return m_freeBytes;
    }

    // Touches only free buffers; those still held by images stay valid and come back later.
    void release() {
        QMutexLocker lock(&m_mutex);
        for (const Buffer& buffer : m_free)
            std::free(buffer.data);
        m_free.clear();
        m_freeBytes = 0;
    }

private:
    struct Buffer {
        uchar* data;
        std::size_t capacity;
    };

    QMutex m_mutex;
    std::list<Buffer> m_free;
    std::size_t m_freeBytes = 0;
    std::unordered_map<uchar*, std::size_t> m_capacityInUse;
};

void returnToPool(void* data) {
    PixelPool::instance().give(static_cast<uchar*>(data));
}

} // namespace

QImage pooledImage(const QSize& size, QImage::Format format) {
    if (size.isEmpty())
        return QImage();
    // The row length QImage itself would choose: 32-bit aligned.
    const qint64 bytesPerLine = (qint64(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
    const qint64 bytes = bytesPerLine * size.height();
    // QImage takes the row length as an int, and the division catches a product that overflowed.
    // The empty-size test above keeps the height from being zero.
    if (bytesPerLine > std::numeric_limits<int>::max() || bytes / size.height() != bytesPerLine)
        return QImage();
    if (std::size_t(bytes) < kPooledBufferMinimum)
        return QImage(size, format);
    uchar* data = PixelPool::instance().take(std::size_t(bytes));
    if (!data)
        return QImage();
    // QImage does not own the memory; it calls returnToPool with data when its last copy goes.
    return QImage(data, size.width(), size.height(), int(bytesPerLine), format, returnToPool, data);
}

std::size_t pixelPoolFreeBytes() {
    return PixelPool::instance().freeBytes();
}

void releasePixelPool() {
    PixelPool::instance().release();
}

} // namespace pmvImage
