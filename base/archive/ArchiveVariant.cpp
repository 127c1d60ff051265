#include "base/archive/Archive.h"

#include "platform/Variant.h"

#include <QtEndian>

#include <cstring>
#include <vector>

namespace {

// The element types whose values an archived array carries as raw memory.
bool HasRawElements(VARTYPE type) {
    switch (type) {
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_ERROR:
    case VT_BOOL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
        return true;
    default:
        return false;
    }
}

constexpr std::int32_t MaxDimensions = 64;

// Unlocks the array however the writing ends.
class ArrayLock {
public:
    explicit ArrayLock(SafeArray* array) : m_array(array) {}
    ~ArrayLock() { SafeArrayUnlock(m_array); }
    ArrayLock(const ArrayLock&) = delete;
    ArrayLock& operator=(const ArrayLock&) = delete;

private:
    SafeArray* m_array;
};

} // namespace

void Archive::WriteVariant(const Variant& value) {
    WriteWord(value.vt);
    if (value.vt & VT_ARRAY) {
        WriteSafeArray(value.Array());
        return;
    }
    if (value.vt & VT_BYREF)
        throw BadSchema(__FILE__, __LINE__);
    switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
        return;
    case VT_I2:
    case VT_BOOL:
        WriteWord(static_cast<std::uint16_t>(value.iVal));
        return;
    case VT_I4:
    case VT_ERROR:
        WriteInt(value.lVal);
        return;
    case VT_R4: {
        const auto le = qToLittleEndian(value.fltVal);
        WriteExactly(&le, 4);
        return;
    }
    case VT_R8:
    case VT_DATE: {
        const auto le = qToLittleEndian(value.vt == VT_R8 ? value.dblVal : value.date);
        WriteExactly(&le, 8);
        return;
    }
    case VT_CY: // the low, then the high 32-bit half
        WriteInt(static_cast<std::int32_t>(value.cyVal.int64 & 0xFFFFFFFF));
        WriteInt(static_cast<std::int32_t>(value.cyVal.int64 >> 32));
        return;
    case VT_UI1:
        WriteExactly(&value.bVal, 1);
        return;
    case VT_BSTR: {
        const auto bytes = static_cast<std::int32_t>(value.bstrVal.size() * 2);
        WriteInt(bytes);
        for (const QChar c : value.bstrVal)
            WriteWord(c.unicode());
        return;
    }
    default: // objects and the types without a byte layout
        throw BadSchema(__FILE__, __LINE__);
    }
}

Variant Archive::ReadVariant() {
    const VARTYPE type = ReadWord();
    if (type & VT_ARRAY) {
        std::shared_ptr<SafeArray> array = ReadSafeArray();
        if (array->ElementType() != (type & VT_TYPEMASK))
            throw BadSchema(__FILE__, __LINE__);
        return Variant::FromArray(std::move(array));
    }
    Variant value;
    switch (type) {
    case VT_EMPTY:
        return value;
    case VT_NULL:
        return Variant::Null();
    case VT_I2:
    case VT_BOOL: // the word as stored, also where it is not VARIANT_TRUE
        value.iVal = static_cast<std::int16_t>(ReadWord());
        break;
    case VT_I4:
    case VT_ERROR:
        value.lVal = ReadInt();
        break;
    case VT_R4:
        ReadExactly(&value.fltVal, 4);
        value.fltVal = qFromLittleEndian(value.fltVal);
        break;
    case VT_R8:
    case VT_DATE: {
        double number = 0;
        ReadExactly(&number, 8);
        number = qFromLittleEndian(number);
        if (type == VT_R8)
            value.dblVal = number;
        else
            value.date = number;
        break;
    }
    case VT_CY: {
        const auto low = static_cast<std::uint32_t>(ReadInt());
        const auto high = static_cast<std::int64_t>(ReadInt());
        value.cyVal.int64 = static_cast<std::int64_t>(static_cast<std::uint64_t>(high) << 32 | low);
        break;
    }
    case VT_UI1:
        ReadExactly(&value.bVal, 1);
        break;
    case VT_BSTR: {
        const std::int32_t bytes = ReadInt();
        if (bytes < 0 || bytes % 2 != 0)
            throw BadSchema(__FILE__, __LINE__);
        const std::string data = ReadBytes(static_cast<std::uint32_t>(bytes));
        QString text(bytes / 2, Qt::Uninitialized);
        for (int i = 0; i < text.size(); ++i)
            text[i] = QChar(qFromLittleEndian<std::uint16_t>(data.data() + 2 * i));
        value.bstrVal = text;
        break;
    }
    default:
        throw BadSchema(__FILE__, __LINE__);
    }
    value.vt = type;
    return value;
}

