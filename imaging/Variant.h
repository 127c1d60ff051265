#pragma once
// The values that cross the module's property interfaces, tagged with the
// VARIANT type codes the callers test: empty, 16- and 32-bit integers,
// doubles, texts, booleans, byte arrays (VT_ARRAY|VT_UI1) and references to
// imaging objects (VT_UNKNOWN).
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace pmvImage {

class Object; // the common root of the module's reference-counted objects

enum VarType : std::uint16_t {
    VT_EMPTY = 0,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_BOOL = 11,
    VT_UNKNOWN = 13,
    VT_UI1 = 17,
    VT_ARRAY = 0x2000,
    VT_ARRAY_UI1 = VT_ARRAY | VT_UI1,
};

class Variant {
public:
    Variant() = default;
    static Variant fromI2(std::int16_t v);
    static Variant fromI4(std::int32_t v);
    static Variant fromR8(double v);
    static Variant fromText(const QString& v);
    static Variant fromBool(bool v);
    static Variant fromBytes(const QByteArray& v);
    static Variant fromObject(std::shared_ptr<Object> v);

    std::uint16_t type() const { return m_type; }
    bool isEmpty() const { return m_type == VT_EMPTY; }

    // Numeric value of I2, I4, R8 and BOOL (VARIANT_TRUE is -1); 0 otherwise.
    std::int32_t toInt() const;
    double toDouble() const;
    bool toBool() const { return toInt() != 0; }
    const QString& toText() const { return m_text; }
    const QByteArray& toBytes() const { return m_bytes; }
    const std::shared_ptr<Object>& toObject() const { return m_object; }

    // Same type and value; objects compare by identity.
    friend bool operator==(const Variant& a, const Variant& b);
    friend bool operator!=(const Variant& a, const Variant& b) { return !(a == b); }

private:
    std::uint16_t m_type = VT_EMPTY;
    std::int32_t m_int = 0;
    double m_double = 0;
    QString m_text;
    QByteArray m_bytes;
    std::shared_ptr<Object> m_object;
};

} // namespace pmvImage
