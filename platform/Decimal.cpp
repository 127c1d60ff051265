/*
 * Converts DECIMAL and CY values to and from integers, doubles and text, and compares decimals.
 * Incoming decimals are checked, split into a 128-bit mantissa, scale and sign, worked on as
 * integers and joined again, with ties rounded to even. Text passes through three steps: affixes
 * are stripped, digits and exponent are scanned, and the digits are rounded to fit. Currency
 * reaches text and 32-bit integers by way of a decimal with four places. Failures come back as
 * HRESULTs.
 */
#include "platform/Decimal.h"
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

// The arithmetic runs on 128-bit unsigned integers: a decimal's mantissa has
// 96 bits, and 10^28 times a 64-bit number still fits.
using u128 = unsigned __int128;

namespace {

// 2^96 is about 7.9 x 10^28, so 28 digits always fit and 29 digits only sometimes; the 29s further
// down come from this.
const u128 kMantissaLimit = u128(1) << 96; // mantissas are below this

// The result fits 128 bits up to n = 38; callers must bound n before they call.
u128 Pow10(int n) {
    u128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// The value is mantissa / 10^scale. A zero taken from a caller's DECIMAL may still have negative
// set, so code that looks at the sign checks the mantissa as well.
struct Parts {
    u128 mantissa;
    int scale;
    bool negative;
};

// Does no checking; callers run IsWellFormed first.
Parts Split(const DECIMAL& d) {
    return {(u128(d.Hi32) << 64) | d.Lo64, d.scale, (d.sign & DECIMAL_NEG) != 0};
}

// Keeps the scale within 28, which also bounds the powers of ten computed from it.
bool IsWellFormed(const DECIMAL& d) {
    return d.scale <= DECIMAL_MAX_SCALE && (d.sign & ~DECIMAL_NEG) == 0;
}

// Builds the DECIMAL; false when the mantissa has more than 96 bits.
bool Join(u128 mantissa, int scale, bool negative, DECIMAL* out) {
    // A scale outside 0 to 28 is refused too, and out is left untouched on failure.
    if (mantissa >= kMantissaLimit || scale < 0 || scale > DECIMAL_MAX_SCALE)
        return false;
    // Starting from all zeros matters because operator== compares the raw bytes.
    DECIMAL d{};
    d.scale = static_cast<std::uint8_t>(scale);
    // Zero never gets a sign, so that a rounded-away negative has the same bytes as plain zero.
    d.sign = negative && mantissa != 0 ? DECIMAL_NEG : 0;
    d.Hi32 = static_cast<std::uint32_t>(mantissa >> 64);
    d.Lo64 = static_cast<std::uint64_t>(mantissa);
    *out = d;
    return true;
}

// value / divisor, rounded half to even.
u128 DivideRoundHalfEven(u128 value, u128 divisor) {
    // 25 / 10 gives q = 2 and r = 5, a tie with q even, so 2 stays; 35 / 10 ties with q = 3 and
    // becomes 4.
    u128 q = value / divisor;
    const u128 r = value % divisor;
    const u128 twice = r * 2;
    if (twice > divisor || (twice == divisor && (q & 1)))
        ++q;
    return q;
}

// The magnitude rounded half to even to `places` decimal places (places <= 4
// here, so the product cannot leave 128 bits).
u128 Rescale(const Parts& p, int places) {
    // For four places, 123.45 (12345, scale 2) becomes 1234500, while 1.00005 (100005, scale 5) is
    // divided by 10, ties and becomes 10000.
    if (p.scale <= places)
        return p.mantissa * Pow10(places - p.scale);
    return DivideRoundHalfEven(p.mantissa, Pow10(p.scale - places));
}

QString Digits(u128 v) {
    // The loop below would write no digit for zero.
    if (v == 0)
        return QStringLiteral("0");
    // Filled from the end, since the digits come out lowest first. The largest 128-bit number has
    // 39 digits, so 48 leaves room for the terminator.
    char buf[48];
    int i = sizeof buf;
    buf[--i] = '\0';
    while (v != 0) {
        buf[--i] = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    }
    return QString::fromLatin1(buf + i);
}

// An identifier other than the invariant one selects the application's default locale, whichever
// locale it names.
QChar DecimalPoint(LCID lcid) {
    if (lcid == LOCALE_INVARIANT)
        return QLatin1Char('.');
    return QLocale().decimalPoint();
}

// Signed integer from a decimal, rounded half to even, within [min, max].
HRESULT ToInteger(const DECIMAL* in, std::int64_t min, std::uint64_t maxMagnitudePositive, std::int64_t* out) {
    if (!in || !out)
        return E_INVALIDARG;
    if (!IsWellFormed(*in))
        return E_INVALIDARG;
    const Parts p = Split(*in);
    // Rounding comes before the range check: for 32 bits, 2147483647.4 passes, but 2147483647.5
    // rounds to 2147483648 and overflows.
    const u128 m = Rescale(p, 0);
    if (p.negative) {
        // The magnitude of min, formed without negating min itself, which would overflow for 64
        // bits. A value equal to it is returned as min directly for the same reason.
        const u128 limit = static_cast<u128>(-(min + 1)) + 1;
        if (m > limit)
            return DISP_E_OVERFLOW;
        *out = m == limit ? min : -static_cast<std::int64_t>(m);
    } else {
        if (m > maxMagnitudePositive)
            return DISP_E_OVERFLOW;
        *out = static_cast<std::int64_t>(m);
    }
    return S_OK;
}

} // namespace

// Compares representation, not value: 1.0 and 1.00 differ here because their scales differ.
// VarDecCmp compares by value.
bool operator==(const DECIMAL& a, const DECIMAL& b) {
    return std::memcmp(&a, &b, sizeof(DECIMAL)) == 0;
}

HRESULT VarDecFromR8(double in, DECIMAL* out) {
    if (!out)
        return E_INVALIDARG;
    if (!std::isfinite(in))
        return DISP_E_OVERFLOW;
    // Also catches negative zero, which becomes plain zero.
    if (in == 0) {
        Join(0, 0, false, out);
        return S_OK;
    }
    // Like Windows, keep 15 significant digits (what a double reliably holds).
    char buf[64];
    // For 0.1 the text is "1.00000000000000e-01": the mantissa is 10^14, the power -1 - 14 = -15,
    // and stripping zeros below leaves 1 with scale 1.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(in));
    // buf: "d.dddddddddddddde[+-]xx"
    u128 mantissa = 0;
    const char* c = buf;
    // Skips whatever is not a digit, so the decimal point of the C library's locale does not
    // matter.
    for (; *c && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9')
            mantissa = mantissa * 10 + static_cast<unsigned>(*c - '0');
    const int exponent = std::atoi(c + 1);
    int power = exponent - 14; // value = mantissa * 10^power
    if (power >= 0) {
        if (power > 14) // at least 10^14 * 10^15, above the 96-bit limit
            return DISP_E_OVERFLOW;
        mantissa *= Pow10(power);
        if (mantissa >= kMantissaLimit)
            return DISP_E_OVERFLOW;
        power = 0;
    }
    int scale = -power;
    if (scale > DECIMAL_MAX_SCALE) {
        // A mantissa of 15 digits divided by 10^17 or more is far below one half, so zero is exact
        // rounding. The shortcut also keeps Pow10 in range: 1e-300 would ask for 10^286.
        const int drop = scale - DECIMAL_MAX_SCALE;
        mantissa = drop > 16 ? 0 : DivideRoundHalfEven(mantissa, Pow10(drop));
        scale = DECIMAL_MAX_SCALE;
    }
    // Reduces the result to the smallest scale that holds it exactly.
    while (scale > 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        --scale;
    }
    if (mantissa == 0)
        scale = 0;
    // Cannot fail: the mantissa is below the limit and the scale lies in 0 to 28 by now.
    Join(mantissa, scale, in < 0, out);
    return S_OK;
}

HRESULT VarDecFromI4(std::int32_t in, DECIMAL* out) {
    return VarDecFromI8(in, out);
}

HRESULT VarDecFromI8(std::int64_t in, DECIMAL* out) {
    if (!out)
        return E_INVALIDARG;
    // Adding 1 before negating avoids overflow for the lowest 64-bit number; for -5 it is -(-4) +
    // 1 = 5.
    const u128 magnitude = in < 0 ? u128(-(in + 1)) + 1 : u128(in);
    Join(magnitude, 0, in < 0, out);
    return S_OK;
}

HRESULT VarDecFromCy(CY in, DECIMAL* out) {
    if (!out)
        return E_INVALIDARG;
    const u128 magnitude = in.int64 < 0 ? u128(-(in.int64 + 1)) + 1 : u128(in.int64);
    // Currency counts ten-thousandths, hence scale 4. Trailing zeros are kept: 12500 becomes
    // 1.2500, not 1.25.
    Join(magnitude, 4, in.int64 < 0, out);
    return S_OK;
}

namespace {

// Takes the sign, the parentheses of a negative and the locale's currency
// symbol off the trimmed text; whether the number is negative.
bool StripNumberAffixes(QString& text, const QLocale& locale) {
    bool negative = false;
    // Takes one sign from the chosen end, together with the blanks this exposes, and tells whether
    // it found one.
    auto takeSign = [&](bool atFront) {
        if (text.isEmpty())
            return false;
        const QChar c = atFront ? text.front() : text.back();
        if (c != QLatin1Char('-') && c != QLatin1Char('+'))
            return false;
        negative = c == QLatin1Char('-');
        text = (atFront ? text.mid(1) : text.left(text.size() - 1)).trimmed();
        return true;
    };
    auto takeCurrency = [&]() {
        const QString symbol = locale.currencySymbol();
        if (symbol.isEmpty())
            return;
        if (text.startsWith(symbol))
            text = text.mid(symbol.size()).trimmed();
        else if (text.endsWith(symbol))
            text = text.left(text.size() - symbol.size()).trimmed();
    };
    // Parentheses replace a sign: the "-5" left from "(-5)" is not stripped further, and the scan
    // rejects it.
    if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'))) {
        text = text.mid(1, text.size() - 2).trimmed();
        negative = true;
    } else {
        // The symbol may stand outside or inside the sign, so it is looked for before and after.
        // The end is searched for a sign only when the front had none, so "-5-" fails in the scan.
        takeCurrency();
        if (!takeSign(true))
            takeSign(false);
    }
    takeCurrency();
    return negative;
}

// One pass over the bare number: its significant digits (no leading zeros)
// and the power of ten they are scaled by. Group separators count only
// between digits of the integer part.
HRESULT ScanDecimalDigits(const QString& text, QChar point, QChar group, QByteArray& digits, int& exponent) {
    // Expects digits to arrive empty, as it only appends. "0012.340" gives "12340" with exponent
    // -3, and "0.05" gives "5" with -2, because a skipped zero after the point still counts as a
    // place.
    exponent = 0;
    int i = 0;
    bool anyDigit = false;
    auto isDigit = [&](int at) {
        return at < text.size() && text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9');
    };
    for (; i < text.size(); ++i) {
        if (isDigit(i)) {
            anyDigit = true;
            if (!digits.isEmpty() || text[i] != QLatin1Char('0'))
                digits += static_cast<char>(text[i].unicode());
        } else if (text[i] == group && group != point && anyDigit && isDigit(i + 1)) {
            continue;
        } else {
            break;
        }
    }
    if (i < text.size() && text[i] == point) {
        for (++i; isDigit(i); ++i) {
            anyDigit = true;
            if (!digits.isEmpty() || text[i] != QLatin1Char('0'))
                digits += static_cast<char>(text[i].unicode());
            --exponent;
        }
    }
    // Tested apart from digits, which stays empty for a valid zero such as "0.00".
    if (!anyDigit)
        return DISP_E_TYPEMISMATCH;
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
            expNegative = text[i++] == QLatin1Char('-');
        if (!isDigit(i))
            return DISP_E_TYPEMISMATCH;
        long e = 0;
        // The cap keeps a long exponent from overflowing while its digits are still consumed;
        // 100000 is far outside the decimal range anyway.
        for (; isDigit(i); ++i)
            e = std::min(e * 10 + (text[i].unicode() - '0'), 100000L);
        exponent += static_cast<int>(expNegative ? -e : e);
    }
    // Leftover characters, such as a blank inside the number or a second point, make the whole
    // text invalid.
    return i == text.size() ? S_OK : DISP_E_TYPEMISMATCH;
}

// The digits times ten to the exponent as a decimal; digits beyond 28
// places or 96 bits are rounded off half to even.
HRESULT RoundDigitsIntoDecimal(const QByteArray& digits, int exponent, bool negative, DECIMAL* out) {
    // No significant digit means zero, whatever the exponent or sign.
    if (digits.isEmpty()) {
        Join(0, 0, false, out);
        return S_OK;
    }
    const int n = digits.size();
    if (exponent >= 0) {
        // The first digit is not zero, so more than 29 places means at least 10^29, above 96 bits.
        // With exactly 29, Join decides: 1e28 fits and 8e28 does not.
        if (n + exponent > 29)
            return DISP_E_OVERFLOW;
        u128 mantissa = 0;
        for (char d : digits)
            mantissa = mantissa * 10 + static_cast<unsigned>(d - '0');
        mantissa *= Pow10(exponent);
        if (!Join(mantissa, 0, negative, out))
            return DISP_E_OVERFLOW;
        return S_OK;
    }
    // Drop digits from the right until the scale and the mantissa fit.
    const int firstDrop = std::max({0, -exponent - DECIMAL_MAX_SCALE, n - 29});
    if (firstDrop > n) { // below half of the smallest step: zero
        Join(0, 0, false, out);
        return S_OK;
    }
    // Each try starts again from the original digits, so the result is rounded once and not in
    // stages. A further digit goes only when Join refuses the mantissa.
    for (int drop = firstDrop; drop <= n; ++drop) {
        const int scale = -exponent - drop;
        // No decimal places are left to give up, so the integer part itself is too large.
        if (scale < 0)
            return DISP_E_OVERFLOW;
        u128 mantissa = 0;
        for (int k = 0; k < n - drop; ++k)
            mantissa = mantissa * 10 + static_cast<unsigned>(digits[k] - '0');
        if (drop > 0) {
            // A tie is a 5 followed only by zeros. 6e-29 drops its one digit and rounds up to 1 at
            // scale 28; 5e-29 is a tie with 0 and becomes zero.
            const int first = digits[n - drop] - '0';
            bool sticky = false;
            for (int k = n - drop + 1; k < n && !sticky; ++k)
                sticky = digits[k] != '0';
            if (first > 5 || (first == 5 && (sticky || (mantissa & 1))))
                ++mantissa;
        }
        if (Join(mantissa, scale, negative, out))
            return S_OK;
    }
    return DISP_E_OVERFLOW;
}

} // namespace

