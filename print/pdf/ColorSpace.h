#pragma once
// What an ICC profile's header says about the colour space it describes.
#include <QByteArray>

#include <cstdint>

namespace pdf {

struct IccColorSpace {
    int components = 0;     // 1 grey, 3 RGB, 4 CMYK; 0 for any other
    QByteArray deviceSpace; // the device colour space of as many components
    QByteArray signature;   // the four bytes of the header's colour space
};

// Reads the data colour space of a profile's header; components stay 0 for
// a profile too short to hold a header or of another colour space.
IccColorSpace ReadIccColorSpace(const char* profile, std::uint32_t count);

} // namespace pdf
