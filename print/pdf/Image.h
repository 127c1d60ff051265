#pragma once
// What adding an image gives and what an image may refer to.
#include "print/pdf/Object.h"

#include <cstdint>

namespace pdf {

// The image object with its size in pixels; all zero when the file could not
// be read as a JPEG.
struct ImageRef {
    ObjectRef object;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct ImageOptions {
    ObjectRef colorSpace; // null: a device colour space
    ObjectRef softMask;   // null: none
};

} // namespace pdf