// Reads a number as OLE Automation does by default: blanks around it, a
// leading or trailing sign or parentheses for negatives, the locale's currency
// symbol, group separators in the integer part, the decimal point and an
// exponent. Digits beyond 28 places or 96 bits are rounded off half to even.
HRESULT VarDecFromStr(const QString& in, LCID lcid, std::uint32_t, DECIMAL* out) {
    if (!out)
        return E_INVALIDARG;
    // Must use the same rule as DecimalPoint, so that the point, the separator and the currency
    // symbol belong to one locale.
    const QLocale locale = lcid == LOCALE_INVARIANT ? QLocale::c() : QLocale();
    const QChar point = DecimalPoint(lcid);
    const QChar group = lcid == LOCALE_INVARIANT ? QLatin1Char(',') : locale.groupSeparator();
    QString text = in.trimmed();
    const bool negative = StripNumberAffixes(text, locale);
    QByteArray digits;
    int exponent = 0;
    const HRESULT scanned = ScanDecimalDigits(text, point, group, digits, exponent);
    if (FAILED(scanned))
        return scanned;
    return RoundDigitsIntoDecimal(digits, exponent, negative, out);
}

HRESULT VarCyFromDec(const DECIMAL* in, CY* out) {
    std::int64_t units = 0;
    if (!in || !out || !IsWellFormed(*in))
        return E_INVALIDARG;
    const Parts p = Split(*in);
    const u128 m = Rescale(p, 4);
    const u128 maxPositive = static_cast<u128>(std::numeric_limits<std::int64_t>::max());
    if (p.negative) {
        // The negative side reaches one unit further, to 2^63. That magnitude is mapped to the
        // minimum directly, since it has no positive 64-bit form to negate.
        if (m > maxPositive + 1)
            return DISP_E_OVERFLOW;
        units = m == maxPositive + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(m);
    } else {
        if (m > maxPositive)
            return DISP_E_OVERFLOW;
        units = static_cast<std::int64_t>(m);
    }
    out->int64 = units;
    return S_OK;
}

