#include "imaging/PixelPool.h"

#include <QMutex>
#include <QMutexLocker>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdlib>
#include <limits>
#include <list>
#include <unordered_map>

namespace pmvImage {

namespace {

// A buffer is taken for a request only when it is not much bigger, so a
// small picture never pins a large buffer.
constexpr std::size_t kLargestOversize = 4; // up to a quarter more
// The largest block the heap serves (larger ones are mapped on their own),
// and the free heap memory kept from the system before it is given back:
// where glibc's thresholds rise to when left alone.
constexpr std::size_t kHeapLargestBlock = std::size_t(32) << 20;
constexpr std::size_t kHeapKeptFree = std::size_t(64) << 20;

class PixelPool {
public:
    static PixelPool& instance() {
        // Never destroyed: images may outlive static destruction.
        static PixelPool* const pool = new PixelPool;
        return *pool;
    }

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
        m_capacityInUse.emplace(buffer.data, buffer.capacity);
        return buffer.data;
    }

    void give(uchar* data) {
        QMutexLocker lock(&m_mutex);
        const auto used = m_capacityInUse.find(data);
        const std::size_t capacity = used->second;
        m_capacityInUse.erase(used);
        m_free.push_front(Buffer{data, capacity}); // newest first
        m_freeBytes += capacity;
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

// Below the pooled size, layers, decoded thumbnails and resampled copies are
// made and dropped for every picture drawn. By default glibc hands such
// memory back to the system as soon as it is free (and maps the larger ones
// anew each time), and faulting it in again page by page costs more than the
// drawing: the heap keeps it.
bool KeepFreedHeapMemory() {
#if defined(__GLIBC__)
    // Setting either turns glibc's own rising thresholds off, so both are
    // set where those end.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapLargestBlock));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kHeapKeptFree));
#endif
    return true;
}

void returnToPool(void* data) {
    PixelPool::instance().give(static_cast<uchar*>(data));
}

} // namespace

QImage pooledImage(const QSize& size, QImage::Format format) {
    static const bool heapKept = KeepFreedHeapMemory();
    Q_UNUSED(heapKept)
    if (size.isEmpty())
        return QImage();
    // The row length QImage itself would choose: 32-bit aligned.
    const qint64 bytesPerLine = (qint64(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
    const qint64 bytes = bytesPerLine * size.height();
    if (bytesPerLine > std::numeric_limits<int>::max() || bytes / size.height() != bytesPerLine)
        return QImage();
    if (std::size_t(bytes) < kPooledBufferMinimum)
        return QImage(size, format);
    uchar* data = PixelPool::instance().take(std::size_t(bytes));
    if (!data)
        return QImage();
    return QImage(data, size.width(), size.height(), int(bytesPerLine), format, returnToPool, data);
}

std::size_t pixelPoolFreeBytes() {
    return PixelPool::instance().freeBytes();
}

void releasePixelPool() {
    PixelPool::instance().release();
}

} // namespace pmvImage
