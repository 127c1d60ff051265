#include "platform/VariantChange.h"

#include <QLocale>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// A source value reduced to what the conversions need.
struct Scalar {
    enum Kind { Empty, Signed, Unsigned, Real, Boolean, Text } kind = Empty;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double r = 0;
    bool b = false;
    QString text;
};

bool readScalar(const Variant& v, Scalar& s) {
    auto sign = [&](std::int64_t value) { s.kind = Scalar::Signed, s.i = value; };
    auto unsign = [&](std::uint64_t value) { s.kind = Scalar::Unsigned, s.u = value; };
    switch (v.vt) {
    case VT_EMPTY:
        s.kind = Scalar::Empty;
        return true;
    case VT_I1:
        return sign(v.cVal), true;
    case VT_I2:
        return sign(v.iVal), true;
    case VT_I4:
        return sign(v.lVal), true;
    case VT_INT:
        return sign(v.intVal), true;
    case VT_I8:
        return sign(v.llVal), true;
    case VT_UI1:
        return unsign(v.bVal), true;
    case VT_UI2:
        return unsign(v.uiVal), true;
    case VT_UI4:
        return unsign(v.ulVal), true;
    case VT_UINT:
        return unsign(v.uintVal), true;
    case VT_UI8:
        return unsign(v.ullVal), true;
    case VT_R4:
        s.kind = Scalar::Real, s.r = v.fltVal;
        return true;
    case VT_R8:
        s.kind = Scalar::Real, s.r = v.dblVal;
        return true;
    case VT_BOOL:
        s.kind = Scalar::Boolean, s.b = v.boolVal != 0;
        return true;
    case VT_BSTR:
        s.kind = Scalar::Text, s.text = v.bstrVal;
        return true;
    default:
        return false;
    }
}

// A text as a number: integral when it has no fraction within int64, else
// real. False when it is no number.
bool numberFromText(const QString& text, Scalar& number) {
    DECIMAL dec;
    if (FAILED(VarDecFromStr(text, LOCALE_USER_DEFAULT, 0, &dec)))
        return false;
    double real = 0;
    if (FAILED(VarR8FromDec(&dec, &real)))
        return false;
    std::int64_t whole = 0;
    if (dec.scale == 0 && SUCCEEDED(VarI8FromDec(&dec, &whole))) {
        number.kind = Scalar::Signed, number.i = whole;
        return true;
    }
    number.kind = Scalar::Real, number.r = real;
    return true;
}

