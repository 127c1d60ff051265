/*
 * Exercises the sets of detail field definitions and of detail values, and the functions that read
 * both: pattern expansion, name splitting, special-field lookup, coercion, comparison and key
 * text. Definitions and values live in separate sets joined by the field key, so a typical test
 * adds fields, stores values under the same keys and passes both to the function under test. Both
 * sets share their contents between copies until one is written, which several tests check by
 * changing one copy and reading the other. Failures of a definition set are told apart by the
 * number at the end of the error message.
 */
#include "document/details/DetailFields.h"

#include "base/errors/Exception.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <stdexcept>

namespace {

// Scope is not set here, so these fields keep whatever DetailField starts with.
DetailField Field(const QString& key, const QString& name, int type = DetailTypeText, int special = 0) {
    DetailField f;
    f.Key = key;
    f.Name = name;
    f.Type = type;
    f.Special = special;
    return f;
}

VARIANT Text(const char* text) {
    return VARIANT::FromBstr(QString::fromUtf8(text));
}

// The line of a definition-set failure, read from the end of its message.
int FailureLine(const std::function<void()>& action) {
    // A CMyException is the one kind caught; another exception type escapes and fails the calling
    // test.
    try {
        action();
    } catch (const CMyException& e) {
        EXPECT_EQ(e.GetHResult(), E_INVALIDARG);
        const QString message = e.GetText();
        const int open = message.lastIndexOf(QLatin1String("detailsfields("));
        // The marker "detailsfields(" is 14 characters long, so a message ending in
        // "detailsfields(93)" leaves "93)", and dropping the last character gives 93. The result
        // is -1 when the marker is absent.
        return open < 0 ? -1 : message.mid(open + 14).chopped(1).toInt();
    }
    // Zero means that nothing was thrown, so an Add that wrongly succeeds shows up as 0 against
    // the expected number.
    return 0;
}

TEST(DetailsFieldsTest, AddRejectsDuplicateNamesAndSpecialsAndLeavesTheSetUnchanged) {
    DetailsFields fields;
    fields.Add(Field("1", "BIRTHDAY", DetailTypeDate, DetailSpecialBirthDate));
    fields.Add(Field("2", "Mail", DetailTypeText, DetailSpecialEmail));
    fields.Add(Field("3", "Plain"));
    fields.Add(Field("4", "Other")); // a second field without special is fine

    // Names are compared without regard to case, so "Birthday" collides with "BIRTHDAY" although
    // key and special differ. The expected numbers belong to the messages of the set itself and
    // must be updated here when those change.
    EXPECT_EQ(FailureLine([&] { fields.Add(Field("5", "Birthday")); }), 93);
    // Key and name are new; the special alone causes the refusal. Special 0 is exempt, as "Plain"
    // and "Other" show.
    EXPECT_EQ(FailureLine([&] { fields.Add(Field("6", "Second mail", DetailTypeText, DetailSpecialEmail)); }), 95);
    EXPECT_EQ(fields.GetCount(), 4);

    EXPECT_EQ(FailureLine([&] { fields.Lookup("99"); }), 41);
    EXPECT_EQ(FailureLine([&] { fields.GetByName("missing"); }), 53);
    EXPECT_EQ(FailureLine([&] { fields.GetBySpecial(DetailSpecialHeight); }), 63);
    EXPECT_EQ(FailureLine([&] { fields.RemoveByKey("99"); }), 167);
    // Four fields have the indexes 0 to 3, so 4 is the first one out of range. Bad indexes throw
    // std::out_of_range, whereas unknown keys, names and specials throw CMyException.
    EXPECT_THROW(fields.GetAt(4), std::out_of_range);
    EXPECT_THROW(fields.RemoveAt(-1), std::out_of_range);

    EXPECT_EQ(fields.GetByName("birthday").Key, "1");
    EXPECT_EQ(fields.GetBySpecial(DetailSpecialEmail).Name, "Mail");
    fields.RemoveByKey("2");
    EXPECT_FALSE(fields.HasSpecial(DetailSpecialEmail));
    // With key "2" gone the order is "1", "3", "4", so "Plain" moves from index 2 to index 1.
    // Lookups by key must use the moved positions too.
    EXPECT_EQ(fields.GetAt(1).Name, "Plain");
    EXPECT_EQ(fields.Lookup("4").Name, "Other"); // indexes follow the removal
}

TEST(DetailsFieldsTest, MergeReplacesTheFieldsWithItsKeyAndItsNameAndAppends) {
    DetailsFields fields;
    fields.Add(Field("1", "A"));
    fields.Add(Field("2", "B"));
    fields.Add(Field("3", "C"));
    const DetailsFields before(fields);

    DetailsFields other;
    // This one field collides twice: its key "1" is that of "A", and its name "b" equals "B" apart
    // from case. Merge removes both and appends it, which leaves "C", "b".
    other.Add(Field("1", "b", DetailTypeInteger));
    fields.Merge(other);

    ASSERT_EQ(fields.GetCount(), 2);
    EXPECT_EQ(fields.GetAt(0).Name, "C");
    EXPECT_EQ(fields.GetAt(1).Name, "b");
    EXPECT_EQ(fields.GetAt(1).Type, DetailTypeInteger);
    EXPECT_EQ(before.GetCount(), 3); // the copy taken before keeps its body

    // WithField returns a changed copy and leaves its source alone. The name decides here: "c"
    // matches "C", so the unused key "9" does not help and the count stays 2.
    const DetailsFields with = fields.WithField(Field("9", "c")); // name present: skipped
    EXPECT_EQ(with.GetCount(), 2);
    const DetailsFields added = fields.WithField(Field("9", "New"));
    EXPECT_EQ(added.GetCount(), 3);
    EXPECT_EQ(fields.GetCount(), 2);
}

// New sets start alike without allocating; filling one leaves the others
// empty.
TEST(DetailsValuesTest, NewSetsStayApartWhenOneIsFilled) {
    DetailsFields fields;
    DetailsValues values;
    fields.Add(Field("1", "Full", DetailTypeText, DetailSpecialFullName));
    values.SetAt("1", Text("x"));
    EXPECT_EQ(DetailsFields().GetCount(), 0);
    EXPECT_EQ(DetailsValues().GetCount(), 0);
    // Merging into a set that was never filled must give it contents of its own, or the fields
    // would appear in each later default-constructed set.
    DetailsFields merged;
    merged.Merge(fields);
    EXPECT_EQ(merged.GetCount(), 1);
    DetailsValues cleared;
    // Clearing a set that was never filled is allowed, and the set must still take values
    // afterwards.
    cleared.RemoveAll();
    cleared.Merge(values);
    EXPECT_EQ(DetailsValues().GetCount(), 0);
    EXPECT_EQ(DetailsFields().GetCount(), 0);
}

TEST(DetailsValuesTest, SetAtCopyOnWriteAndEmptyValues) {
    DetailsValues values;
    values.SetAt("10", Text("x"));
    // The copy shares its contents with the source until the next SetAt, which must detach first;
    // otherwise the copy would read "y" too.
    const DetailsValues copy(values);
    values.SetAt("10", Text("y"));
    EXPECT_EQ(copy.Lookup("10").bstrVal, "x");
    EXPECT_EQ(values.Lookup("10").bstrVal, "y");

    values.SetAt("7", VARIANT()); // an empty value on a new key: an entry that means "clear"
    EXPECT_TRUE(values.Contains("7"));
    values.SetAt("10", VARIANT()); // on an existing key: erased
    EXPECT_FALSE(values.Contains("10"));
    // Looking up an absent key gives an empty value instead of throwing, unlike DetailsFields. An
    // entry that means "clear" therefore looks the same through Lookup, and Contains has to tell
    // the two apart.
    EXPECT_EQ(values.Lookup("10").vt, VT_EMPTY);

    // At this point the set holds just the empty entry "7". With adds "2" to a copy, so the result
    // lists both keys and the source does not gain "2".
    const DetailsValues with = values.With("2", Text("z"));
    EXPECT_FALSE(values.Contains("2"));
    EXPECT_EQ(with.Keys(), (QStringList{"2", "7"})); // decimal keys in numeric order
}

// Keys set in any order read back in id order, an equivalent id ("007" for
// "7") names the entry already there, and a value taken from the set itself
// survives the set growing around it.
TEST(DetailsValuesTest, KeysInAnyOrderAndValuesFromTheSetItself) {
    DetailsValues values;
    for (const char* key : {"12", "Zeta", "3", "alpha", "7", "100", "1"})
        values.SetAt(key, Text(key));
    // Decimal keys come first by number, so "12" precedes "100". The others follow by code point,
    // which puts "Zeta" before "alpha" because capital letters have lower codes.
    EXPECT_EQ(values.Keys(), (QStringList{"1", "3", "7", "12", "100", "Zeta", "alpha"}));

    // The value is replaced but the entry keeps its first spelling "7", so the count stays at 7.
    values.SetAt("007", Text("seven"));
    EXPECT_EQ(values.GetCount(), 7);
    EXPECT_EQ(values.Lookup("7").bstrVal, "seven");
    EXPECT_EQ(values.Keys().at(2), "7");

    // The loop adds 13 new keys, 2, 5, 8 up to 38. Each sorts before "100", so the entry being
    // read changes its place during the insertion that uses it.
    for (int key = 2; key < 40; key += 3)
        values.SetAt(QString::number(key), values.Lookup("100"));
    EXPECT_EQ(values.Lookup("2").bstrVal, "100");
    EXPECT_EQ(values.Lookup("38").bstrVal, "100");
    // "0" goes to the very front, which moves the place of the source entry "Zeta" as well.
    values.SetAt("0", values.Lookup("Zeta"));
    EXPECT_EQ(values.Lookup("0").bstrVal, "Zeta");
    EXPECT_EQ(values.Keys().first(), "0");
    EXPECT_EQ(values.Keys().last(), "alpha");
}

// A subject field set with a full name, an e-mail, a key and a float field.
struct PatternFixture : ::testing::Test {
    DetailsFields fields;
    DetailsValues values;
    void SetUp() override {
        fields.Add(Field("1", "Full", DetailTypeText, DetailSpecialFullName));
        fields.Add(Field("2", "Mail", DetailTypeText, DetailSpecialEmail));
        fields.Add(Field("3", "Code", DetailTypeKey));
        fields.Add(Field("4", "Size", DetailTypeFloat));
        values.SetAt("1", Text("Jo Ann Smith"));
        values.SetAt("2", Text("jo@example.org"));
        values.SetAt("3", Text("K3Y"));
        values.SetAt("4", VARIANT::FromR8(1234.5));
    }
    // The name and key arguments stand for the record's own texts, which a pattern can reach as
    // @name and @key.
    QString Expand(const QString& pattern, const DetailsValues& v, const QString& name = QString(),
                   const QString& key = QString()) {
        return ExpandFieldPatternWith(pattern, fields, v, name, key);
    }
};

TEST_F(PatternFixture, ExpandsReferencesConditionsAndEscapes) {
    // Setting an empty value on an existing key erases it, so the e-mail is absent from this copy
    // rather than stored as blank.
    const DetailsValues noMail = values.With("2", VARIANT());
    // In braces, the part before the first bar is a condition and the part after it is shown if
    // the condition has text; a further bar starts the alternative. A condition without a bar
    // yields nothing. A doubled brace or @ gives the character itself, and an unclosed brace stays
    // as written. Angle brackets or quotes delimit a field name explicitly.
    struct Case {
        const char* pattern;
        bool withMail;
        const char* expected;
    } cases[] = {
            {"{@email|<@email>|no mail}", true, "<jo@example.org>"},
            {"{@email|<@email>|no mail}", false, "no mail"},
            {"a@@b", true, "a@b"},
            {"x@", true, "x"},
            {"@firstname.", true, "Jo."},
            {"@firstname @middlename @lastinitial", true, "Jo Ann S"},
            {"@<Mail>!", true, "jo@example.org!"},
            {"@\"Size\"", true, "1234.50"},
            {"{@email}", true, ""},
            {"{x|shown}", true, "shown"},
            {"{{a}", true, "{a}"},
            {"{open", true, "{open"},
            {"[@Code]", true, "[]"}, // a key field shows no text
            {"@nosuchfield|", true, "|"},
            {"@name", true, "Jo Ann Smith"}, // the full-name field answers "name"
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expand(QString::fromUtf8(c.pattern), c.withMail ? values : noMail, "Rec", "R1"),
                  QString::fromUtf8(c.expected))
                << c.pattern;
}

TEST_F(PatternFixture, NameAndKeyTextsComeFromTheRecordOutsideBraces) {
    DetailsFields plain;
    plain.Add(Field("8", "Team"));
    const DetailsValues v = DetailsValues().With("8", Text("Reds"));
    // No full-name field exists here, so @name and @key outside braces give "Smith" and "K1".
    // Inside braces the record's name does not count, the condition is empty and "in" is dropped.
    EXPECT_EQ(ExpandFieldPatternWith("@name/@key/{@name|in}", plain, v, "Smith", "K1"), "Smith/K1/");
    // The default form takes no record texts, so @name expands to nothing and just the field value
    // "Reds" remains.
    EXPECT_EQ(ExpandFieldPatternDefault("@name@Team", plain, v), "Reds");
}

TEST(FieldPatternTest, ListPatternJoinsTheNameAndEveryValue) {
    DetailsFields fields;
    fields.Add(Field("1", "A"));
    fields.Add(Field("2", "B"));
    fields.Add(Field("3", "C"));
    const DetailsValues values = DetailsValues().With("1", Text("a")).With("3", Text("c"));
    // An empty reference name asks for the whole list, and the bracketed text is the separator.
    // "B" has no value but keeps its slot, hence the two separators in a row.
    EXPECT_EQ(ExpandFieldPatternWith("@<>[, ]", fields, values, "Smith", QString()), "Smith, a, , c");
    // An empty record name is left out together with its separator, unlike an empty field value.
    EXPECT_EQ(ExpandFieldPatternWith("@<>[, ]", fields, values, QString(), QString()), "a, , c");
}

// A single word cannot be split: the result is false and the parts are empty. Otherwise the first
// word is the first name and the last name starts at the last word, or earlier at a particle such
// as "Mac" or "van der". The words between them form the middle name.
TEST(SplitFullNameTest, Table) {
    struct Case {
        const char* full;
        bool ok;
        const char* first;
        const char* middle;
        const char* last;
    } cases[] = {
            {"Cher", false, "", "", ""},
            {"  John   Smith ", true, "John", "", "Smith"},
            {"John Mac Donald", true, "John", "", "Mac Donald"},
            {"Anna Maria van der Berg", true, "Anna", "Maria", "van der Berg"},
            {"Jo Ann Lee Smith", true, "Jo", "Ann Lee", "Smith"},
    };
    for (const Case& c : cases) {
        QString first, middle, last;
        EXPECT_EQ(SplitFullName(QString::fromUtf8(c.full), first, middle, last), c.ok) << c.full;
        EXPECT_EQ(first, c.first) << c.full;
        EXPECT_EQ(middle, c.middle) << c.full;
        EXPECT_EQ(last, c.last) << c.full;
    }
}

TEST(SpecialFieldsTest, KeyGettersFallBackToFieldNames) {
    DetailsFields fields;
    fields.Add(Field("5", "Surname"));
    fields.Add(Field("6", "First Name"));
    fields.Add(Field("7", "E-Mail"));
    EXPECT_EQ(GetLastNameField(fields), "5");
    EXPECT_EQ(GetFirstNameField(fields), "6");
    EXPECT_EQ(GetEmailField(fields), "7");
    // Without a matching special or name the getter returns an empty key and does not throw,
    // unlike GetBySpecial.
    EXPECT_EQ(GetUniqueIdField(fields), "");
    EXPECT_EQ(GetSpecial11Field(fields), "");

    fields.Add(Field("9", "Sorting", DetailTypeText, DetailSpecialSort));
    EXPECT_EQ(GetSpecial11Field(fields), "9");

    // Without first-name field, a field named "name" is split.
    DetailsFields named;
    // The name is matched without regard to case, and "Ada King" is split as in SplitFullName,
    // leaving no middle name.
    named.Add(Field("1", "NAME"));
    const DetailsValues v = DetailsValues().With("1", Text("Ada King"));
    EXPECT_EQ(GetFirstNameValue(named, v), "Ada");
    EXPECT_EQ(GetLastNameValue(named, v), "King");
    EXPECT_EQ(GetMiddleNameValue(named, v), "");
}

TEST(DetailValueTest, CoercionAndDisplayText) {
    EXPECT_EQ(DetailValueToText(VARIANT::FromR8(1234.5)), "1234.50");
    EXPECT_EQ(DetailValueToText(VARIANT::FromR8(-2.5)), "-2.50");
    EXPECT_EQ(DetailValueToText(VARIANT::FromI4(-42)), "-42");
    EXPECT_EQ(DetailValueToText(VARIANT()), "");

    EXPECT_EQ(CoerceDetailValue(Text("17"), DetailTypeInteger).lVal, 17);
    // An empty value becomes a real integer, whereas text that is no number becomes empty. Callers
    // can thus tell a blank from bad input by the resulting type.
    EXPECT_EQ(CoerceDetailValue(VARIANT(), DetailTypeInteger).vt, VT_I4);
    EXPECT_EQ(CoerceDetailValue(Text("abc"), DetailTypeInteger).vt, VT_EMPTY);
    EXPECT_EQ(CoerceDetailValue(Text("2.25"), DetailTypeFloat).dblVal, 2.25);
    // A CY holds the amount times 10000, so 3 becomes 30000.
    EXPECT_EQ(CoerceDetailValue(VARIANT::FromI4(3), DetailTypeCurrency).cyVal.int64, 30000);
    EXPECT_EQ(CoerceDetailValue(VARIANT::FromI4(5), DetailTypeBoolean).boolVal, VARIANT_TRUE);
    // A key field accepts no value, not even text; this is why a key field expands to nothing in a
    // pattern.
    EXPECT_EQ(CoerceDetailValue(Text("K"), DetailTypeKey).vt, VT_EMPTY);
    EXPECT_EQ(CoerceDetailValue(VARIANT::FromI4(7), DetailTypeText).bstrVal, "7");
    // The expected text is built from the current locale with 15 significant digits and no group
    // separators, so the check does not depend on the machine's decimal sign.
    EXPECT_EQ(CoerceDetailValue(VARIANT::FromR8(1234567.5), DetailTypeText).bstrVal,
              QLocale().toString(1234567.5, 'g', 15).remove(QLocale().groupSeparator()));

    // An empty date stays empty, unlike the empty integer above.
    EXPECT_EQ(CoerceDetailValue(VARIANT(), DetailTypeDate).vt, VT_EMPTY);
    EXPECT_EQ(CoerceDetailValue(Text("no date"), DetailTypeDate).vt, VT_EMPTY);
    // OLE dates count days from 30 December 1899, so 45000 is 15 March 2023 at midnight. A whole
    // number is needed for the exact comparison after the trip through text.
    const VARIANT date = CoerceDetailValue(VARIANT::FromR8(45000), DetailTypeDate);
    ASSERT_EQ(date.vt, VT_DATE);
    // A date shown as text and read back gives the same day.
    const VARIANT back = CoerceDetailValue(VARIANT::FromBstr(DetailValueToText(date)), DetailTypeDate);
    ASSERT_EQ(back.vt, VT_DATE);
    EXPECT_EQ(back.date, 45000.0);
}

TEST(DetailValueTest, OrderingByType) {
    const VARIANT empty;
    const VARIANT yes = VARIANT::FromBool(true);
    const VARIANT no = VARIANT::FromBool(false);
    // Booleans sort as empty, yes, no, so set flags come ahead of cleared ones.
    EXPECT_LT(CompareDetailValues(empty, yes, DetailTypeBoolean), 0);
    EXPECT_LT(CompareDetailValues(yes, no, DetailTypeBoolean), 0);
    EXPECT_GT(CompareDetailValues(no, empty, DetailTypeBoolean), 0);
    EXPECT_EQ(CompareDetailValues(empty, empty, DetailTypeBoolean), 0);

    EXPECT_EQ(CompareDetailValues(Text("apple"), Text("APPLE"), DetailTypeText), 0);
    EXPECT_LT(CompareDetailValues(Text("apple"), Text("Banana"), DetailTypeText), 0);
    // Integer fields compare by number even when the values are text; as plain text "10" would
    // come before "9".
    EXPECT_LT(CompareDetailValues(Text("9"), Text("10"), DetailTypeInteger), 0);
    EXPECT_LT(CompareDetailValues(Text("B"), Text("a"), DetailTypeKey), 0); // exact, code-point order

    const int a = 1, b = 2;
    // The arguments are pointers to the integers, the form that a qsort-style comparator takes.
    EXPECT_EQ(CompareInts(&a, &b), -1);
    EXPECT_EQ(CompareInts(&b, &b), 0);
}

TEST(KeyToTextTest, Base64WithHyphens) {
    // Sixteen bytes are 128 bits: 21 groups of six, each 63 and written as a hyphen in place of
    // the usual slash, plus two bits. Those two are filled up with zeros to 110000, which is 48 or
    // "w". No padding signs follow, so the text has 22 characters.
    EXPECT_EQ(KeyToText(QByteArray(16, '\xFF')), QByteArray(21, '-') + "w");
    EXPECT_EQ(KeyToText(QByteArray(16, '\0')).size(), 22);
}

} // namespace
