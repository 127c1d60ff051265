#include "platform/Variant.h"
#include <cstring>
#include <utility>

Variant::Variant() {
    std::memset(&decVal, 0, sizeof decVal);
}

Variant::Variant(const Variant& other) : Variant() {
    *this = other;
}

Variant::Variant(Variant&& other) noexcept
    : vt(other.vt), bstrVal(std::move(other.bstrVal)), parray(std::move(other.parray)),
      punkVal(std::move(other.punkVal)) {
    std::memcpy(&decVal, &other.decVal, sizeof decVal);
    other.vt = VT_EMPTY;
}

Variant& Variant::operator=(const Variant& other) {
    if (this == &other)
        return *this;
    vt = other.vt;
    std::memcpy(&decVal, &other.decVal, sizeof decVal);
    bstrVal = other.bstrVal;
    punkVal = other.punkVal;
    if (other.parray && (other.vt & VT_ARRAY) && !(other.vt & VT_BYREF))
        parray = std::make_shared<SafeArray>(*other.parray);
    else
        parray = other.parray;
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
    if (this == &other)
        return *this;
    vt = other.vt;
    std::memcpy(&decVal, &other.decVal, sizeof decVal);
    bstrVal = std::move(other.bstrVal);
    parray = std::move(other.parray);
    punkVal = std::move(other.punkVal);
    other.vt = VT_EMPTY;
    return *this;
}

Variant::~Variant() = default;

namespace {

Variant Make(VARTYPE type) {
    Variant v;
    v.vt = type;
    return v;
}

} // namespace

Variant Variant::Null() {
    return Make(VT_NULL);
}
Variant Variant::FromI1(std::int8_t x) {
    Variant v = Make(VT_I1);
    v.cVal = x;
    return v;
}
Variant Variant::FromUI1(std::uint8_t x) {
    Variant v = Make(VT_UI1);
    v.bVal = x;
    return v;
}
Variant Variant::FromI2(std::int16_t x) {
    Variant v = Make(VT_I2);
    v.iVal = x;
    return v;
}
Variant Variant::FromUI2(std::uint16_t x) {
    Variant v = Make(VT_UI2);
    v.uiVal = x;
    return v;
}
Variant Variant::FromI4(std::int32_t x) {
    Variant v = Make(VT_I4);
    v.lVal = x;
    return v;
}
Variant Variant::FromUI4(std::uint32_t x) {
    Variant v = Make(VT_UI4);
    v.ulVal = x;
    return v;
}
Variant Variant::FromI8(std::int64_t x) {
    Variant v = Make(VT_I8);
    v.llVal = x;
    return v;
}
Variant Variant::FromUI8(std::uint64_t x) {
    Variant v = Make(VT_UI8);
    v.ullVal = x;
    return v;
}
Variant Variant::FromInt(std::int32_t x) {
    Variant v = Make(VT_INT);
    v.intVal = x;
    return v;
}
Variant Variant::FromUInt(std::uint32_t x) {
    Variant v = Make(VT_UINT);
    v.uintVal = x;
    return v;
}
Variant Variant::FromR4(float x) {
    Variant v = Make(VT_R4);
    v.fltVal = x;
    return v;
}
Variant Variant::FromR8(double x) {
    Variant v = Make(VT_R8);
    v.dblVal = x;
    return v;
}
Variant Variant::FromBool(bool x) {
    Variant v = Make(VT_BOOL);
    v.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}
Variant Variant::FromError(SCODE x) {
    Variant v = Make(VT_ERROR);
    v.scode = x;
    return v;
}
Variant Variant::FromCy(CY x) {
    Variant v = Make(VT_CY);
    v.cyVal = x;
    return v;
}
Variant Variant::FromDate(DATE x) {
    Variant v = Make(VT_DATE);
    v.date = x;
    return v;
}
Variant Variant::FromDecimal(const DECIMAL& x) {
    Variant v = Make(VT_DECIMAL);
    v.decVal = x;
    return v;
}
Variant Variant::FromBstr(const QString& x) {
    Variant v = Make(VT_BSTR);
    v.bstrVal = x;
    return v;
}

Variant Variant::FromArray(std::shared_ptr<SafeArray> array) {
    if (!array)
        return Variant();
    Variant v = Make(static_cast<VARTYPE>(VT_ARRAY | array->ElementType()));
    v.parray = std::move(array);
    return v;
}

Variant Variant::FromUnknown(std::shared_ptr<IUnknown> object) {
    Variant v = Make(VT_UNKNOWN);
    v.punkVal = std::move(object);
    return v;
}

