/*
 * Encodes a bitmap through a temporary file into one byte array, emptied on failure so that no
 * partial encoding is returned.
 */
#include "document/images/records/StoredBitmaps.h"

QByteArray EncodeForDatabase(const BitmapPtr& bitmap) {
    QByteArray bytes;
    if (!bitmap)
        return bytes;
    const bool written = WriteBitmapToTempFile(
            bitmap,
            [&bytes](const char* data, int length) {
                bytes.append(data, length);
                return true;
            },
            kStoredBitmapQuality);
    if (!written)
        bytes.clear();
    return bytes;
}
