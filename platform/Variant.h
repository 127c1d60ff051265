#pragma once
// Variant: the tagged value of OLE Automation (Windows' VARIANT), with BSTR
// (QString), SAFEARRAY, DECIMAL, CY and DATE. The VT_* tags have Windows'
// numbers exactly; VT_I4 and VT_INT are different tags.
//
// Fields are public, as in VARIANT: set `vt` and the member of that type.
// Copying a Variant copies its array (VariantCopy semantics); by-reference
// variants point at the caller's variable and copy only the pointer.
#include "platform/ComError.h"
#include "platform/Decimal.h"
#include "platform/Hresult.h"
#include "platform/OleDate.h"
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using SCODE = HRESULT;
using BSTR = QString;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

// The base of every object a Variant can refer to (VT_UNKNOWN, VT_DISPATCH).
class IUnknown {
public:
    virtual ~IUnknown() = default;
};

class SafeArray;
using SAFEARRAY = SafeArray;

class Variant {
public:
    VARTYPE vt = VT_EMPTY;
    union {
        std::int8_t cVal;
        std::uint8_t bVal;
        std::int16_t iVal;
        std::uint16_t uiVal;
        std::int32_t lVal;
        std::uint32_t ulVal;
        std::int64_t llVal;
        std::uint64_t ullVal;
        std::int32_t intVal;
        std::uint32_t uintVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        DECIMAL decVal;
        void* byref; // VT_BYREF: the caller's variable; VT_ARRAY|VT_BYREF: a std::shared_ptr<SafeArray>
    };
    BSTR bstrVal;                      // VT_BSTR
    std::shared_ptr<SafeArray> parray; // VT_ARRAY
    std::shared_ptr<IUnknown> punkVal; // VT_UNKNOWN, VT_DISPATCH

    Variant(); // VT_EMPTY
    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();

    static Variant Null();
    static Variant FromI1(std::int8_t v);
    static Variant FromUI1(std::uint8_t v);
    static Variant FromI2(std::int16_t v);
    static Variant FromUI2(std::uint16_t v);
    static Variant FromI4(std::int32_t v);
    static Variant FromUI4(std::uint32_t v);
    static Variant FromI8(std::int64_t v);
    static Variant FromUI8(std::uint64_t v);
    static Variant FromInt(std::int32_t v);
    static Variant FromUInt(std::uint32_t v);
    static Variant FromR4(float v);
    static Variant FromR8(double v);
    static Variant FromBool(bool v); // VARIANT_TRUE / VARIANT_FALSE
    static Variant FromError(SCODE v);
    static Variant FromCy(CY v);
    static Variant FromDate(DATE v);
    static Variant FromDecimal(const DECIMAL& v);
    static Variant FromBstr(const QString& v);
    // VT_ARRAY | the array's element type; a null array gives VT_EMPTY.
    static Variant FromArray(std::shared_ptr<SafeArray> array);
    static Variant FromUnknown(std::shared_ptr<IUnknown> object);
    static Variant FromByRef(VARTYPE type, void* variable); // type without VT_BYREF

    VARTYPE Type() const { return vt; }
    // The array of a VT_ARRAY variant, following VT_BYREF; null otherwise.
    SafeArray* Array() const;
};
using VARIANT = Variant;
using VARIANTARG = Variant;

void VariantInit(Variant* v);
// Releases the payload and sets VT_EMPTY. Fails with DISP_E_ARRAYISLOCKED
// while the variant's own array is locked (the variant is left unchanged).
HRESULT VariantClear(Variant* v);
// Clears dest and copies src into it (arrays are duplicated).
HRESULT VariantCopy(Variant* dest, const Variant* src);
// Whether b holds the same value as a, so that storing b in place of a would
// change nothing: the same type and the same value of that type. EMPTY and
// NULL are different values; booleans compare by truth; arrays, objects and
// references never count as the same (they are always written again).
bool IsSameVariantValue(const Variant& a, const Variant& b);

struct SAFEARRAYBOUND {
    std::uint32_t cElements;
    std::int32_t lLbound;
};

// SafeArray: a multi-dimensional array of one element type with per-dimension
// lower bounds. Memory order as in Windows: the first (leftmost) dimension
// varies fastest. Elements are zeroed (empty strings, VT_EMPTY variants, null
// objects) at creation. Element storage: raw bytes for the fixed-size types,
// QString for VT_BSTR, Variant for VT_VARIANT, std::shared_ptr<IUnknown> for
// VT_UNKNOWN / VT_DISPATCH.
class SafeArray {
public:
    // bounds[0] is the first dimension. Use SafeArrayCreate for checked creation.
    SafeArray(VARTYPE elementType, const std::vector<SAFEARRAYBOUND>& bounds);
    SafeArray(const SafeArray& other); // a deep, unlocked copy
    SafeArray& operator=(const SafeArray&) = delete;

    VARTYPE ElementType() const { return m_vt; }
    unsigned Dims() const { return static_cast<unsigned>(m_bounds.size()); }
    const std::vector<SAFEARRAYBOUND>& Bounds() const { return m_bounds; }
    unsigned ElementSize() const { return m_elementSize; }
    std::size_t ElementCount() const { return m_count; }
    unsigned LockCount() const { return m_locks; }

    // Start of the element storage (see above); null for an empty array.
    void* Data();
    const void* Data() const;

    // indices[0] is the index of the first dimension.
    HRESULT PtrOfIndex(const std::int32_t* indices, void** out);
    HRESULT Lock();
    HRESULT Unlock();

    // The element size of a type that arrays can hold; 0 for other types.
    static unsigned ElementSizeOf(VARTYPE elementType);

private:
    VARTYPE m_vt;
    std::vector<SAFEARRAYBOUND> m_bounds;
    unsigned m_elementSize;
    std::size_t m_count;
    unsigned m_locks = 0;
    std::vector<unsigned char> m_raw;
    std::vector<QString> m_strings;
    std::vector<Variant> m_variants;
    std::vector<std::shared_ptr<IUnknown>> m_objects;
};

// The Windows SafeArray* functions over SafeArray. Dimensions are 1-based
// (nDim 1 is the first dimension), as in Windows.
std::shared_ptr<SafeArray> SafeArrayCreate(VARTYPE elementType, unsigned dims, const SAFEARRAYBOUND* bounds);
std::shared_ptr<SafeArray> SafeArrayCreateVector(VARTYPE elementType, std::int32_t lowerBound, std::uint32_t count);
unsigned SafeArrayGetDim(const SafeArray* array);
unsigned SafeArrayGetElemsize(const SafeArray* array);
HRESULT SafeArrayGetVartype(const SafeArray* array, VARTYPE* out);
HRESULT SafeArrayGetLBound(const SafeArray* array, unsigned nDim, std::int32_t* out);
HRESULT SafeArrayGetUBound(const SafeArray* array, unsigned nDim, std::int32_t* out);
HRESULT SafeArrayLock(SafeArray* array);
HRESULT SafeArrayUnlock(SafeArray* array);
HRESULT SafeArrayPtrOfIndex(SafeArray* array, const std::int32_t* indices, void** out);
// Copies one element in or out; `value` points at a variable of the element
// type (QString for VT_BSTR, Variant for VT_VARIANT, ...).
HRESULT SafeArrayPutElement(SafeArray* array, const std::int32_t* indices, const void* value);
HRESULT SafeArrayGetElement(SafeArray* array, const std::int32_t* indices, void* value);
