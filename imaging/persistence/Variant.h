#pragma once
// The values that cross the module's property interfaces are the platform's
// VARIANT (empty, I2, I4, R8, BSTR, BOOL, VT_ARRAY|VT_UI1 byte arrays and
// VT_UNKNOWN references to imaging objects, which are IUnknowns).
#include "platform/Variant.h"

#include <QByteArray>

#include <cstdint>

namespace pmvImage {

using Variant = ::Variant;

// The integer value of an I2, I4, INT, UI1 or BOOL variant; 0 otherwise.
std::int32_t variantInt(const Variant& value);
// The bytes of a VT_ARRAY|VT_UI1 variant in memory order (first dimension
// fastest); empty for any other variant.
QByteArray variantBytes(const Variant& value);
// A VT_ARRAY|VT_UI1 variant of the given bounds (first dimension fastest)
// holding the bytes; their count must be first x second.
Variant bytesVariant(const QByteArray& bytes, std::uint32_t first, std::uint32_t second = 1);

} // namespace pmvImage