// The scalar as an integer of type T; S_OK, DISP_E_OVERFLOW or
// DISP_E_TYPEMISMATCH.
template <class T>
HRESULT toInteger(Scalar s, T& out) {
    constexpr bool isSigned = std::numeric_limits<T>::is_signed;
    if (s.kind == Scalar::Text && !numberFromText(s.text, s))
        return DISP_E_TYPEMISMATCH;
    switch (s.kind) {
    case Scalar::Empty:
        out = 0;
        return S_OK;
    case Scalar::Boolean:
        // VARIANT_TRUE is -1: all bits set in an unsigned target.
        out = s.b ? (isSigned ? T(-1) : std::numeric_limits<T>::max()) : T(0);
        return S_OK;
    case Scalar::Signed:
        if (isSigned ? (s.i < std::int64_t(std::numeric_limits<T>::min()) ||
                        s.i > std::int64_t(std::numeric_limits<T>::max()))
                     : (s.i < 0 || std::uint64_t(s.i) > std::uint64_t(std::numeric_limits<T>::max())))
            return DISP_E_OVERFLOW;
        out = T(s.i);
        return S_OK;
    case Scalar::Unsigned:
        if (s.u > std::uint64_t(std::numeric_limits<T>::max()))
            return DISP_E_OVERFLOW;
        out = T(s.u);
        return S_OK;
    case Scalar::Real: {
        if (!std::isfinite(s.r))
            return DISP_E_OVERFLOW;
        const long double rounded = std::nearbyint(static_cast<long double>(s.r)); // half to even
        if (rounded < static_cast<long double>(std::numeric_limits<T>::min()) ||
            rounded > static_cast<long double>(std::numeric_limits<T>::max()))
            return DISP_E_OVERFLOW;
        out = T(rounded);
        return S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT toReal(Scalar s, double& out) {
    if (s.kind == Scalar::Text && !numberFromText(s.text, s))
        return DISP_E_TYPEMISMATCH;
    switch (s.kind) {
    case Scalar::Empty:
        out = 0;
        return S_OK;
    case Scalar::Boolean:
        out = s.b ? -1 : 0;
        return S_OK;
    case Scalar::Signed:
        out = double(s.i);
        return S_OK;
    case Scalar::Unsigned:
        out = double(s.u);
        return S_OK;
    case Scalar::Real:
        out = s.r;
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT toBool(Scalar s, bool& out) {
    if (s.kind == Scalar::Text) {
        const QString word = s.text.trimmed();
        if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return out = true, S_OK;
        if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return out = false, S_OK;
    }
    double value = 0;
    const HRESULT hr = s.kind == Scalar::Boolean ? (value = s.b, S_OK) : toReal(s, value);
    if (SUCCEEDED(hr))
        out = value != 0;
    return hr;
}

QString realText(double value, int digits) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', digits);
}

HRESULT toText(const Scalar& s, VARTYPE sourceType, std::uint16_t flags, QString& out) {
    constexpr int kR4Digits = 7;
    constexpr int kR8Digits = 15;
    switch (s.kind) {
    case Scalar::Empty:
        out.clear();
        return S_OK;
    case Scalar::Boolean:
        out = (flags & VARIANT_ALPHABOOL) ? QString::fromLatin1(s.b ? "True" : "False")
                                          : QString::fromLatin1(s.b ? "-1" : "0");
        return S_OK;
    case Scalar::Signed:
        out = QString::number(s.i);
        return S_OK;
    case Scalar::Unsigned:
        out = QString::number(s.u);
        return S_OK;
    case Scalar::Real:
        out = realText(s.r, sourceType == VT_R4 ? kR4Digits : kR8Digits);
        return S_OK;
    case Scalar::Text:
        out = s.text;
        return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
}

template <class T>
HRESULT setInteger(const Scalar& s, Variant& result, VARTYPE vt, T Variant::*member) {
    T value{};
    const HRESULT hr = toInteger(s, value);
    if (SUCCEEDED(hr)) {
        result.vt = vt;
        result.*member = value;
    }
    return hr;
}

} // namespace

HRESULT VariantChangeType(Variant* dest, const Variant* src, std::uint16_t flags, VARTYPE vt) {
    if (!dest || !src)
        return E_INVALIDARG;
    if (src->vt == VT_NULL || vt == VT_NULL) {
        if (src->vt != VT_NULL || vt != VT_NULL)
            return vt == VT_EMPTY ? (VariantClear(dest), S_OK) : DISP_E_TYPEMISMATCH;
        *dest = Variant::Null();
        return S_OK;
    }
    Scalar s;
    if (!readScalar(*src, s))
        return DISP_E_TYPEMISMATCH;
    Variant result;
    HRESULT hr = S_OK;
    switch (vt) {
    case VT_EMPTY:
        break;
    case VT_I1:
        hr = setInteger(s, result, vt, &Variant::cVal);
        break;
    case VT_UI1:
        hr = setInteger(s, result, vt, &Variant::bVal);
        break;
    case VT_I2:
        hr = setInteger(s, result, vt, &Variant::iVal);
        break;
    case VT_UI2:
        hr = setInteger(s, result, vt, &Variant::uiVal);
        break;
    case VT_I4:
        hr = setInteger(s, result, vt, &Variant::lVal);
        break;
    case VT_UI4:
        hr = setInteger(s, result, vt, &Variant::ulVal);
        break;
    case VT_INT:
        hr = setInteger(s, result, vt, &Variant::intVal);
        break;
    case VT_UINT:
        hr = setInteger(s, result, vt, &Variant::uintVal);
        break;
    case VT_I8:
        hr = setInteger(s, result, vt, &Variant::llVal);
        break;
    case VT_UI8:
        hr = setInteger(s, result, vt, &Variant::ullVal);
        break;
    case VT_R4:
    case VT_R8: {
        double value = 0;
        hr = toReal(s, value);
        if (SUCCEEDED(hr) && vt == VT_R4 && std::isfinite(value) && std::fabs(value) > FLT_MAX)
            hr = DISP_E_OVERFLOW;
        if (SUCCEEDED(hr))
            result = vt == VT_R4 ? Variant::FromR4(float(value)) : Variant::FromR8(value);
        break;
    }
    case VT_BOOL: {
        bool value = false;
        hr = toBool(s, value);
        if (SUCCEEDED(hr))
            result = Variant::FromBool(value);
        break;
    }
    case VT_BSTR: {
        QString text;
        hr = toText(s, src->vt, flags, text);
        if (SUCCEEDED(hr))
            result = Variant::FromBstr(text);
        break;
    }
    default:
        hr = DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr))
        return hr;
    *dest = std::move(result);
    return S_OK;
}
