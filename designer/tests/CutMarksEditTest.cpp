// The cut-marks dialog's rows: formatting, reading, units and OK.
#include "designer/CutMarksEdit.h"
#include "base/errors/Exception.h"

#include <gtest/gtest.h>

namespace {

using namespace designer;

CCutMarks Marks(int units, std::initializer_list<CutMark> marks) {
    CCutMarks result;
    result.units = units;
    result.marks = QVector<CutMark>(marks);
    return result;
}

TEST(CutMarksEdit, OffsetsShowThreeDecimalsInInchesAndTwoInMillimetres) {
    // 1.0625 is held exactly and lies halfway between 1.062 and 1.063, so this also pins a half
    // being rounded up; rounding halves to even would give 1.062.
    const auto rows = CutMarkRows(Marks(pmvImage::UnitsInch, {{1.0625, true, false}}));
    EXPECT_EQ(rows[0].text, QStringLiteral("1.063"));
    EXPECT_EQ(CutMarkRows(Marks(pmvImage::UnitsMillimetre, {{25.4, false, true}}))[0].text, QStringLiteral("25.40"));
}

TEST(CutMarksEdit, OkSortsByOffsetKeepingTheOrderOfEqualOnes) {
    QVector<CutMarkRow> rows;
    // "2" and "2.000" read as the same offset, so their order in the result shows whether the sort
    // is stable.
    for (const char* typed : {"5", "2", "8", "2.000"}) {
        CutMarkRow row = NewCutMarkRow(pmvImage::UnitsInch);
        row.text = QString::fromLatin1(typed);
        rows.append(row);
    }
    // Tells the two equal offsets apart after sorting; the other rows keep the hard flag that
    // NewCutMarkRow sets.
    rows[3].hard = false;
    const CCutMarks result = ConfirmCutMarks(CCutMarks(), rows, pmvImage::UnitsInch, false);
    ASSERT_EQ(result.marks.size(), 4);
    const double expected[] = {2, 2, 5, 8};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(result.marks[i].Offset, expected[i]) << i;
    EXPECT_TRUE(result.marks[0].Hard);
    EXPECT_FALSE(result.marks[1].Hard) << "equal offsets keep their order";
    EXPECT_FALSE(result.alongHorizontal);
}

TEST(CutMarksEdit, UntouchedMarksKeepTheirExactOffsetAndFlags) {
    // More decimals than shown, and the second flag set.
    const CCutMarks original = Marks(pmvImage::UnitsMillimetre, {{10.125, false, true}, {25.4, true, true}});
    QVector<CutMarkRow> rows = CutMarkRows(original);
    // The rows show two decimals, too few for 10.125, so the result can equal the original only if
    // an untouched row gives back its stored offset and not its text.
    CCutMarks result = ConfirmCutMarks(original, rows, original.units, original.alongHorizontal);
    EXPECT_EQ(result, original);
    EXPECT_TRUE(result.marks[0].SecondFlag);
    EXPECT_EQ(result.marks[0].Offset, 10.125);

    // mm -> inch -> mm gives the millimetres back with their fractions.
    rows = ConvertCutMarkRows(rows, pmvImage::UnitsMillimetre, pmvImage::UnitsInch);
    // The text is made anew for the target unit, but the exact offset has to travel with the row:
    // 10.125 mm would show as 0.399 inch, which alone would come back as about 10.13 mm.
    EXPECT_EQ(rows[1].text, QStringLiteral("1.000"));
    rows = ConvertCutMarkRows(rows, pmvImage::UnitsInch, pmvImage::UnitsMillimetre);
    result = ConfirmCutMarks(original, rows, pmvImage::UnitsMillimetre, true);
    EXPECT_DOUBLE_EQ(result.marks[0].Offset, 10.125);
    EXPECT_DOUBLE_EQ(result.marks[1].Offset, 25.4);
    EXPECT_TRUE(result.marks[0].SecondFlag && result.marks[1].SecondFlag);

    // An edited cell is read as typed, decimals kept.
    rows[1].text = QStringLiteral("12.75");
    // This row came from a stored mark, so the new text is set together with the flag; OK then
    // reads 12.75 instead of carrying 25.4 over.
    rows[1].edited = true;
    result = ConfirmCutMarks(original, rows, pmvImage::UnitsMillimetre, true);
    EXPECT_EQ(result.marks[1].Offset, 12.75);
}

TEST(CutMarksEdit, AnOffsetThatIsNoNumberIsReportedByRow) {
    QVector<CutMarkRow> rows = {NewCutMarkRow(pmvImage::UnitsInch), NewCutMarkRow(pmvImage::UnitsInch)};
    rows[1].text = QStringLiteral("abc");
    try {
        ConfirmCutMarks(CCutMarks(), rows, pmvImage::UnitsInch, true);
        // Reached just when nothing was thrown; without it, accepting "abc" would pass unnoticed.
        ADD_FAILURE() << "no report";
    } catch (const CMyException& error) {
        EXPECT_TRUE(error.GetText().contains(QStringLiteral("\"abc\""))) << error.GetText().toStdString();
        // The message counts rows from 1, so the bad text at index 1 is reported as row 2.
        EXPECT_TRUE(error.GetText().contains(QStringLiteral(" 2 "))) << error.GetText().toStdString();
    }
    // Changing the unit has to read the rows too, so the same text stops it.
    EXPECT_THROW(ConvertCutMarkRows(rows, pmvImage::UnitsInch, pmvImage::UnitsMillimetre), CMyException);
}

} // namespace
