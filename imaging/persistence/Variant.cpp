/*
 * Converts between platform variants and plain integers or byte arrays, answering a variant of an
 * unexpected type with 0 or an empty array, not with an exception.
 */
#include "imaging/persistence/Variant.h"

#include <cstring>

namespace pmvImage {

std::int32_t variantInt(const Variant& value) {
    switch (value.vt) {
    case VT_I2:
        return value.iVal;
    case VT_I4:
        return value.lVal;
    case VT_INT:
        return value.intVal;
    case VT_UI1:
        return value.bVal;
    case VT_BOOL:
        // A true VT_BOOL is by convention -1, so test the result against 0, not 1.
        return value.boolVal;
    default:
        return 0;
    }
}

QByteArray variantBytes(const Variant& value) {
    if (value.vt != (VT_ARRAY | VT_UI1))
        return QByteArray();
    const SafeArray* array = value.Array();
    if (!array || array->ElementCount() == 0)
        return QByteArray();
    return QByteArray(static_cast<const char*>(array->Data()), static_cast<int>(array->ElementCount()));
}

Variant bytesVariant(const QByteArray& bytes, std::uint32_t first, std::uint32_t second) {
    const SAFEARRAYBOUND bounds[2] = {{first, 0}, {second, 0}};
    std::shared_ptr<SafeArray> array = SafeArrayCreate(VT_UI1, second == 1 ? 1 : 2, bounds);
    // The product is taken in 64 bits so that large bounds cannot wrap round to a matching count;
    // 256 x 4 needs exactly 1024 bytes.
    if (!array || quint64(bytes.size()) != quint64(first) * second)
        return Variant();
    if (!bytes.isEmpty())
        std::memcpy(array->Data(), bytes.constData(), static_cast<size_t>(bytes.size()));
    return Variant::FromArray(array);
}

} // namespace pmvImage
