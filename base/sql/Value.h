#pragma once
// sql::Value: one tagged value crossing the database access layer, as a
// statement parameter or a column of a result row. All payload slots exist
// side by side (the nine scalar kinds share one); only the slot of the current
// type is meaningful.
//
// Failures: an unsupported VARIANT type, ToVariant of a blob and failing
// decimal or currency conversions throw a plain `long` holding the HRESULT;
// VariantClear and string allocation failures throw ComError; out of memory
// in the numeric conversions throws std::bad_alloc.
//
// Date-times made by this layer are QDateTimes marked Qt::UTC holding the
// wall-clock time as stored; no time-zone conversion is applied.
#include "base/sql/EncodedText.h"
#include "platform/Decimal.h"
#include "platform/OleDate.h"
#include "platform/Variant.h"
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <string>

namespace sql {

class Value {
public:
    enum Type : std::int32_t {
        Null = 0,
        Int8 = 1,
        UInt8 = 2,
        Int16 = 3,
        UInt16 = 4,
        Int32 = 5,
        UInt32 = 6,
        Float = 7,
        Double = 8,
        Bool = 9,
        Text = 10,
        DateTime = 11,
        Date = 12,
        Time = 13,
        Decimal = 14,
        Currency = 15,
        Blob = 16,
    };

    Value();                 // Null
    Value(short v);          // Int16
    Value(unsigned v);       // UInt32
    Value(int v);            // Int32
    Value(float v);          // Float
    Value(double v);         // Double
    Value(const DECIMAL& v); // Decimal
    Value(const QDate& v);   // Date
    Value(const QTime& v);   // Time
    // No implicit Bool or Text: use FromBool and the text factories.
    Value(bool) = delete;
    Value(const char*) = delete;

    // Copying copies the type and only the slot of that type.
    Value(const Value& other);
    Value& operator=(const Value& other);
    // Moving takes the slot's text, bytes or date-time without copying; the
    // source keeps its type with an emptied slot.
    Value(Value&& other) noexcept;
    Value& operator=(Value&& other) noexcept;

    static Value FromDateTime(const QDateTime& v);
    // By the VARIANT's type; unsupported types throw long(E_INVALIDARG).
    static Value FromVariant(const Variant& v);
    // Text stored as UTF-8 (code page 65001); an empty string gives an empty
    // text, not null. The OrNull forms give null for an empty string.
    static Value FromText(const QString& v);
    static Value FromTextOrNull(const QString& v);
    static Value FromQString(const QString& v);
    // 8-bit text in the ANSI code page (0), bytes as given.
    static Value FromAnsi(const QByteArray& v);
    static Value FromAnsiOrNull(const QByteArray& v);
    static Value FromStdString(const std::string& v);
    static Value FromEncodedText(const EncodedText& v);
    // The remaining types, for the drivers.
    static Value FromInt8(std::int8_t v);
    static Value FromUInt8(std::uint8_t v);
    static Value FromUInt16(std::uint16_t v);
    static Value FromBool(bool v);
    static Value FromCurrency(CY v);
    static Value FromBlob(const QByteArray& v);

    // In-place setters, for the drivers' row reads: the value takes the type
    // and the slot of that type; the other slots keep what they held (no
    // reader looks at them). A read into one reused value then builds no
    // whole value per column.
    void SetNull() { m_type = Null; }
    void SetInt16(std::int16_t v) { SetScalar(Int16).i16 = v; }
    void SetUInt16(std::uint16_t v) { SetScalar(UInt16).u16 = v; }
    void SetInt32(std::int32_t v) { SetScalar(Int32).i32 = v; }
    void SetUInt32(std::uint32_t v) { SetScalar(UInt32).u32 = v; }
    void SetFloat(float v) { SetScalar(Float).f = v; }
    void SetDouble(double v) { SetScalar(Double).d = v; }
    void SetDecimal(const DECIMAL& v) {
        m_type = Decimal;
        m_decimal = v;
    }
    void SetDateTime(const QDateTime& v) {
        m_type = DateTime;
        m_dateTime = v;
    }
    void SetDateTime(QDateTime&& v) {
        m_type = DateTime;
        m_dateTime = std::move(v);
    }
    void SetDate(const QDate& v) {
        m_type = Date;
        m_date = v;
    }
    void SetTime(const QTime& v) {
        m_type = Time;
        m_time = v;
    }
    // The bytes are copied, into the slot's own buffer when it has room and
    // nobody shares it.
    void SetText(std::int32_t codePage, const char* bytes, int length);
    void SetBlob(const char* bytes, int length);

    Type GetType() const { return m_type; }

