// The SQL back-end's texts that need no server: counted placeholders, scope
// conditions, random codes, job file names and path patterns.
#include "document/sql/StatementCache.h"
#include "document/sql/TheDocumentSQLHelpers.h"

#include <gtest/gtest.h>

#include <QMap>

TEST(StatementCacheText, ExpandsCountedPlaceholders) {
    const struct {
        const char* given;
        const char* expanded;
    } cases[] = {
            {"IN (?:3)", "IN (?,?,?)"},
            {"IN (?:1)", "IN (?)"},
            {"IN (?:0)", "IN ()"},
            {"IN (?:)", "IN ()"},
            {"A IN (?:2) AND B IN (?:12)", "A IN (?,?) AND B IN (?,?,?,?,?,?,?,?,?,?,?,?)"},
            {"WHERE Id=?", "WHERE Id=?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatementCache::ExpandPlaceholders(c.given), QByteArray(c.expanded)) << c.given;
}

TEST(ScopeText, FilterCombinations) {
    const struct {
        int s, w, a, j;
        const char* filter;
    } cases[] = {
            {0, 0, 0, 0, "(SeasonID IS NULL AND WorkspaceID IS NULL AND AccountID IS NULL) AND JobID IS NULL"},
            {3, 0, 0, 7,
             "((SeasonID=3 OR SeasonID IS NULL) AND WorkspaceID IS NULL AND AccountID IS NULL) AND JobID IS NULL OR "
             "JobID=7"},
            {0, 0, 5, 0,
             "(SeasonID IS NULL AND (AccountID=5 OR AccountID IS NULL) AND WorkspaceID IS NULL) AND JobID IS NULL"},
            {0, 4, 5, 0,
             "(((WorkspaceID=4 AND AccountID=5) OR (WorkspaceID IS NULL AND AccountID IS NULL) OR (WorkspaceID=4 AND "
             "AccountID IS NULL) OR (WorkspaceID IS NULL AND AccountID=5)) AND SeasonID IS NULL) AND JobID IS NULL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeScopeFilter(c.s, c.w, c.a, c.j), QByteArray(c.filter));
}

TEST(ScopeText, ConditionOfOneScope) {
    EXPECT_EQ(MakeScopeCondition(true, false, true, true),
              QByteArray("SeasonID=? AND WorkspaceID IS NULL AND AccountID=? AND JobID=?"));
    EXPECT_EQ(MakeScopeCondition(false, false, false, false),
              QByteArray("SeasonID IS NULL AND WorkspaceID IS NULL AND AccountID IS NULL"));
}

TEST(RandomCode, UsesOnlyTheCodeAlphabet) {
    for (int i = 0; i < 500; ++i) {
        const QString code = MakeRandomCode();
        ASSERT_EQ(code.size(), 8);
        for (QChar c : code)
            ASSERT_TRUE(QByteArray(RandomCodeAlphabet()).contains(c.toLatin1())) << code.toStdString();
    }
}

TEST(RandomCode, BreaksLetterRunsThatHoldAVowel) {
    // Alphabet positions: 2..9 are "23456789", then "ABCDEFGH..." from 8 on.
    auto at = [](char c) { return static_cast<quint16>(QByteArray(RandomCodeAlphabet()).indexOf(c)); };
    // Draws with high bits set: only the low five bits count.
    auto draw = [&](const char* text) {
        static quint16 values[8];
        for (int i = 0; i < 8; ++i)
            values[i] = static_cast<quint16>(at(text[i]) | 0xA0E0);
        return values;
    };
    // The fake random source picks the current letter (0 back) and "5".
    auto nearest = [](int n, bool oneBased) { return oneBased ? 3 : 0; };

    const struct {
        const char* drawn;
        const char* code;
    } cases[] = {
            {"BCDFGHJK", "BCDFGHJK"}, // no vowel: left alone
            {"BCD2AFGH", "BCD2AFG5"}, // a digit ends a run; the next one counts afresh
            {"BCDAFGHJ", "BCD5FGHJ"}, // the fourth letter completes a run with a vowel
            {"EBCDEBCD", "EBC5EBC5"}, // the scan goes on after the replaced place
    };
    for (const auto& c : cases) {
        const quint16(&values)[8] = *reinterpret_cast<const quint16(*)[8]>(draw(c.drawn));
        EXPECT_EQ(MakeRandomCode(values, nearest), QString::fromLatin1(c.code)) << c.drawn;
    }

    // The replaced place always lies within the run, even at its far end.
    quint16 values[8];
    for (int i = 0; i < 8; ++i)
        values[i] = at("ABCD2345"[i]);
    auto farthest = [](int n, bool oneBased) { return oneBased ? 8 : n; };
    EXPECT_EQ(MakeRandomCode(values, farthest), QStringLiteral("ABCD2345").replace(0, 1, QLatin1Char('A')));
    auto midway = [](int n, bool oneBased) { return oneBased ? 1 : 2; };
    EXPECT_EQ(MakeRandomCode(values, midway), QStringLiteral("A3CD2345"));
}

TEST(JobFileName, ReplacesCharactersFileNamesMayNotHold) {
    EXPECT_EQ(MakeJobFileName(QStringLiteral("Spring 2026/East:A")), QStringLiteral("Spring 2026_East_A"));
    EXPECT_EQ(MakeJobFileName(QStringLiteral("a\"b\\c|d>e<f?g*h")), QStringLiteral("a_b_c_d_e_f_g_h"));
}

TEST(PathPattern, ExpandsJobAndFieldTokens) {
    const QMap<QString, QString> fields{
            {QStringLiteral("season"), QString()},
            {QStringLiteral("school"), QStringLiteral("North High")},
            {QStringLiteral("slashed"), QStringLiteral("a/b\\c")},
            {QStringLiteral("climb"), QStringLiteral("..")},
            {QStringLiteral("deep"), QStringLiteral("../../etc")},
            {QStringLiteral("rooted"), QStringLiteral("/etc")},
    };
    auto lookup = [&fields](const QString& name) { return fields.value(name); };

    const struct {
        const char* pattern;
        const char* jobFileName;
        bool complete;
        const char* text;
    } cases[] = {
            {"/data/@+/images", "Spring", true, "/data/Spring/images"},
            {"/data/@+/images", "", false, "/data//images"},
            {"/data/@<school>/@<JobName>", "Spring", true, "/data/North High/Spring"},
            {"/data/@<season>/x", "Spring", false, "/data//x"},     // no value: token removed
            {"/data/@+/@<school", "Spring", true, "/data/Spring/"}, // unclosed: cut, still complete
            {"/data/@<school/@+", "", false, "/data/"},             // ... but not when an "@+" is beyond
            {"/data/@<slashed>", "J", true, "/data/a_b_c"},         // a value adds no folders
            {"/data/@<climb>/x", "J", false, "/data//x"},           // nor climbs out
            {"/data/@<deep>/x", "J", false, "/data//x"},
            {"/data/@<rooted>", "J", true, "/data/_etc"},
            {"/data/@+", "..", false, "/data/"},
            {"/data/a@b/@", "J", true, "/data/a@b/@"}, // other "@" stay
    };
    for (const auto& c : cases) {
        const ExpandedPath path =
                ExpandPathPattern(QString::fromUtf8(c.pattern), QString::fromUtf8(c.jobFileName), lookup);
        EXPECT_EQ(path.Complete, c.complete) << c.pattern;
        EXPECT_EQ(path.Text, QString::fromUtf8(c.text)) << c.pattern;
    }

    // A value is not expanded again.
    auto tricky = [](const QString&) { return QStringLiteral("@<school>"); };
    EXPECT_EQ(ExpandPathPattern(QStringLiteral("/d/@<x>"), QString(), tricky).Text, QStringLiteral("/d/@_school_"));
}
