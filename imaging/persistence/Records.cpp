/*
 * Copies fixed-layout records to byte arrays, and the curve table back again, straight from
 * memory, so the byte order is the one the header's assertions pin down.
 */
#include "imaging/persistence/Records.h"

#include <cstring>

namespace pmvImage {

QByteArray HolderPlacement::digestBytes() const {
    const char* raw = reinterpret_cast<const char*>(this);
    QByteArray out(raw, 4);
    // Skips bytes 4 to 7, so the digest has 4 + 56 = 60 bytes.
    out.append(raw + 8, sizeof(HolderPlacement) - 8);
    return out;
}

LutValues LutValues::identity() {
    LutValues v;
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 256; ++i)
            v.curves[c][i] = static_cast<std::uint8_t>(i);
    return v;
}

QByteArray LutValues::toBytes() const {
    return QByteArray(reinterpret_cast<const char*>(curves), sizeof(curves));
}

bool LutValues::fromBytes(const QByteArray& bytes, LutValues* out) {
    // Checked before the copy, so a wrong length leaves out untouched.
    if (bytes.size() != static_cast<int>(sizeof(curves)))
        return false;
    std::memcpy(out->curves, bytes.constData(), sizeof(curves));
    return true;
}

} // namespace pmvImage