Variant Variant::FromByRef(VARTYPE type, void* variable) {
    Variant v = Make(static_cast<VARTYPE>(type | VT_BYREF));
    v.byref = variable;
    return v;
}

SafeArray* Variant::Array() const {
    if (!(vt & VT_ARRAY))
        return nullptr;
    if (vt & VT_BYREF)
        return byref ? static_cast<std::shared_ptr<SafeArray>*>(byref)->get() : nullptr;
    return parray.get();
}

void VariantInit(Variant* v) {
    *v = Variant();
}

HRESULT VariantClear(Variant* v) {
    if ((v->vt & VT_ARRAY) && !(v->vt & VT_BYREF) && v->parray && v->parray->LockCount() > 0)
        return DISP_E_ARRAYISLOCKED;
    *v = Variant();
    return S_OK;
}

HRESULT VariantCopy(Variant* dest, const Variant* src) {
    const HRESULT hr = VariantClear(dest);
    if (FAILED(hr))
        return hr;
    *dest = *src;
    return S_OK;
}

bool IsSameVariantValue(const Variant& a, const Variant& b) {
    if (a.vt != b.vt)
        return false;
    switch (a.vt) {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_BSTR:
        return a.bstrVal == b.bstrVal;
    case VT_I1:
        return a.cVal == b.cVal;
    case VT_UI1:
        return a.bVal == b.bVal;
    case VT_I2:
        return a.iVal == b.iVal;
    case VT_UI2:
        return a.uiVal == b.uiVal;
    case VT_I4:
    case VT_INT:
        return a.lVal == b.lVal;
    case VT_UI4:
    case VT_UINT:
        return a.ulVal == b.ulVal;
    case VT_I8:
        return a.llVal == b.llVal;
    case VT_UI8:
        return a.ullVal == b.ullVal;
    case VT_R4:
        return a.fltVal == b.fltVal;
    case VT_R8:
        return a.dblVal == b.dblVal;
    case VT_DATE:
        return a.date == b.date;
    case VT_BOOL:
        return (a.boolVal != 0) == (b.boolVal != 0);
    case VT_ERROR:
        return a.scode == b.scode;
    case VT_CY:
        return a.cyVal.int64 == b.cyVal.int64;
    case VT_DECIMAL:
        return a.decVal.scale == b.decVal.scale && a.decVal.sign == b.decVal.sign && a.decVal.Hi32 == b.decVal.Hi32 &&
               a.decVal.Lo64 == b.decVal.Lo64;
    default:
        return false;
    }
}

// ---- SafeArray ----

unsigned SafeArray::ElementSizeOf(VARTYPE type) {
    switch (type) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        return 8;
    case VT_DECIMAL:
        return 16;
    case VT_BSTR:
        return sizeof(QString);
    case VT_VARIANT:
        return sizeof(Variant);
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(std::shared_ptr<IUnknown>);
    default:
        return 0;
    }
}

SafeArray::SafeArray(VARTYPE elementType, const std::vector<SAFEARRAYBOUND>& bounds)
    : m_vt(elementType), m_bounds(bounds), m_elementSize(ElementSizeOf(elementType)), m_count(1) {
    for (const SAFEARRAYBOUND& b : m_bounds)
        m_count *= b.cElements;
    if (m_bounds.empty())
        m_count = 0;
    switch (m_vt) {
    case VT_BSTR:
        m_strings.resize(m_count);
        break;
    case VT_VARIANT:
        m_variants.resize(m_count);
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        m_objects.resize(m_count);
        break;
    default:
        m_raw.assign(m_count * m_elementSize, 0);
        break;
    }
}

SafeArray::SafeArray(const SafeArray& other)
    : m_vt(other.m_vt), m_bounds(other.m_bounds), m_elementSize(other.m_elementSize), m_count(other.m_count),
      m_locks(0), m_raw(other.m_raw), m_strings(other.m_strings), m_variants(other.m_variants),
      m_objects(other.m_objects) {}

void* SafeArray::Data() {
    return const_cast<void*>(static_cast<const SafeArray*>(this)->Data());
}

const void* SafeArray::Data() const {
    if (m_count == 0)
        return nullptr;
    switch (m_vt) {
    case VT_BSTR:
        return m_strings.data();
    case VT_VARIANT:
        return m_variants.data();
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return m_objects.data();
    default:
        return m_raw.data();
    }
}

