#pragma once
// OLE Automation numeric types: DECIMAL (96-bit scaled integer) and CY
// (currency, a 64-bit integer counting 1/10000), with the conversions the
// program uses. Every conversion returns an HRESULT and writes its result only
// on success; values that do not fit give DISP_E_OVERFLOW. Where Windows
// rounds, it rounds half to even ("banker's rounding").
#include "platform/Hresult.h"
#include <QString>
#include <cstdint>

using LCID = std::uint32_t;
constexpr LCID LOCALE_USER_DEFAULT = 0x400; // the user's locale (QLocale())
constexpr LCID LOCALE_INVARIANT = 0x7F;     // "C" locale: '.' as decimal point

constexpr std::uint8_t DECIMAL_NEG = 0x80;
constexpr std::uint8_t DECIMAL_MAX_SCALE = 28;

// Same layout as Windows' DECIMAL: 16 bytes, the value is
// (-1)^(sign != 0) * (Hi32:Lo64) / 10^scale.
struct DECIMAL {
    std::uint16_t wReserved;
    std::uint8_t scale;
    std::uint8_t sign;
    std::uint32_t Hi32;
    std::uint64_t Lo64;
};
static_assert(sizeof(DECIMAL) == 16, "DECIMAL is 16 bytes");

// Currency: int64 / 10000.
struct CY {
    std::int64_t int64;
};
static_assert(sizeof(CY) == 8, "CY is 8 bytes");

bool operator==(const DECIMAL& a, const DECIMAL& b); // same bytes
inline bool operator!=(const DECIMAL& a, const DECIMAL& b) {
    return !(a == b);
}
inline bool operator==(CY a, CY b) {
    return a.int64 == b.int64;
}
inline bool operator!=(CY a, CY b) {
    return a.int64 != b.int64;
}

// Decimal from/to other types.
HRESULT VarDecFromR8(double in, DECIMAL* out); // 15 significant digits, like Windows
HRESULT VarDecFromI4(std::int32_t in, DECIMAL* out);
HRESULT VarDecFromI8(std::int64_t in, DECIMAL* out);
HRESULT VarDecFromCy(CY in, DECIMAL* out); // scale 4
HRESULT VarDecFromStr(const QString& in, LCID lcid, std::uint32_t flags, DECIMAL* out);
HRESULT VarCyFromDec(const DECIMAL* in, CY* out);           // rounded half to even at 4 places
HRESULT VarI4FromDec(const DECIMAL* in, std::int32_t* out); // rounded half to even
HRESULT VarI8FromDec(const DECIMAL* in, std::int64_t* out); // rounded half to even
HRESULT VarR8FromDec(const DECIMAL* in, double* out);
// Decimal text with the locale's decimal point, '-' for negatives, no grouping
// and no trailing fraction zeros.
HRESULT VarBstrFromDec(const DECIMAL* in, LCID lcid, std::uint32_t flags, QString* out);

// Currency from/to other types.
HRESULT VarCyFromR8(double in, CY* out); // rounded half to even at 4 places
HRESULT VarCyFromI4(std::int32_t in, CY* out);
HRESULT VarCyFromStr(const QString& in, LCID lcid, std::uint32_t flags, CY* out);
HRESULT VarI4FromCy(CY in, std::int32_t* out); // rounded half to even
HRESULT VarR8FromCy(CY in, double* out);
HRESULT VarBstrFromCy(CY in, LCID lcid, std::uint32_t flags, QString* out);

// Comparison of two decimals by value: VARCMP_LT (0), VARCMP_EQ (1), VARCMP_GT (2).
constexpr HRESULT VARCMP_LT = 0;
constexpr HRESULT VARCMP_EQ = 1;
constexpr HRESULT VARCMP_GT = 2;
HRESULT VarDecCmp(const DECIMAL* a, const DECIMAL* b);
