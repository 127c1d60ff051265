/*
 * Saves small design files in a temporary folder and loads them back, to check compound sheets,
 * hole reading and the choice within a multi-layout. The member layouts are saved first, then a
 * compound or multi-layout file that names them, and the loaded design is asked for its sheet, cut
 * marks, image or choice. Members are given by bare name and found in the folder of the file that
 * names them.
 */
#include "base/errors/Exception.h"
#include "imaging/design/Holders.h"
#include "templates/layouts/CompoundLayoutDesign.h"
#include "templates/DesignErrors.h"
#include "templates/DesignKinds.h"
#include "templates/DesignLoader.h"
#include "templates/layouts/MultiLayoutDesign.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using pmvImage::TPmvFrame;
using pmvImage::UnitsMillimetre;

namespace {

// Without an index the named value is not set at all, which differs from a hole whose index is an
// empty text.
std::shared_ptr<pmvImage::Holder> hole(const char* index = nullptr) {
    auto holder = pmvImage::Holder::make();
    if (index)
        holder->setNamedValue(QStringLiteral("index"), Variant::FromBstr(QString::fromLatin1(index)));
    return holder;
}

// The label makes this the main hole: ReadPageHoles puts it last in the sequence and counts it
// under kMainHoleKey. On a turned sheet it also behaves as a data-bound item.
std::shared_ptr<pmvImage::LabeledHolder> mainHole() {
    auto holder = pmvImage::LabeledHolder::make();
    holder->setLabel(QStringLiteral("@family"));
    return holder;
}

// Each test gets its own fixture and so its own folder; file names may repeat between tests
// without clashing.
class LayoutDesignsTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // A pack layout of w x h millimetres with the given items, saved as name.
    void packLayout(const QString& name, double w, double h,
                    std::vector<std::pair<TPmvFrame, std::shared_ptr<pmvImage::IImage>>> items = {},
                    int kind = DesignKindPackLayout) {
        auto design = NewDesignTemplate(kind);
        const DesignImage page = design->GetImage(true);
        pmvImage::MeasuredSize size;
        size.units = UnitsMillimetre;
        size.width = w;
        size.height = h;
        page->setSize(size);
        for (auto& item : items)
            page->addChild(QString(), QString(), item.first, pmvImage::ClipRecord(), item.second);
        // Only the file remains after this call, so the tests see the members as the loaders read
        // them from disk.
        design->SaveFileTo(path(name));
    }

    // Each call writes the same sheet.pct again, so a later load of that path finds the members of
    // the last call.
    std::unique_ptr<CDesignCompoundLayout> compound(const QStringList& members, float paperMm) {
        DesignCompoundLayoutFile file;
        file.New(path(QStringLiteral("sheet.pct")), true);
        file.SetPaperSize(PaperRecord{PaperMillimetre, paperMm, LayoutLeftRight});
        // Index 1000 lies past the end, and SetLayout appends in that case, which keeps the
        // members in the order of the list. Each asks for a cut after it.
        for (const QString& member : members)
            file.SetLayout(1000, member, true);
        file.Save();
        return LoadCompoundLayout(DesignSource::FromFile(path(QStringLiteral("sheet.pct"))));
    }

    // Deletes the folder and its files when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(LayoutDesignsTest, CompoundSheetTurnsMembersAndMapsTheirItems) {
    // The numbers are centre x, centre y, width, height and rotation, on a page 100 wide and 150
    // high.
    const TPmvFrame plainFrame = TPmvFrame::Make(UnitsMillimetre, 50, 20, 80, 20, 0);
    const TPmvFrame boundFrame = TPmvFrame::Make(UnitsMillimetre, 50, 100, 60, 40, 0);
    packLayout(QStringLiteral("a.pkl"), 100, 150,
               {{plainFrame, pmvImage::Composite::make()}, {boundFrame, mainHole()}});

