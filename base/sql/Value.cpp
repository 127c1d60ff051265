#include "base/sql/Value.h"

namespace sql {

Value::Value(Type type) : m_type(type)
{
    m_scalar.raw = 0;
    m_decimal = DECIMAL{};
    m_currency = CY{0};
}

Value::Value() : Value(Null) {}
Value::Value(short v) : Value(Int16) { m_scalar.i16 = v; }
Value::Value(unsigned v) : Value(UInt32) { m_scalar.u32 = v; }
Value::Value(int v) : Value(Int32) { m_scalar.i32 = v; }
Value::Value(float v) : Value(Float) { m_scalar.f = v; }
Value::Value(double v) : Value(Double) { m_scalar.d = v; }
Value::Value(const DECIMAL& v) : Value(Decimal) { m_decimal = v; }
Value::Value(const QDate& v) : Value(Date) { m_date = v; }
Value::Value(const QTime& v) : Value(Time) { m_time = v; }
Value::Value(const Value& other) : Value(Null) { *this = other; }
Value& Value::operator=(const Value& other) { m_type = other.m_type; return *this; }
Value Value::FromDateTime(const QDateTime&) { return Value(); }
Value Value::FromVariant(const Variant&) { return Value(); }
Value Value::FromText(const QString&) { return Value(); }
Value Value::FromTextOrNull(const QString&) { return Value(); }
Value Value::FromQString(const QString&) { return Value(); }
Value Value::FromAnsi(const QByteArray&) { return Value(); }
Value Value::FromAnsiOrNull(const QByteArray&) { return Value(); }
Value Value::FromStdString(const std::string&) { return Value(); }
Value Value::FromEncodedText(const EncodedText&) { return Value(); }
Value Value::FromInt8(std::int8_t) { return Value(); }
Value Value::FromUInt8(std::uint8_t) { return Value(); }
Value Value::FromUInt16(std::uint16_t) { return Value(); }
Value Value::FromBool(bool) { return Value(); }
Value Value::FromCurrency(CY) { return Value(); }
Value Value::FromBlob(const QByteArray&) { return Value(); }
bool Value::IsNull() const { return true; }
std::int32_t Value::ToInt() const { return 0; }
double Value::ToDouble() const { return 0; }
bool Value::operator==(bool) const { return false; }
QByteArray Value::ToAnsi() const { return {}; }
QString Value::ToString() const { return {}; }
QString Value::ToQString() const { return {}; }
std::string Value::ToStdString() const { return {}; }
Variant Value::ToVariant() const { return {}; }
QDate Value::ToDate() const { return {}; }
QDateTime Value::ToDateTime() const { return {}; }
std::int32_t Value::IntegerForTruth() const { return 0; }
Value ValueRef::Read() const { return Value(); }
DECIMAL ToDecimal(double) { return {}; }
CY CurrencyFromDecimal(const DECIMAL&) { return {}; }
QDateTime DateTimeFromOleDate(DATE) { return {}; }

} // namespace sql
