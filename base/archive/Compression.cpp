/*
 * Packs and unpacks whole byte arrays with zlib's one-shot calls, guessing the output size before
 * each call and trimming the array to the length zlib reports.
 */
#include "base/archive/Compression.h"

#include <zlib.h>

#include <algorithm>

QByteArray CompressBuffer(const QByteArray& bytes, int level) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    QByteArray out(static_cast<int>(size), Qt::Uninitialized);
    // On entry size is the room in out, on return the bytes written, which is why the array is cut
    // to it afterwards.
    const int rc =
            compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
                      static_cast<uLong>(bytes.size()), level);
    if (rc != Z_OK)
        return QByteArray();
    out.resize(static_cast<int>(size));
    return out;
}

QByteArray UncompressBuffer(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return QByteArray();
    // Widened before multiplying so that a large input cannot overflow int. With 100 bytes the
    // tries are 1600, 6400, 25600 and so on, each inflating from the start again.
    qint64 capacity = std::max<qint64>(64, qint64(bytes.size()) * 16);
    for (;;) {
        capacity = std::min<qint64>(capacity, kMaxUncompressedBytes);
        QByteArray out(static_cast<int>(capacity), Qt::Uninitialized);
        uLongf size = static_cast<uLongf>(capacity);
        const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                                  reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uLong>(bytes.size()));
        if (rc == Z_OK) {
            out.resize(static_cast<int>(size));
            return out;
        }
        // Too small a buffer: grow up to the cap; anything else is no stream.
        if (rc != Z_BUF_ERROR || capacity >= kMaxUncompressedBytes)
            return QByteArray();
        capacity *= 4;
    }
}
