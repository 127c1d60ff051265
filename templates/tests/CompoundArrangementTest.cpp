#include "base/errors/Exception.h"
#include "templates/layouts/CompoundArrangement.h"

#include <gtest/gtest.h>

namespace {

CompoundMemberInput member(const char* file, bool cutAfter, double width = 100, double height = 150) {
    CompoundMemberInput input;
    input.file = file;
    input.cutAfter = cutAfter;
    input.width = width;
    input.height = height;
    return input;
}

TEST(CompoundArrangement, TurnFollowsTheVisibleArea) {
    struct Case {
        double paper;
        bool turned;
        double grows;
    };
    // A 100 by 150 mm member: on 152 mm both ways show 15000 mm2 and the
    // longer side does not go across; on 120 mm only the turned way shows it
    // nearly whole.
    for (const Case& c : {Case{152, false, 100}, Case{120, true, 150}}) {
        const CompoundArrangement sheet =
                ArrangeCompoundLayout({PaperMillimetre, float(c.paper), LayoutLeftRight}, {member("a.plt", false)});
        ASSERT_EQ(sheet.members.size(), 1u);
        EXPECT_EQ(sheet.members[0].turned, c.turned) << c.paper;
        EXPECT_DOUBLE_EQ(sheet.along, c.grows) << c.paper;
        EXPECT_DOUBLE_EQ(sheet.across, c.turned ? 100 : 150) << c.paper;
        EXPECT_EQ(sheet.units, pmvImage::UnitsMillimetre);
    }
    // Both ways nearly whole with different areas: the smaller area wins
    // (upright 10020, turned 10050).
    EXPECT_FALSE(TurnMember(100, 100.5, 100.2, 1));
    // Only the upright way nearly whole.
    EXPECT_FALSE(TurnMember(150, 100, 120, 1));
}

TEST(CompoundArrangement, CutsBetweenMembersAndTheirSecondFlag) {
    const PaperRecord paper{PaperMillimetre, 152, LayoutLeftRight};
    // Same file, first cuts, second is the last: hard with SecondFlag.
    CompoundArrangement sheet = ArrangeCompoundLayout(paper, {member("a.plt", true), member("a.plt", true)});
    ASSERT_EQ(sheet.cutMarks.marks.size(), 1); // the last entry's flag makes no mark
    EXPECT_DOUBLE_EQ(sheet.cutMarks.marks[0].Offset, 100);
    EXPECT_TRUE(sheet.cutMarks.marks[0].Hard && sheet.cutMarks.marks[0].SecondFlag);
    // A third entry after them that does not cut: SecondFlag false.
    sheet = ArrangeCompoundLayout(paper, {member("a.plt", true), member("a.plt", false), member("b.plt", false)});
    ASSERT_EQ(sheet.cutMarks.marks.size(), 1);
    EXPECT_FALSE(sheet.cutMarks.marks[0].SecondFlag);
    // Names compare exactly.
    sheet = ArrangeCompoundLayout(paper, {member("a.plt", true), member("A.plt", true)});
    EXPECT_FALSE(sheet.cutMarks.marks[0].SecondFlag);
    // No entries: an empty sheet without marks.
    sheet = ArrangeCompoundLayout(paper, {});
    EXPECT_TRUE(sheet.cutMarks.IsEmpty() && sheet.along == 0 && sheet.across == 0);
}

TEST(CompoundArrangement, MemberMarksDecideTheTurnAndAreCopied) {
    CompoundMemberInput first = member("a.plt", false);
    CompoundMemberInput marked = member("b.plt", true, 4, 6);
    marked.width = 101.6;
    marked.height = 152.4;
    marked.marks.units = pmvImage::UnitsInch;
    marked.marks.alongHorizontal = true;
    marked.marks.marks = {{1, true, true}};
    const CompoundArrangement sheet =
            ArrangeCompoundLayout({PaperMillimetre, 120, LayoutTopDown}, {first, marked, member("c.plt", false)});
    EXPECT_FALSE(sheet.cutMarks.alongHorizontal);
    EXPECT_FALSE(sheet.members[1].turned); // marks along the width, whatever the paper
    EXPECT_DOUBLE_EQ(sheet.members[1].start, 150);
    ASSERT_EQ(sheet.cutMarks.marks.size(), 2);
    EXPECT_DOUBLE_EQ(sheet.cutMarks.marks[0].Offset, 150 + 25.4);
    EXPECT_FALSE(sheet.cutMarks.marks[0].SecondFlag);
    EXPECT_DOUBLE_EQ(sheet.cutMarks.marks[1].Offset, 150 + 101.6);
    EXPECT_FALSE(sheet.cutMarks.marks[1].SecondFlag);
    EXPECT_THROW(ArrangeCompoundLayout({7, 10, LayoutLeftRight}, {}), CMyException);
}

} // namespace
