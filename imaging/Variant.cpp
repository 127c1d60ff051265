#include "imaging/Variant.h"

namespace pmvImage {

Variant Variant::fromI2(std::int16_t v)
{
    Variant r;
    r.m_type = VT_I2;
    r.m_int = v;
    return r;
}

Variant Variant::fromI4(std::int32_t v)
{
    Variant r;
    r.m_type = VT_I4;
    r.m_int = v;
    return r;
}

Variant Variant::fromR8(double v)
{
    Variant r;
    r.m_type = VT_R8;
    r.m_double = v;
    return r;
}

Variant Variant::fromText(const QString& v)
{
    Variant r;
    r.m_type = VT_BSTR;
    r.m_text = v;
    return r;
}

Variant Variant::fromBool(bool v)
{
    Variant r;
    r.m_type = VT_BOOL;
    r.m_int = v ? -1 : 0;
    return r;
}

Variant Variant::fromBytes(const QByteArray& v)
{
    Variant r;
    r.m_type = VT_ARRAY_UI1;
    r.m_bytes = v;
    return r;
}

Variant Variant::fromObject(std::shared_ptr<Object> v)
{
    Variant r;
    r.m_type = VT_UNKNOWN;
    r.m_object = std::move(v);
    return r;
}

std::int32_t Variant::toInt() const
{
    switch (m_type) {
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
        return m_int;
    case VT_R8:
        return static_cast<std::int32_t>(m_double);
    default:
        return 0;
    }
}

double Variant::toDouble() const
{
    return m_type == VT_R8 ? m_double : static_cast<double>(toInt());
}

bool operator==(const Variant& a, const Variant& b)
{
    if (a.m_type != b.m_type) return false;
    switch (a.m_type) {
    case VT_EMPTY: return true;
    case VT_R8: return a.m_double == b.m_double;
    case VT_BSTR: return a.m_text == b.m_text;
    case VT_ARRAY_UI1: return a.m_bytes == b.m_bytes;
    case VT_UNKNOWN: return a.m_object == b.m_object;
    default: return a.m_int == b.m_int;
    }
}

} // namespace pmvImage