    // On 152 mm paper the member stands upright: 100 mm along the sheet.
    auto upright = compound({QStringLiteral("a.pkl")}, 152);
    ASSERT_NE(upright, nullptr);
    EXPECT_EQ(upright->SheetSize().width, 100);
    EXPECT_EQ(upright->SheetSize().height, 150);
    EXPECT_FALSE(upright->Members().at(0).turned);

    // On 120 mm paper it is turned: 150 mm along, 100 across.
    auto turned = compound({QStringLiteral("a.pkl"), QStringLiteral("a.pkl")}, 120);
    ASSERT_NE(turned, nullptr);
    const pmvImage::MeasuredSize sheet = turned->SheetSize();
    EXPECT_TRUE(turned->Members().at(0).turned);
    EXPECT_EQ(sheet.width, 300);
    EXPECT_EQ(sheet.height, 100);
    // The cut between two copies of one file, the second the last: hard, second flag.
    ASSERT_EQ(turned->GetCutMarks().marks.size(), 1);
    EXPECT_EQ(turned->GetCutMarks().marks[0].Offset, 150);
    EXPECT_TRUE(turned->GetCutMarks().marks[0].SecondFlag);

    const DesignImage image = turned->GetImage(false);
    EXPECT_EQ(image->size().width, 300);
    // Two members with two items each. Items of one member stay together, so child 2 is the second
    // copy's plain item and is compared with child 0 below.
    ASSERT_EQ(image->childCount(), 4);
    const TPmvFrame plain = image->childAt(0).frame;
    const TPmvFrame bound = image->childAt(1).frame;
    const TPmvFrame second = image->childAt(2).frame;
    // A plain item keeps its upright look: its sides swap, 0.25 + 0.75 turns.
    EXPECT_DOUBLE_EQ(plain.width, 20);
    EXPECT_DOUBLE_EQ(plain.height, 80);
    EXPECT_DOUBLE_EQ(plain.rotation, 0);
    // A data-bound hole turns with its member.
    EXPECT_DOUBLE_EQ(bound.width, 60);
    EXPECT_DOUBLE_EQ(bound.height, 40);
    // Rotation counts in whole turns, so 0.25 is a quarter turn; width and height stay as they
    // were on the member.
    EXPECT_DOUBLE_EQ(bound.rotation, 0.25);
    EXPECT_NEAR(second.cx - plain.cx, 150, 1e-9);
}

TEST_F(LayoutDesignsTest, EmptyCompoundLayoutAndMembersThatAreNoPackLayouts) {
    // A file without members still loads. It gives a sheet of no width, no cut marks and an image
    // without children, not a null design.
    auto empty = compound({}, 100);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->SheetSize().width, 0);
    EXPECT_TRUE(empty->GetCutMarks().IsEmpty());
    EXPECT_EQ(empty->GetImage(false)->childCount(), 0);

    packLayout(QStringLiteral("strip.oit"), 100, 50, {}, DesignKindOrderItemStrip);
    // Loading accepts the strip as a member; the error comes only when the cut marks are asked
    // for.
    auto wrong = compound({QStringLiteral("strip.oit")}, 100);
    try {
        wrong->GetCutMarks();
        // Without this a call that throws nothing would let the test pass.
        FAIL();
    } catch (const CMyException& error) {
        EXPECT_EQ(error.GetHResult(), E_FILE_INVALID);
    }
    // LoadDesign finds the compound layout after the template reader.
    auto loaded = LoadDesign(DesignSource::FromFile(path(QStringLiteral("sheet.pct"))));
    // The sheet read here is the one just written with strip.oit, whose name comes back with its
    // full path.
    EXPECT_NE(dynamic_cast<CDesignCompoundLayout*>(loaded.get()), nullptr);
    EXPECT_EQ(loaded->GetMemberNames(), QStringList{path(QStringLiteral("strip.oit"))});
}