    bool IsNull() const;
    std::int32_t ToInt() const;
    double ToDouble() const;
    // Truth test: null is false whatever the argument; otherwise
    // (ToInt-like integer != 0) == b.
    bool operator==(bool b) const;
    QByteArray ToAnsi() const;
    QString ToString() const;
    QString ToCString() const { return ToString(); }
    QString ToQString() const;
    std::string ToStdString() const;
    Variant ToVariant() const;
    // The date of a Date value, else the invalid date.
    QDate ToDate() const;
    // The date-time of a DateTime value, else a null date-time.
    QDateTime ToDateTime() const;

    // Raw slots, for the drivers; only the slot of GetType() is meaningful.
    const void* ScalarData() const { return &m_scalar; }
    void* ScalarData() { return &m_scalar; }
    std::int8_t GetInt8() const { return m_scalar.i8; }
    std::uint8_t GetUInt8() const { return m_scalar.u8; }
    std::int16_t GetInt16() const { return m_scalar.i16; }
    std::uint16_t GetUInt16() const { return m_scalar.u16; }
    std::int32_t GetInt32() const { return m_scalar.i32; }
    std::uint32_t GetUInt32() const { return m_scalar.u32; }
    float GetFloat() const { return m_scalar.f; }
    double GetDouble() const { return m_scalar.d; }
    bool GetBool() const { return m_scalar.b != 0; }
    const EncodedText& GetText() const { return m_text; }
    const QDateTime& GetDateTime() const { return m_dateTime; }
    const QDate& GetDate() const { return m_date; }
    const QTime& GetTime() const { return m_time; }
    const DECIMAL& GetDecimal() const { return m_decimal; }
    CY GetCurrency() const { return m_currency; }
    const QByteArray& GetBlob() const { return m_blob; }

private:
    union Scalar {
        std::int8_t i8;
        std::uint8_t u8;
        std::int16_t i16;
        std::uint16_t u16;
        std::int32_t i32;
        std::uint32_t u32;
        float f;
        double d;
        std::uint8_t b;
        std::uint64_t raw;
    };

    explicit Value(Type type);
    Scalar& SetScalar(Type type) {
        m_type = type;
        return m_scalar;
    }

    Type m_type = Null;
    Scalar m_scalar;
    DECIMAL m_decimal;
    CY m_currency;
    QDateTime m_dateTime;
    QDate m_date;
    QTime m_time;
    EncodedText m_text;
    QByteArray m_blob;
};

// A typed reference to a caller's variable, for binding by reference.
// Codes 1 to 8: the scalar of that width; 9: bool; 10: EncodedText;
// 11: QDateTime; 12: QDate; 13: QTime; 15: CY; 16: QByteArray; 0: none.
class ValueRef {
public:
    ValueRef() = default; // null
    ValueRef(std::int8_t* v) : m_type(Value::Int8), m_ptr(v) {}
    ValueRef(std::uint8_t* v) : m_type(Value::UInt8), m_ptr(v) {}
    ValueRef(std::int16_t* v) : m_type(Value::Int16), m_ptr(v) {}
    ValueRef(std::uint16_t* v) : m_type(Value::UInt16), m_ptr(v) {}
    ValueRef(std::int32_t* v) : m_type(Value::Int32), m_ptr(v) {}
    ValueRef(std::uint32_t* v) : m_type(Value::UInt32), m_ptr(v) {}
    ValueRef(float* v) : m_type(Value::Float), m_ptr(v) {}
    ValueRef(double* v) : m_type(Value::Double), m_ptr(v) {}
    ValueRef(bool* v) : m_type(Value::Bool), m_ptr(v) {}
    ValueRef(EncodedText* v) : m_type(Value::Text), m_ptr(v) {}
    ValueRef(QDateTime* v) : m_type(Value::DateTime), m_ptr(v) {}
    ValueRef(QDate* v) : m_type(Value::Date), m_ptr(v) {}
    ValueRef(QTime* v) : m_type(Value::Time), m_ptr(v) {}
    ValueRef(CY* v) : m_type(Value::Currency), m_ptr(v) {}
    ValueRef(QByteArray* v) : m_type(Value::Blob), m_ptr(v) {}

    Value::Type GetType() const { return m_type; }
    void* Pointer() const { return m_ptr; }
    bool IsNullRef() const { return m_type == Value::Null || m_ptr == nullptr; }

    // The referenced variable's current value as a Value (null for a null
    // reference).
    Value Read() const;

private:
    Value::Type m_type = Value::Null;
    void* m_ptr = nullptr;
};

// Helpers used by the drivers. Failures throw the HRESULT as a plain long.
DECIMAL ToDecimal(double v);              // VarDecFromR8
CY CurrencyFromDecimal(const DECIMAL& v); // VarCyFromDec
// An OLE date as a UTC-marked QDateTime of its wall clock (seconds); a date
// outside the OLE range gives a null QDateTime.
QDateTime DateTimeFromOleDate(DATE v);

} // namespace sql