HRESULT VarI4FromDec(const DECIMAL* in, std::int32_t* out) {
    std::int64_t v = 0;
    // The range passed in is that of 32 bits, so the narrowing below keeps the value.
    const HRESULT hr =
            ToInteger(in, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), &v);
    if (SUCCEEDED(hr))
        *out = static_cast<std::int32_t>(v);
    return hr;
}

HRESULT VarI8FromDec(const DECIMAL* in, std::int64_t* out) {
    return ToInteger(in, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), out);
}

HRESULT VarR8FromDec(const DECIMAL* in, double* out) {
    if (!in || !out || !IsWellFormed(*in))
        return E_INVALIDARG;
    // Mantissa and scale become text such as "12345e-2", without a decimal point, so the C locale
    // has no influence and only one rounding takes place.
    const Parts p = Split(*in);
    // The C library's conversion rounds the exact decimal correctly.
    const QByteArray text =
            (p.negative ? "-" : "") + Digits(p.mantissa).toLatin1() + "e-" + QByteArray::number(p.scale);
    *out = std::strtod(text.constData(), nullptr);
    return S_OK;
}

HRESULT VarBstrFromDec(const DECIMAL* in, LCID lcid, std::uint32_t, QString* out) {
    if (!in || !out || !IsWellFormed(*in))
        return E_INVALIDARG;
    Parts p = Split(*in);
    // Trailing zeros carry no value and are not shown: 1.50 prints as 1.5.
    while (p.scale > 0 && p.mantissa % 10 == 0) {
        p.mantissa /= 10;
        --p.scale;
    }
    QString digits = Digits(p.mantissa);
    if (p.scale > 0) {
        // For 5 with scale 3 this prepends three zeros, giving "0005"; the point then goes in at 4
        // - 3 = 1, which makes "0.005".
        if (digits.size() <= p.scale)
            digits.prepend(QString(p.scale - digits.size() + 1, QLatin1Char('0')));
        digits.insert(digits.size() - p.scale, DecimalPoint(lcid));
    }
    // A caller's decimal may be a negative zero, which prints without a minus sign.
    if (p.negative && p.mantissa != 0)
        digits.prepend(QLatin1Char('-'));
    *out = digits;
    return S_OK;
}

