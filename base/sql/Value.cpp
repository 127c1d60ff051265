#include "base/sql/Value.h"
#include "base/SaturatingAtoi.h"
#include "base/TextUtils.h"
#include <cmath>
#include <limits>

namespace sql {

namespace {

[[noreturn]] void ThrowHresult(HRESULT hr) {
    // This layer reports its conversion failures as a plain long.
    throw static_cast<long>(hr);
}

// A double truncated toward zero into 32 bits; out of range saturates and
// NaN gives 0 (a plain cast would be undefined).
std::int32_t TruncateToInt32(double d) {
    if (std::isnan(d))
        return 0;
    if (d <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (d >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(d);
}

// The OLE date number of a date-time's wall clock (seconds; milliseconds are
// dropped); throws DISP_E_OVERFLOW outside the OLE range.
DATE OleDateOf(const QDate& date, const QTime& time) {
    DATE result = 0;
    if (!OleDateFromParts(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), &result))
        ThrowHresult(DISP_E_OVERFLOW);
    return result;
}

} // namespace

// ---- construction ----

Value::Value(Type type) : m_type(type) {
    m_scalar.raw = 0;
    m_decimal = DECIMAL{};
    m_currency = CY{0};
}

Value::Value() : Value(Null) {}
Value::Value(short v) : Value(Int16) {
    m_scalar.i16 = v;
}
Value::Value(unsigned v) : Value(UInt32) {
    m_scalar.u32 = v;
}
Value::Value(int v) : Value(Int32) {
    m_scalar.i32 = v;
}
Value::Value(float v) : Value(Float) {
    m_scalar.f = v;
}
Value::Value(double v) : Value(Double) {
    m_scalar.d = v;
}
Value::Value(const DECIMAL& v) : Value(Decimal) {
    m_decimal = v;
}
Value::Value(const QDate& v) : Value(Date) {
    m_date = v;
}
Value::Value(const QTime& v) : Value(Time) {
    m_time = v;
}

void Value::SetText(std::int32_t codePage, const char* bytes, int length) {
    m_type = Text;
    m_text.SetBytes(codePage, bytes, length);
}

void Value::SetBlob(const char* bytes, int length) {
    m_type = Blob;
    CopyBytesInto(m_blob, bytes, length);
}

Value::Value(const Value& other) : Value(Null) {
    *this = other;
}

Value& Value::operator=(const Value& other) {
    m_type = other.m_type;
    switch (m_type) {
    case Int8:
    case UInt8:
    case Int16:
    case UInt16:
    case Int32:
    case UInt32:
    case Float:
    case Double:
    case Bool:
        m_scalar = other.m_scalar;
        break;
    case Text:
        m_text = other.m_text;
        break;
    case DateTime:
        m_dateTime = other.m_dateTime;
        break;
    case Date:
        m_date = other.m_date;
        break;
    case Time:
        m_time = other.m_time;
        break;
    case Decimal:
        m_decimal = other.m_decimal;
        break;
    case Currency:
        m_currency = other.m_currency;
        break;
    case Blob:
        m_blob = other.m_blob;
        break;
    case Null:
        break;
    }
    return *this;
}

Value::Value(Value&& other) noexcept : Value(Null) {
    *this = std::move(other);
}

Value& Value::operator=(Value&& other) noexcept {
    switch (other.m_type) {
    case Text:
        m_type = Text;
        m_text = std::move(other.m_text);
        return *this;
    case DateTime:
        m_type = DateTime;
        m_dateTime = std::move(other.m_dateTime);
        return *this;
    case Blob:
        m_type = Blob;
        m_blob = std::move(other.m_blob);
        return *this;
    default:
        return *this = static_cast<const Value&>(other);
    }
}

Value Value::FromDateTime(const QDateTime& v) {
    Value r(DateTime);
    r.m_dateTime = v;
    return r;
}

Value Value::FromText(const QString& v) {
    Value r(Text);
    r.m_text.SetWide(v);
    return r;
}

Value Value::FromTextOrNull(const QString& v) {
    return v.isEmpty() ? Value() : FromText(v);
}

Value Value::FromQString(const QString& v) {
    return FromText(v);
}

Value Value::FromAnsi(const QByteArray& v) {
    Value r(Text);
    r.m_text.SetBytes(CP_ACP, v);
    return r;
}

Value Value::FromAnsiOrNull(const QByteArray& v) {
    return v.isEmpty() ? Value() : FromAnsi(v);
}

Value Value::FromStdString(const std::string& v) {
    return FromAnsi(QByteArray(v.data(), static_cast<int>(v.size())));
}

Value Value::FromEncodedText(const EncodedText& v) {
    Value r(Text);
    r.m_text = v;
    return r;
}

Value Value::FromInt8(std::int8_t v) {
    Value r(Int8);
    r.m_scalar.i8 = v;
    return r;
}
Value Value::FromUInt8(std::uint8_t v) {
    Value r(UInt8);
    r.m_scalar.u8 = v;
    return r;
}
Value Value::FromUInt16(std::uint16_t v) {
    Value r(UInt16);
    r.m_scalar.u16 = v;
    return r;
}
Value Value::FromBool(bool v) {
    Value r(Bool);
    r.m_scalar.b = v ? 1 : 0;
    return r;
}
Value Value::FromCurrency(CY v) {
    Value r(Currency);
    r.m_currency = v;
    return r;
}
Value Value::FromBlob(const QByteArray& v) {
    Value r(Blob);
    r.m_blob = v;
    return r;
}

Value Value::FromVariant(const Variant& v) {
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL:
        return Value();
    case VT_I1:
        return FromInt8(v.cVal);
    case VT_UI1:
        return FromUInt8(v.bVal);
    case VT_I2:
        return Value(static_cast<short>(v.iVal));
    case VT_UI2:
        return FromUInt16(v.uiVal);
    case VT_I4:
        return Value(static_cast<int>(v.lVal));
    case VT_UI4:
        return Value(static_cast<unsigned>(v.ulVal));
    case VT_R4:
        return Value(v.fltVal);
    case VT_R8:
        return Value(v.dblVal);
    case VT_BOOL:
        return FromBool(v.boolVal != 0);
    case VT_CY:
        return FromCurrency(v.cyVal);
    case VT_DATE:
        return FromDateTime(DateTimeFromOleDate(v.date));
    case VT_BSTR:
        return FromText(v.bstrVal);
    case VT_DECIMAL:
        return Value(v.decVal);
    default:
        ThrowHresult(E_INVALIDARG);
    }
}

// ---- readers ----

bool Value::IsNull() const {
    switch (m_type) {
    case Null:
        return true;
    case Text:
        return m_text.IsEmpty();
    case DateTime:
        return m_dateTime.isNull();
    case Date:
        return !m_date.isValid();
    case Time:
        return m_time.isNull();
    case Blob:
        return m_blob.isEmpty();
    default:
        return false;
    }
}

std::int32_t Value::ToInt() const {
    switch (m_type) {
    case Int8:
        return m_scalar.i8;
    case UInt8:
    case Bool:
        return m_scalar.u8;
    case Int16:
        return m_scalar.i16;
    case UInt16:
        return m_scalar.u16;
    case Int32:
    case UInt32:
        return m_scalar.i32;
    case Float:
        return TruncateToInt32(m_scalar.f);
    case Double:
        return TruncateToInt32(m_scalar.d);
    case Decimal: {
        std::int32_t r = 0;
        return SUCCEEDED(VarI4FromDec(&m_decimal, &r)) ? r : 0;
    }
    case Currency: {
        std::int32_t r = 0;
        return SUCCEEDED(VarI4FromCy(m_currency, &r)) ? r : 0;
    }
    default:
        return SaturatingAtoi(ToAnsi().constData());
    }
}

double Value::ToDouble() const {
    switch (m_type) {
    case Null:
        return 0;
    case Int8:
    case UInt8:
    case Int16:
    case UInt16:
    case Int32:
    case UInt32:
    case Bool:
        return ToInt();
    case Float:
        return m_scalar.f;
    case Double:
        return m_scalar.d;
    case Decimal: {
        double r = 0;
        return SUCCEEDED(VarR8FromDec(&m_decimal, &r)) ? r : std::numeric_limits<double>::quiet_NaN();
    }
    case Currency: {
        double r = 0;
        return SUCCEEDED(VarR8FromCy(m_currency, &r)) ? r : std::numeric_limits<double>::quiet_NaN();
    }
    default:
        return ParseDouble(ToString());
    }
}

bool Value::operator==(bool b) const {
    if (IsNull())
        return false;
    return (ToInt() != 0) == b;
}

QByteArray Value::ToAnsi() const {
    switch (m_type) {
    case Int8:
    case Int16:
    case Int32:
        return QByteArray::number(ToInt());
    case UInt8:
    case UInt16:
        return QByteArray::number(ToInt());
    case UInt32:
        return QByteArray::number(m_scalar.u32);
    case Float:
    case Double:
        // "%g" without the C library's locale: always a decimal point.
        return QByteArray::number(ToDouble(), 'g', 6);
    case Bool:
        return m_scalar.b ? "1" : "0";
    case Text:
        if (m_text.CodePage() != CP_ACP || !m_text.IsEmpty())
            return m_text.ToCodePage(CP_ACP);
        return m_text.Bytes();
    case DateTime:
        return m_dateTime.isValid() ? m_dateTime.toString(Qt::ISODate).toUtf8() : QByteArray();
    case Date:
        return m_date.isValid() ? m_date.toString(Qt::ISODate).toUtf8() : QByteArray();
    case Time:
        return m_time.isValid() ? m_time.toString(Qt::ISODate).toUtf8() : QByteArray();
    case Decimal: {
        QString text;
        const HRESULT hr = VarBstrFromDec(&m_decimal, LOCALE_USER_DEFAULT, 0, &text);
        if (FAILED(hr))
            ThrowHresult(hr);
        return text.toUtf8();
    }
    case Currency: {
        QString text;
        const HRESULT hr = VarBstrFromCy(m_currency, LOCALE_USER_DEFAULT, 0, &text);
        if (FAILED(hr))
            ThrowHresult(hr);
        return text.toUtf8();
    }
    case Blob:
        return m_blob;
    case Null:
        break;
    }
    return QByteArray();
}

QString Value::ToString() const {
    switch (m_type) {
    case Text:
        return m_text.ToWide();
    case Int8:
    case Int16:
    case Int32:
    case UInt8:
    case UInt16:
        return QString::number(ToInt()); // ids: the text ToAnsi makes, without a detour through bytes
    case UInt32:
        return QString::number(m_scalar.u32);
    default:
        return EncodedText::Decode(CP_ACP, ToAnsi());
    }
}

QString Value::ToQString() const {
    if (m_type == Text)
        return m_text.ToQString();
    return EncodedText::Decode(CP_ACP, ToAnsi());
}

std::string Value::ToStdString() const {
    const QByteArray bytes = m_type == Blob ? m_blob : ToAnsi();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

Variant Value::ToVariant() const {
    switch (m_type) {
    case Null:
        return Variant();
    case Int8:
        return Variant::FromI1(m_scalar.i8);
    case UInt8:
        return Variant::FromUI1(m_scalar.u8);
    case Int16:
        return Variant::FromI2(m_scalar.i16);
    case UInt16:
        return Variant::FromUI2(m_scalar.u16);
    case Int32:
        return Variant::FromI4(m_scalar.i32);
    case UInt32:
        return Variant::FromUI4(m_scalar.u32);
    case Float:
        return Variant::FromR4(m_scalar.f);
    case Double:
        return Variant::FromR8(m_scalar.d);
    case Bool: {
        // 1 for true, as the stored data expects (not VARIANT_TRUE).
        Variant v = Variant::FromBool(false);
        v.boolVal = m_scalar.b ? 1 : 0;
        return v;
    }
    case Text:
        return Variant::FromBstr(m_text.ToWide());
    case DateTime:
        if (!m_dateTime.isValid())
            return Variant();
        return Variant::FromR8(OleDateOf(m_dateTime.date(), m_dateTime.time()));
    case Date:
        if (!m_date.isValid())
            return Variant();
        return Variant::FromR8(OleDateOf(m_date, QTime(0, 0)));
    case Time: {
        if (!m_time.isValid())
            return Variant();
        // A time of day is the fraction of day 0 (30 December 1899).
        const int seconds = m_time.hour() * 3600 + m_time.minute() * 60 + m_time.second();
        return Variant::FromDate(seconds / 86400.0);
    }
    case Decimal:
        return Variant::FromDecimal(m_decimal);
    case Currency:
        return Variant::FromCy(m_currency);
    case Blob:
        ThrowHresult(E_INVALIDARG);
    }
    return Variant();
}

QDate Value::ToDate() const {
    return m_type == Date ? m_date : QDate();
}

QDateTime Value::ToDateTime() const {
    return m_type == DateTime ? m_dateTime : QDateTime();
}

// ---- ValueRef ----

Value ValueRef::Read() const {
    if (!m_ptr)
        return Value();
    switch (m_type) {
    case Value::Int8:
        return Value::FromInt8(*static_cast<std::int8_t*>(m_ptr));
    case Value::UInt8:
        return Value::FromUInt8(*static_cast<std::uint8_t*>(m_ptr));
    case Value::Int16:
        return Value(static_cast<short>(*static_cast<std::int16_t*>(m_ptr)));
    case Value::UInt16:
        return Value::FromUInt16(*static_cast<std::uint16_t*>(m_ptr));
    case Value::Int32:
        return Value(static_cast<int>(*static_cast<std::int32_t*>(m_ptr)));
    case Value::UInt32:
        return Value(static_cast<unsigned>(*static_cast<std::uint32_t*>(m_ptr)));
    case Value::Float:
        return Value(*static_cast<float*>(m_ptr));
    case Value::Double:
        return Value(*static_cast<double*>(m_ptr));
    case Value::Bool:
        return Value::FromBool(*static_cast<bool*>(m_ptr));
    case Value::Text:
        return Value::FromEncodedText(*static_cast<EncodedText*>(m_ptr));
    case Value::DateTime:
        return Value::FromDateTime(*static_cast<QDateTime*>(m_ptr));
    case Value::Date:
        return Value(*static_cast<QDate*>(m_ptr));
    case Value::Time:
        return Value(*static_cast<QTime*>(m_ptr));
    case Value::Currency:
        return Value::FromCurrency(*static_cast<CY*>(m_ptr));
    case Value::Blob:
        return Value::FromBlob(*static_cast<QByteArray*>(m_ptr));
    default:
        return Value();
    }
}

// ---- driver helpers ----

DECIMAL ToDecimal(double v) {
    DECIMAL d{};
    const HRESULT hr = VarDecFromR8(v, &d);
    if (FAILED(hr))
        ThrowHresult(hr);
    return d;
}

CY CurrencyFromDecimal(const DECIMAL& v) {
    CY c{0};
    const HRESULT hr = VarCyFromDec(&v, &c);
    if (FAILED(hr))
        ThrowHresult(hr);
    return c;
}

QDateTime DateTimeFromOleDate(DATE v) {
    SYSTEMTIME st{};
    if (!VariantTimeToSystemTime(v, &st))
        return QDateTime();
    return QDateTime(QDate(st.wYear, st.wMonth, st.wDay), QTime(st.wHour, st.wMinute, st.wSecond, 0), Qt::UTC);
}

} // namespace sql