HRESULT SafeArray::PtrOfIndex(const std::int32_t* indices, void** out) {
    if (!indices || !out)
        return E_INVALIDARG;
    std::size_t offset = 0;
    std::size_t stride = 1;
    for (std::size_t d = 0; d < m_bounds.size(); ++d) {
        const std::int64_t i = static_cast<std::int64_t>(indices[d]) - m_bounds[d].lLbound;
        if (i < 0 || i >= static_cast<std::int64_t>(m_bounds[d].cElements))
            return DISP_E_BADINDEX;
        offset += static_cast<std::size_t>(i) * stride;
        stride *= m_bounds[d].cElements;
    }
    if (m_count == 0)
        return DISP_E_BADINDEX;
    *out = static_cast<unsigned char*>(Data()) + offset * m_elementSize;
    return S_OK;
}

HRESULT SafeArray::Lock() {
    if (m_locks == 0xFFFF)
        return E_UNEXPECTED;
    ++m_locks;
    return S_OK;
}

HRESULT SafeArray::Unlock() {
    if (m_locks == 0)
        return E_UNEXPECTED;
    --m_locks;
    return S_OK;
}

std::shared_ptr<SafeArray> SafeArrayCreate(VARTYPE elementType, unsigned dims, const SAFEARRAYBOUND* bounds) {
    if (dims == 0 || !bounds || SafeArray::ElementSizeOf(elementType) == 0)
        return nullptr;
    return std::make_shared<SafeArray>(elementType, std::vector<SAFEARRAYBOUND>(bounds, bounds + dims));
}

std::shared_ptr<SafeArray> SafeArrayCreateVector(VARTYPE elementType, std::int32_t lowerBound, std::uint32_t count) {
    const SAFEARRAYBOUND bound{count, lowerBound};
    return SafeArrayCreate(elementType, 1, &bound);
}

unsigned SafeArrayGetDim(const SafeArray* array) {
    return array ? array->Dims() : 0;
}

unsigned SafeArrayGetElemsize(const SafeArray* array) {
    return array ? array->ElementSize() : 0;
}

HRESULT SafeArrayGetVartype(const SafeArray* array, VARTYPE* out) {
    if (!array || !out)
        return E_INVALIDARG;
    *out = array->ElementType();
    return S_OK;
}

HRESULT SafeArrayGetLBound(const SafeArray* array, unsigned nDim, std::int32_t* out) {
    if (!array || !out)
        return E_INVALIDARG;
    if (nDim < 1 || nDim > array->Dims())
        return DISP_E_BADINDEX;
    *out = array->Bounds()[nDim - 1].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(const SafeArray* array, unsigned nDim, std::int32_t* out) {
    if (!array || !out)
        return E_INVALIDARG;
    if (nDim < 1 || nDim > array->Dims())
        return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& b = array->Bounds()[nDim - 1];
    *out = static_cast<std::int32_t>(static_cast<std::int64_t>(b.lLbound) + b.cElements - 1);
    return S_OK;
}

HRESULT SafeArrayLock(SafeArray* array) {
    return array ? array->Lock() : E_INVALIDARG;
}

HRESULT SafeArrayUnlock(SafeArray* array) {
    return array ? array->Unlock() : E_INVALIDARG;
}

HRESULT SafeArrayPtrOfIndex(SafeArray* array, const std::int32_t* indices, void** out) {
    return array ? array->PtrOfIndex(indices, out) : E_INVALIDARG;
}

namespace {

// Copies one element of an array's type: texts, variants and object
// references by assignment, plain values byte for byte.
void CopyArrayElement(const SafeArray& array, void* target, const void* source) {
    switch (array.ElementType()) {
    case VT_BSTR:
        *static_cast<QString*>(target) = *static_cast<const QString*>(source);
        break;
    case VT_VARIANT:
        *static_cast<Variant*>(target) = *static_cast<const Variant*>(source);
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        *static_cast<std::shared_ptr<IUnknown>*>(target) = *static_cast<const std::shared_ptr<IUnknown>*>(source);
        break;
    default:
        std::memcpy(target, source, array.ElementSize());
        break;
    }
}

} // namespace

HRESULT SafeArrayPutElement(SafeArray* array, const std::int32_t* indices, const void* value) {
    if (!array || !value)
        return E_INVALIDARG;
    void* slot = nullptr;
    const HRESULT hr = array->PtrOfIndex(indices, &slot);
    if (FAILED(hr))
        return hr;
    CopyArrayElement(*array, slot, value);
    return S_OK;
}

HRESULT SafeArrayGetElement(SafeArray* array, const std::int32_t* indices, void* value) {
    if (!array || !value)
        return E_INVALIDARG;
    void* slot = nullptr;
    const HRESULT hr = array->PtrOfIndex(indices, &slot);
    if (FAILED(hr))
        return hr;
    CopyArrayElement(*array, value, slot);
    return S_OK;
}