HRESULT VarCyFromR8(double in, CY* out) {
    if (!out)
        return E_INVALIDARG;
    // NaN fails both comparisons below, so the negated test reports it as an overflow, like the
    // infinities.
    const double units = std::nearbyint(in * 10000.0); // the default mode rounds half to even
    // 2^63 is exactly representable; every double below it converts.
    if (!(units >= -9223372036854775808.0 && units < 9223372036854775808.0))
        return DISP_E_OVERFLOW;
    out->int64 = static_cast<std::int64_t>(units);
    return S_OK;
}

HRESULT VarCyFromI4(std::int32_t in, CY* out) {
    if (!out)
        return E_INVALIDARG;
    // Widened before multiplying; the product would not fit 32 bits, but 64 bits hold it for every
    // input.
    out->int64 = static_cast<std::int64_t>(in) * 10000;
    return S_OK;
}

HRESULT VarCyFromStr(const QString& in, LCID lcid, std::uint32_t flags, CY* out) {
    DECIMAL d{};
    const HRESULT hr = VarDecFromStr(in, lcid, flags, &d);
    // The text is parsed first, so malformed text reports its own error before VarCyFromDec checks
    // out.
    return FAILED(hr) ? hr : VarCyFromDec(&d, out);
}

HRESULT VarI4FromCy(CY in, std::int32_t* out) {
    DECIMAL d{};
    // The result can be ignored, as this conversion fails only for a null target. 2.5 arrives as
    // 25000 with scale 4 and rounds to 2, the even neighbour.
    VarDecFromCy(in, &d);
    return VarI4FromDec(&d, out);
}

