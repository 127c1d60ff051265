#pragma once
// The facts an image XObject needs from a JPEG file, read from its frame
// header without decoding the picture.
#include <QString>

namespace pdf {

struct JpegInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0; // 8 grey, 24 RGB
};

// False when the file cannot be read or is no JPEG a PDF reader can decode
// as written: only 8-bit samples with one (grey) or three (colour)
// components are taken.
bool ReadJpegInfo(const QString& path, JpegInfo* info);

} // namespace pdf