void Archive::WriteSafeArray(SafeArray* array) {
    VARTYPE elementType = VT_EMPTY;
    HRESULT hr = SafeArrayGetVartype(array, &elementType);
    if (FAILED(hr))
        throw Exception(hr, __FILE__, __LINE__);
    const unsigned dims = SafeArrayGetDim(array);
    WriteWord(elementType);
    WriteInt(static_cast<std::int32_t>(dims));

    std::vector<std::int32_t> lower(dims), upper(dims);
    for (unsigned d = 0; d < dims; ++d) {
        hr = SafeArrayGetLBound(array, d + 1, &lower[d]);
        if (FAILED(hr))
            throw Exception(hr, __FILE__, __LINE__);
        hr = SafeArrayGetUBound(array, d + 1, &upper[d]);
        if (FAILED(hr))
            throw Exception(hr, __FILE__, __LINE__);
        WriteInt(lower[d]);
        WriteInt(static_cast<std::int32_t>(std::int64_t(upper[d]) - lower[d] + 1));
    }

    hr = SafeArrayLock(array);
    if (FAILED(hr))
        throw Exception(hr, __FILE__, __LINE__);
    ArrayLock unlock(array);
    if (!HasRawElements(elementType) || dims == 0 || array->ElementCount() == 0)
        return;

    // One run along the first dimension per index of the other dimensions,
    // the second dimension fastest: the data in its own memory order.
    const auto runBytes = SafeArrayGetElemsize(array) * static_cast<std::uint32_t>(upper[0] - lower[0] + 1);
    std::vector<std::int32_t> index(lower);
    for (;;) {
        void* run = nullptr;
        hr = SafeArrayPtrOfIndex(array, index.data(), &run);
        if (FAILED(hr))
            throw Exception(hr, __FILE__, __LINE__);
        WriteExactly(run, runBytes);
        unsigned d = 1;
        for (; d < dims; ++d) {
            if (index[d] < upper[d]) {
                ++index[d];
                break;
            }
            index[d] = lower[d];
        }
        if (d == dims)
            return;
    }
}

std::shared_ptr<SafeArray> Archive::ReadSafeArray() {
    const VARTYPE elementType = ReadWord();
    const std::int32_t dims = ReadInt();
    if (dims < 1 || dims > MaxDimensions)
        throw BadSchema(__FILE__, __LINE__);
    std::vector<SAFEARRAYBOUND> bounds(static_cast<std::size_t>(dims));
    std::uint64_t elements = 1;
    for (SAFEARRAYBOUND& bound : bounds) {
        bound.lLbound = ReadInt();
        const std::int32_t count = ReadInt();
        if (count < 0 || std::int64_t(bound.lLbound) + count - 1 > INT32_MAX)
            throw BadSchema(__FILE__, __LINE__);
        bound.cElements = static_cast<std::uint32_t>(count);
        elements = elements * bound.cElements;
        if (elements > 0xFFFFFFFFu)
            throw BadSchema(__FILE__, __LINE__);
    }
    const unsigned elementSize = SafeArray::ElementSizeOf(elementType);
    if (elementSize == 0)
        throw BadSchema(__FILE__, __LINE__);
    if (!HasRawElements(elementType)) {
        // No archived bytes back these elements, so only the cap bounds the
        // block a corrupt count could ask for.
        if (elements * elementSize > MaxBytesWithoutData)
            throw BadSchema(__FILE__, __LINE__);
        std::shared_ptr<SafeArray> array = SafeArrayCreate(elementType, static_cast<unsigned>(dims), bounds.data());
        if (!array)
            throw BadSchema(__FILE__, __LINE__);
        return array;
    }
    // Read the data before making the array, so that its size is backed by
    // bytes actually present.
    const std::uint64_t bytes = elements * elementSize;
    if (bytes > 0xFFFFFFFFu)
        throw BadSchema(__FILE__, __LINE__);
    const std::string data = ReadBytes(static_cast<std::uint32_t>(bytes));
    std::shared_ptr<SafeArray> array = SafeArrayCreate(elementType, static_cast<unsigned>(dims), bounds.data());
    if (!array)
        throw BadSchema(__FILE__, __LINE__);
    if (!data.empty())
        std::memcpy(array->Data(), data.data(), data.size());
    return array;
}