HRESULT VarR8FromCy(CY in, double* out) {
    if (!out)
        return E_INVALIDARG;
    *out = static_cast<double>(in.int64) / 10000.0;
    return S_OK;
}

HRESULT VarBstrFromCy(CY in, LCID lcid, std::uint32_t flags, QString* out) {
    DECIMAL d{};
    // Four places are not forced on the text: 12500 prints as 1.25 with the locale's point.
    VarDecFromCy(in, &d);
    return VarBstrFromDec(&d, lcid, flags, out);
}

HRESULT VarDecCmp(const DECIMAL* a, const DECIMAL* b) {
    if (!a || !b || !IsWellFormed(*a) || !IsWellFormed(*b))
        return E_INVALIDARG;
    Parts pa = Split(*a);
    Parts pb = Split(*b);
    // Clears the sign of zero, so that negative zero equals zero.
    const bool aNeg = pa.negative && pa.mantissa != 0;
    const bool bNeg = pb.negative && pb.mantissa != 0;
    if (aNeg != bNeg)
        return aNeg ? VARCMP_LT : VARCMP_GT;
    // Bring both to the larger scale; a mantissa that would overflow is the larger.
    int cmp = 0;
    // 1.5 against 1.50 scales 15 by 10, and 150 equals 150. With equal scales the factor is 1.
    Parts* lower = pa.scale < pb.scale ? &pa : &pb;
    const Parts* higher = lower == &pa ? &pb : &pa;
    const u128 factor = Pow10(higher->scale - lower->scale);
    // Dividing tests for overflow before the multiplication. A product beyond 128 bits exceeds any
    // 96-bit mantissa, so the side with the smaller scale is the larger.
    if (lower->mantissa > (~u128(0)) / factor) {
        cmp = lower == &pa ? 1 : -1;
    } else {
        lower->mantissa *= factor;
        cmp = pa.mantissa < pb.mantissa ? -1 : pa.mantissa > pb.mantissa ? 1 : 0;
    }
    // Only magnitudes were compared, and of two negatives the larger magnitude is the smaller
    // number.
    if (aNeg)
        cmp = -cmp;
    return cmp < 0 ? VARCMP_LT : cmp > 0 ? VARCMP_GT : VARCMP_EQ;
}