// Index texts count from 1 and positions from 0: "1" goes to position 0 and "3" to position 2,
// which leaves HoleNone at position 1. The shape comes from the frame's sides, 30 x 40 being
// upright and 40 x 30 wide. The frames share one centre, so their place on the page plays no part.
TEST_F(LayoutDesignsTest, HoleSequenceFollowsTheIndexTexts) {
    auto page = pmvImage::Composite::make();
    page->setSize({UnitsMillimetre, 0, 100, 100, 0});
    const auto add = [&](double w, double h, std::shared_ptr<pmvImage::IImage> object) {
        page->addChild(QString(), QString(), TPmvFrame::Make(UnitsMillimetre, 50, 50, w, h, 0), pmvImage::ClipRecord(),
                       object);
    };
    add(30, 40, hole("1"));
    add(40, 30, hole("3"));
    add(40, 40, mainHole());
    add(10, 10, pmvImage::Composite::make()); // no hole
    const PageHoles holes = ReadPageHoles(page);
    EXPECT_EQ(holes.sequence, (HoleSequence{HoleUpright, HoleNone, HoleWide, HoleSquare}));
    // The gap at position 1 is not counted, and the main hole is counted under its own key, not
    // among the squares.
    EXPECT_EQ(holes.counts, (HoleCounts{{kMainHoleKey, HoleSquare}, {HoleUpright, 1}, {HoleWide, 1}}));
}

TEST_F(LayoutDesignsTest, MultiLayoutChoosesAmongItsMembersFiles) {
    // These holes carry no index; the choices below fit holes numbered in the order they were
    // added to the page.
    const TPmvFrame upright = TPmvFrame::Make(UnitsMillimetre, 20, 20, 30, 40, 0);
    const TPmvFrame wide = TPmvFrame::Make(UnitsMillimetre, 60, 60, 40, 30, 0);
    packLayout(QStringLiteral("A.pkl"), 100, 100, {{upright, hole()}, {wide, mainHole()}});
    packLayout(QStringLiteral("B.pkl"), 100, 100, {{upright, hole()}, {wide, hole()}, {wide, mainHole()}});
    packLayout(QStringLiteral("C.oit"), 100, 100, {{upright, hole()}, {wide, mainHole()}}, DesignKindOrderItemStrip);

    DesignMultiLayoutFile file;
    file.New(path(QStringLiteral("family.mlt")));
    // Index 9 is past the end each time, so the members are appended as C, A, B. C has the same
    // holes as A and comes first, but it is an order item strip, and the expected answer "A" shows
    // that it is passed over.
    file.SetLayout(9, QStringLiteral("C.oit"));
    file.SetLayout(9, QStringLiteral("A.pkl"));
    file.SetLayout(9, QStringLiteral("B.pkl"));
    file.Save();
    auto multi = LoadMultiLayout(DesignSource::FromFile(path(QStringLiteral("family.mlt"))));
    ASSERT_NE(multi, nullptr);
    EXPECT_TRUE(multi->IsMultiLayout());
    // A multi-layout has no picture of its own; callers must expect null here and choose a member
    // first.
    EXPECT_EQ(multi->GetImage(false), nullptr);

    const LayoutChoice exact = multi->ChooseLayout({{600, 800}}, {800, 600});
    // The answer is the member's file name without its ending.
    EXPECT_EQ(exact.layout, "A");
    EXPECT_TRUE(exact.holes.empty());
    const LayoutChoice shuffled = multi->ChooseLayout({{800, 600}, {600, 800}}, {800, 600});
    EXPECT_EQ(shuffled.layout, "B");
    EXPECT_EQ(shuffled.holes, (std::vector<std::int32_t>{1, 0}));
    // A main image of 0 x 0 means none, and both pack layouts have a main hole, so nothing fits.
    EXPECT_TRUE(multi->ChooseLayout({{600, 800}}, {0, 0}).layout.isEmpty());
}

} // namespace
