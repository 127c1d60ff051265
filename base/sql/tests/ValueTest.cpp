/*
 * Checks how one SQL value keeps its type tag and content, and how it converts to text, numbers,
 * dates and variants. Most tests walk a table of cases whose name is printed on failure, so a new
 * type or edge case usually means a new row. Decimal and currency text follows Qt's default
 * locale, which is shared by the whole process; tests that depend on it set it through a scope
 * object. Failed conversions are thrown as a plain long HRESULT, which a helper catches and
 * returns for comparison. The last tests cover copying, moving, references to variables and the
 * helpers used by the drivers.
 */
#include "base/sql/Value.h"
#include <QLocale>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>

using sql::EncodedText;
using sql::Value;

namespace {

// Sets the default locale for a block. The destructor goes back to the C locale and not to the one
// before, so nested scopes would not restore the outer one.
struct LocaleScope {
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

// Parses with the invariant locale, so "1.5" means the same while a test has German set as
// default. A text that does not parse fails the calling test.
DECIMAL Dec(const char* text) {
    DECIMAL d{};
    EXPECT_EQ(VarDecFromStr(QString::fromLatin1(text), LOCALE_INVARIANT, 0, &d), S_OK);
    return d;
}

const QDateTime kStamp(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);

// Runs f and returns the HRESULT it threw as a plain long, or 0.
long ThrownHresult(const std::function<void()>& f) {
    try {
        f();
    } catch (long hr) {
        // Only a thrown long is caught; another exception type passes through and fails the test.
        // S_OK is 0 as well, so 0 can stand for "nothing thrown".
        return hr;
    }
    return 0;
}

} // namespace

// IsNull looks at the content as well as the tag: an empty text keeps the type Text and still
// counts as null, while the OrNull factories give the type Null itself. Zero, false and midnight
// are real values and not null.
TEST(SqlValue, NullnessByTag) {
    struct Case {
        const char* name;
        Value v;
        Value::Type type;
        bool null;
    } cases[] = {
            {"default", Value(), Value::Null, true},
            {"empty text", Value::FromText(QString()), Value::Text, true},
            {"empty text or null", Value::FromTextOrNull(QString()), Value::Null, true},
            {"text or null", Value::FromTextOrNull(QStringLiteral("a")), Value::Text, false},
            {"empty ansi", Value::FromAnsi(QByteArray()), Value::Text, true},
            {"empty ansi or null", Value::FromAnsiOrNull(QByteArray()), Value::Null, true},
            {"std string", Value::FromStdString(std::string("x\0y", 3)), Value::Text, false},
            {"null date-time", Value::FromDateTime(QDateTime()), Value::DateTime, true},
            {"date-time", Value::FromDateTime(kStamp), Value::DateTime, false},
            {"invalid date", Value(QDate()), Value::Date, true},
            {"null time", Value(QTime()), Value::Time, true},
            {"midnight", Value(QTime(0, 0)), Value::Time, false},
            {"empty blob", Value::FromBlob(QByteArray()), Value::Blob, true},
            {"zero int", Value(0), Value::Int32, false},
            {"false", Value::FromBool(false), Value::Bool, false},
            {"zero decimal", Value(DECIMAL{}), Value::Decimal, false},
            {"zero currency", Value::FromCurrency(CY{0}), Value::Currency, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.GetType(), c.type) << c.name;
        EXPECT_EQ(c.v.IsNull(), c.null) << c.name;
    }
    // The zero byte in the middle must not cut the string short; all three bytes come back.
    EXPECT_EQ(Value::FromStdString(std::string("x\0y", 3)).ToStdString(), std::string("x\0y", 3));
}

TEST(SqlValue, AnsiIntAndDoubleReadersByTag) {
    // The decimal and currency rows expect a point, which the default locale decides.
    LocaleScope c(QLocale::c());
    struct Case {
        const char* name;
        Value v;
        // Text comes out as UTF-8 and a blob as its raw bytes. Doubles take the short "%g" form,
        // so 1e20 gives "1e+20". A currency drops trailing zeros here: 125000 ten-thousandths give
        // "12.5".
        QByteArray ansi;
        // Doubles are cut toward zero (-2.7 gives -2) and clamped to the int range. Decimals and
        // currencies round halves to the even neighbour: 2.5 gives 2, 3.5 gives 4, -3.5 gives -4.
        // A decimal beyond the range gives 0 and is not clamped. Text is read up to the first
        // character that does not fit, so "12abc" gives 12, and a date gives its year because its
        // text begins with it.
        std::int32_t i;
        // Unlike ToInt, this needs the whole text to be a number, so "12abc" and dates give 0. The
        // largest UInt32 gives -1 here too, because it is read as signed.
        double d;
    } cases[] = {
            {"null", Value(), "", 0, 0},
            {"int8 -1", Value::FromInt8(-1), "-1", -1, -1},
            {"uint8 255", Value::FromUInt8(255), "255", 255, 255},
            {"int16", Value(short(-300)), "-300", -300, -300},
            {"uint16", Value::FromUInt16(65535), "65535", 65535, 65535},
            {"int32 min", Value(std::numeric_limits<int>::min()), "-2147483648", std::numeric_limits<int>::min(),
             -2147483648.0},
            {"uint32 max", Value(4294967295u), "4294967295", -1, -1},
            {"float 0.5", Value(0.5f), "0.5", 0, 0.5},
            {"double -2.7", Value(-2.7), "-2.7", -2, -2.7},
            {"double 1e20", Value(1e20), "1e+20", std::numeric_limits<int>::max(), 1e20},
            {"bool true", Value::FromBool(true), "1", 1, 1},
            {"text 12abc", Value::FromText(QStringLiteral("12abc")), "12abc", 12, 0},
            {"text 1.5", Value::FromText(QStringLiteral("1.5")), "1.5", 1, 1.5},
            {"text huge", Value::FromText(QStringLiteral(" 99999999999")), " 99999999999",
             std::numeric_limits<int>::max(), 99999999999.0},
            {"text utf-8", Value::FromText(QStringLiteral("\u00e9")), "\xc3\xa9", 0, 0},
            {"date-time", Value::FromDateTime(kStamp), "2024-01-02T03:04:05Z", 2024, 0},
            {"date", Value(QDate(2024, 1, 2)), "2024-01-02", 2024, 0},
            {"time", Value(QTime(3, 4, 5)), "03:04:05", 3, 0},
            {"decimal 2.5", Value(Dec("2.5")), "2.5", 2, 2.5},
            {"decimal -3.5", Value(Dec("-3.5")), "-3.5", -4, -3.5},
            {"decimal too big", Value(Dec("3000000000")), "3000000000", 0, 3e9},
            {"currency 12.5", Value::FromCurrency(CY{125000}), "12.5", 12, 12.5},
            {"currency 3.5", Value::FromCurrency(CY{35000}), "3.5", 4, 3.5},
            {"blob", Value::FromBlob(QByteArray("7\0z", 3)), QByteArray("7\0z", 3), 7, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.ToAnsi(), c.ansi) << c.name;
        EXPECT_EQ(c.v.ToInt(), c.i) << c.name;
        EXPECT_EQ(c.v.ToDouble(), c.d) << c.name;
    }
    EXPECT_EQ(Value(std::nan("")).ToInt(), 0);
}

TEST(SqlValue, NumbersFollowTheLocale) {
    {
        // The braces end this scope before the C locale is set below, so the two never overlap.
        LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
        // Reading and writing differ: text with a point is still understood, although decimals and
        // currencies are written with a comma under this locale.
        EXPECT_EQ(Value::FromText(QStringLiteral("1.5")).ToDouble(), 1.5);
        EXPECT_EQ(Value(Dec("1.5")).ToAnsi(), QByteArray("1,5"));
        EXPECT_EQ(Value::FromCurrency(CY{125000}).ToAnsi(), QByteArray("12,5"));
        EXPECT_EQ(Value(0.5).ToAnsi(), QByteArray("0.5")); // "%g" keeps the point
    }
    // Text is read with the C library's decimal separator, or a point.
    LocaleScope c(QLocale::c());
    // The comma is not a separator here, and the number is not cut off at it: text that is not a
    // number as a whole gives 0. "1.5.2" fails in the same way, while an exponent is accepted, so
    // "2e3" gives 2000.
    EXPECT_EQ(Value::FromText(QStringLiteral("1,5")).ToDouble(), 0);
    EXPECT_EQ(Value::FromText(QStringLiteral("1.5.2")).ToDouble(), 0);
    EXPECT_EQ(Value::FromText(QStringLiteral("2e3")).ToDouble(), 2000);
}

TEST(SqlValue, TextAcrossCodePages) {
    const QString word = QStringLiteral("Gr\u00fc\u00dfe \u20ac");
    const Value utf8 = Value::FromText(word);
    EXPECT_EQ(utf8.GetText().CodePage(), sql::CP_UTF8);
    EXPECT_EQ(utf8.ToString(), word);
    EXPECT_EQ(utf8.ToQString(), word);
    EXPECT_EQ(utf8.ToAnsi(), word.toUtf8()); // the ANSI code page is UTF-8

    // In code page 1252 the byte E9 is é and 80 is the euro sign. ToAnsi recodes them to the UTF-8
    // bytes C3 A9 and E2 82 AC, while asking for page 1252 gives the stored bytes back.
    const Value latin = Value::FromEncodedText(EncodedText(1252, QByteArray("caf\xe9 \x80")));
    EXPECT_EQ(latin.ToString(), QStringLiteral("caf\u00e9 \u20ac"));
    EXPECT_EQ(latin.ToQString(), QStringLiteral("caf\u00e9 \u20ac"));
    EXPECT_EQ(latin.ToAnsi(), QByteArray("caf\xc3\xa9 \xe2\x82\xac"));
    EXPECT_EQ(latin.GetText().ToCodePage(1252), QByteArray("caf\xe9 \x80"));

    const Value ansi = Value::FromAnsi(QByteArray("\xc3\xa9"));
    // The text keeps the tag CP_ACP and not CP_UTF8, even though both decode its bytes in the same
    // way.
    EXPECT_EQ(ansi.GetText().CodePage(), sql::CP_ACP);
    EXPECT_EQ(ansi.ToString(), QStringLiteral("\u00e9"));
    EXPECT_EQ(Value::FromQString(word).GetText(), utf8.GetText());
}

// Comparison with a bool has three outcomes: a null value is neither true nor false, so "not equal
// to true" does not imply "equal to false". Other values count as true when they are nonzero as an
// int, which makes "x" and 0.4 false, since both become 0.
TEST(SqlValue, TruthTest) {
    struct Case {
        const char* name;
        Value v;
        bool isTrue;
        bool isFalse;
    } cases[] = {
            {"null", Value(), false, false},
            {"empty text", Value::FromText(QString()), false, false},
            {"zero", Value(0), false, true},
            {"minus one", Value(-1), true, false},
            {"bool true", Value::FromBool(true), true, false},
            {"text 5", Value::FromText(QStringLiteral("5")), true, false},
            {"text x", Value::FromText(QStringLiteral("x")), false, true},
            {"decimal 0.4 rounds to 0", Value(Dec("0.4")), false, true},
            {"currency 1", Value::FromCurrency(CY{10000}), true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v == true, c.isTrue) << c.name;
        EXPECT_EQ(c.v == false, c.isFalse) << c.name;
    }
}

TEST(SqlValue, ToVariantByTag) {
    struct Case {
        const char* name;
        Value v;
        // Date-times and dates travel as VT_R8 and only a time as VT_DATE. Null or invalid ones
        // become VT_EMPTY and lose their type.
        VARTYPE vt;
    } cases[] = {
            {"null", Value(), VT_EMPTY},
            {"int8", Value::FromInt8(-5), VT_I1},
            {"uint8", Value::FromUInt8(5), VT_UI1},
            {"int16", Value(short(5)), VT_I2},
            {"uint16", Value::FromUInt16(5), VT_UI2},
            {"int32", Value(5), VT_I4},
            {"uint32", Value(5u), VT_UI4},
            {"float", Value(5.0f), VT_R4},
            {"double", Value(2.5), VT_R8},
            {"bool", Value::FromBool(true), VT_BOOL},
            {"text", Value::FromText(QStringLiteral("\u00e9")), VT_BSTR},
            {"date-time", Value::FromDateTime(QDateTime(QDate(2000, 1, 1), QTime(12, 0), Qt::UTC)), VT_R8},
            {"date", Value(QDate(2000, 1, 1)), VT_R8},
            {"time", Value(QTime(6, 0)), VT_DATE},
            {"decimal", Value(Dec("-1.25")), VT_DECIMAL},
            {"currency", Value::FromCurrency(CY{-12345}), VT_CY},
            {"null date-time", Value::FromDateTime(QDateTime()), VT_EMPTY},
            {"invalid date", Value(QDate()), VT_EMPTY},
            {"null time", Value(QTime()), VT_EMPTY},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.v.ToVariant().vt, c.vt) << c.name;

    EXPECT_EQ(Value(2.5).ToVariant().dblVal, 2.5);
    // True is stored as 1 and not as the -1 of VARIANT_TRUE, so a reader has to test for nonzero.
    EXPECT_EQ(Value::FromBool(true).ToVariant().boolVal, 1);
    EXPECT_EQ(Value::FromBool(false).ToVariant().boolVal, 0);
    EXPECT_EQ(Value::FromText(QStringLiteral("\u00e9")).ToVariant().bstrVal, QStringLiteral("\u00e9"));
    // An OLE date counts days from 1899-12-30. 2000-01-01 is day 36526 and noon adds 0.5; the 999
    // milliseconds are dropped.
    EXPECT_EQ(Value::FromDateTime(QDateTime(QDate(2000, 1, 1), QTime(12, 0, 0, 999), Qt::UTC)).ToVariant().dblVal,
              36526.5);
    // One day before day zero, so negative numbers must work too.
    EXPECT_EQ(Value(QDate(1899, 12, 29)).ToVariant().dblVal, -1.0);
    // Six of 24 hours are 0.25 of a day, with no day part.
    EXPECT_EQ(Value(QTime(6, 0)).ToVariant().date, 0.25);
    EXPECT_EQ(Value::FromCurrency(CY{-12345}).ToVariant().cyVal.int64, -12345);
    EXPECT_EQ(Value(Dec("-1.25")).ToVariant().decVal, Dec("-1.25"));

    // A blob has no variant form and is refused with an exception. So is the date below, since OLE
    // dates begin with the year 100.
    EXPECT_EQ(ThrownHresult([] { Value::FromBlob("x").ToVariant(); }), long(E_INVALIDARG));
    EXPECT_EQ(ThrownHresult([] { Value(QDate(50, 1, 1)).ToVariant(); }), long(DISP_E_OVERFLOW));
}

// Here a variant type maps to the value type of the same width and sign. VT_DATE gives a DateTime,
// and a number outside the date range keeps that type but holds no date, so its text is empty.
TEST(SqlValue, FromVariantByTag) {
    struct Case {
        const char* name;
        Variant v;
        Value::Type type;
        QByteArray ansi;
    } cases[] = {
            {"empty", Variant(), Value::Null, ""},
            {"null", Variant::Null(), Value::Null, ""},
            {"i1", Variant::FromI1(-1), Value::Int8, "-1"},
            {"ui1", Variant::FromUI1(255), Value::UInt8, "255"},
            {"i2", Variant::FromI2(-2), Value::Int16, "-2"},
            {"ui2", Variant::FromUI2(65535), Value::UInt16, "65535"},
            {"i4", Variant::FromI4(-4), Value::Int32, "-4"},
            {"ui4", Variant::FromUI4(4000000000u), Value::UInt32, "4000000000"},
            {"r4", Variant::FromR4(0.25f), Value::Float, "0.25"},
            {"r8", Variant::FromR8(-0.125), Value::Double, "-0.125"},
            {"bool", Variant::FromBool(true), Value::Bool, "1"},
            {"cy", Variant::FromCy(CY{125000}), Value::Currency, "12.5"},
            {"date", Variant::FromDate(36526.5), Value::DateTime, "2000-01-01T12:00:00Z"},
            {"date out of range", Variant::FromDate(1e9), Value::DateTime, ""},
            {"bstr", Variant::FromBstr(QStringLiteral("\u00e9")), Value::Text, "\xc3\xa9"},
            {"decimal", Variant::FromDecimal(Dec("-7.5")), Value::Decimal, "-7.5"},
    };
    // Must be set before the loop, because the expected "12.5" and "-7.5" are written with the
    // default locale.
    LocaleScope c(QLocale::c());
    for (const Case& c : cases) {
        const Value v = Value::FromVariant(c.v);
        EXPECT_EQ(v.GetType(), c.type) << c.name;
        EXPECT_EQ(v.ToAnsi(), c.ansi) << c.name;
    }

    // A currency reads back as its own value; a decimal keeps its digits.
    const Value cy = Value::FromVariant(Variant::FromCy(CY{125000}));
    EXPECT_EQ(cy.GetCurrency().int64, 125000);
    EXPECT_EQ(cy.ToDouble(), 12.5);
    EXPECT_EQ(cy.ToInt(), 12);
    EXPECT_EQ(cy.ToVariant().cyVal.int64, 125000);
    const Value dec = Value::FromVariant(Variant::FromDecimal(Dec("-7.5")));
    EXPECT_EQ(dec.ToDouble(), -7.5);
    // -7.5 lies halfway and goes to the even -8.
    EXPECT_EQ(dec.ToInt(), -8);
    EXPECT_EQ(dec.ToVariant().decVal, Dec("-7.5"));

    const Value date = Value::FromVariant(Variant::FromDate(36526.5));
    // Checked apart from the value because QDateTime compares instants: an equal moment in local
    // time would pass the next line.
    EXPECT_EQ(date.ToDateTime().timeSpec(), Qt::UTC);
    EXPECT_EQ(date.ToDateTime(), QDateTime(QDate(2000, 1, 1), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(Value::FromVariant(Variant::FromBstr(QStringLiteral("x"))).GetText().CodePage(), sql::CP_UTF8);

    // The by-reference variant below holds the address of this variable, so it has to outlive the
    // loop.
    std::int32_t target = 1;
    // Variants with no matching value type are refused and not converted, even where the content
    // would fit: VT_INT and VT_I8 holding 1 are rejected while VT_I4 is accepted.
    for (const Variant& bad :
         {Variant::FromInt(1), Variant::FromI8(1), Variant::FromError(E_FAIL), Variant::FromUnknown(nullptr),
          Variant::FromArray(SafeArrayCreateVector(VT_I4, 0, 1)), Variant::FromByRef(VT_I4, &target)})
        EXPECT_EQ(ThrownHresult([&] { Value::FromVariant(bad); }), long(E_INVALIDARG)) << bad.vt;
}

// A value has a separate slot for each kind of content, and assignment replaces the tag and the
// slot that belongs to it. Getters such as GetText return their slot whatever the tag says, so
// callers must look at GetType first.
TEST(SqlValue, CopyTakesOnlyTheSlotOfItsType) {
    Value v = Value::FromText(QStringLiteral("old"));
    v = Value(QDate(2024, 5, 6));
    EXPECT_EQ(v.GetType(), Value::Date);
    EXPECT_EQ(v.GetText().Bytes(), QByteArray("old")); // the stale slot is left alone
    EXPECT_FALSE(v.IsNull());
    EXPECT_EQ(v.ToAnsi(), QByteArray("2024-05-06"));
    EXPECT_EQ(v.ToDate(), QDate(2024, 5, 6));
    // A Date does not turn into a date-time, nor the other way round; asking for the wrong one
    // gives an invalid result.
    EXPECT_FALSE(v.ToDateTime().isValid());
    EXPECT_FALSE(Value::FromDateTime(kStamp).ToDate().isValid());

    // Copy construction starts with empty slots and takes only the active one, so the leftover
    // "old" is not passed on.
    const Value copy(v);
    EXPECT_EQ(copy.GetType(), Value::Date);
    EXPECT_TRUE(copy.GetText().IsEmpty());
    const Value blob = Value::FromBlob(QByteArray("abc"));
    Value other;
    other = blob;
    EXPECT_EQ(other.GetBlob(), QByteArray("abc"));
}

TEST(SqlValue, ReferenceReadsTheCurrentVariable) {
    std::int32_t i = 1;
    // A ValueRef keeps the address and takes its type from the pointer. It builds the value on
    // each Read, so the variable must still exist then.
    const sql::ValueRef ref(&i);
    EXPECT_EQ(ref.GetType(), Value::Int32);
    i = 42;
    EXPECT_EQ(ref.Read().ToInt(), 42);

    EncodedText text;
    text.SetWide(QStringLiteral("\u00e9"));
    EXPECT_EQ(sql::ValueRef(&text).Read().ToString(), QStringLiteral("\u00e9"));
    CY cy{35000};
    // 35000 ten-thousandths are 3.5, which rounds to the even 4 as it does for a stored currency.
    EXPECT_EQ(sql::ValueRef(&cy).Read().ToInt(), 4);
    // A reference without a variable reads as Null and does not fail.
    EXPECT_EQ(sql::ValueRef().Read().GetType(), Value::Null);
    EXPECT_TRUE(sql::ValueRef().IsNullRef());
}

TEST(SqlValue, DriverHelpers) {
    // The double nearest to 0.1 is not exactly 0.1, so the conversion must round to the short
    // decimal and not carry over the binary digits.
    EXPECT_EQ(sql::ToDecimal(0.1), Dec("0.1"));
    // 1.23455 times 10000 is 12345.5, which rounds to 12346.
    EXPECT_EQ(sql::CurrencyFromDecimal(Dec("1.23455")).int64, 12346);
    // The largest DECIMAL is about 7.9e28.
    EXPECT_EQ(ThrownHresult([] { sql::ToDecimal(1e30); }), long(DISP_E_OVERFLOW));
    EXPECT_EQ(ThrownHresult([] { sql::CurrencyFromDecimal(Dec("1")); }), 0);
    // Scaled by 10000 this would be 1e19, more than the 64-bit integer of a currency can hold.
    EXPECT_EQ(ThrownHresult([] { sql::CurrencyFromDecimal(Dec("1000000000000000")); }), long(DISP_E_OVERFLOW));
    // The sign applies to the day only: -1 is 1899-12-29, and the 0.25 counts forward from its
    // midnight to 06:00. Plain subtraction would give 18:00 on the 28th.
    EXPECT_EQ(sql::DateTimeFromOleDate(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC));
    // Out of range gives a null date-time here and not an exception, so callers have to check for
    // it.
    EXPECT_TRUE(sql::DateTimeFromOleDate(-1e7).isNull());
}

// Moving a value (as the drivers do with every column read) gives what a
// copy gives, whatever the target held before.
TEST(SqlValue, MovingKeepsTypeAndSlot) {
    const Value cases[] = {Value(),
                           Value(42),
                           Value(2.5),
                           Value::FromText(QStringLiteral("Zoë 😀")),
                           Value::FromBlob(QByteArray("\0\1\2", 3)),
                           Value::FromDateTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC)),
                           Value(QDate(2024, 2, 29))};
    for (const Value& source : cases) {
        // The target starts with a text so that a move that forgot to change the tag or to fill
        // the new slot would show the old content.
        Value moved = Value::FromText(QStringLiteral("stale"));
        Value copy = source;
        // The move works on a copy because the sources are const and are needed for the
        // comparisons. After it, copy is not read again.
        moved = std::move(copy);
        EXPECT_EQ(moved.GetType(), source.GetType());
        EXPECT_EQ(moved.ToQString(), source.ToQString());
        EXPECT_EQ(moved.GetBlob(), source.GetBlob());
        // The same content now passes through the move constructor, whose target starts with
        // nothing in it.
        Value constructed(std::move(moved));
        EXPECT_EQ(constructed.ToQString(), source.ToQString());
    }
}
