#include "print/pdf/JpegInfo.h"

#include <QFile>

namespace pdf {

namespace {

constexpr unsigned char kMarker = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kEndOfImage = 0xD9;

// The start-of-frame markers: C0 to CF except DHT (C4), JPG (C8) and DAC (CC).
bool IsStartOfFrame(unsigned char marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: TEM and the restart markers.
bool HasNoLength(unsigned char marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

bool ReadByte(QFile& file, unsigned char* byte) {
    return file.getChar(reinterpret_cast<char*>(byte));
}

bool ReadWord(QFile& file, int* value) {
    unsigned char high = 0;
    unsigned char low = 0;
    if (!ReadByte(file, &high) || !ReadByte(file, &low))
        return false;
    *value = high << 8 | low;
    return true;
}

} // namespace

bool ReadJpegInfo(const QString& path, JpegInfo* info) {
    *info = JpegInfo();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    unsigned char byte = 0;
    if (!ReadByte(file, &byte) || byte != kMarker || !ReadByte(file, &byte) || byte != kStartOfImage)
        return false;
    for (;;) {
        if (!ReadByte(file, &byte) || byte != kMarker)
            return false;
        unsigned char marker = kMarker;
        while (marker == kMarker) // fill bytes
            if (!ReadByte(file, &marker))
                return false;
        if (marker == kStartOfScan || marker == kEndOfImage)
            return false; // no frame header before the picture data
        if (HasNoLength(marker))
            continue;
        int length = 0;
        if (!ReadWord(file, &length) || length < 2)
            return false;
        if (!IsStartOfFrame(marker)) {
            if (!file.seek(file.pos() + length - 2))
                return false;
            continue;
        }
        unsigned char precision = 0;
        unsigned char components = 0;
        int height = 0;
        int width = 0;
        if (!ReadByte(file, &precision) || !ReadWord(file, &height) || !ReadWord(file, &width) ||
            !ReadByte(file, &components))
            return false;
        if (precision != 8 || width == 0 || height == 0 || (components != 1 && components != 3))
            return false;
        info->width = width;
        info->height = height;
        info->bitsPerPixel = 8 * components;
        return true;
    }
}

} // namespace pdf
