// The subject's package page with the real class page embedded: the page
// it holds, the cut marks where the fitted page lands, and the printed page
// against its golden picture.
#include "imaging/design/Composite.h"
#include "imaging/design/Holders.h"
#include "pages/EmbeddedPages.h"
#include "pages/GroupPage.h"
#include "pages/PageRendering.h"
#include "pages/tests/PrintedPageCheck.h"
#include "pages/pack/PackPageItem.h"
#include "pages/pack/tests/db/PackFixture.h"
#include "render/RenderDevices.h"

namespace {

class ItemGroupPageDb : public PackFixture {
protected:
    void SetUp() override {
        PackFixture::SetUp();
        Exec("UPDATE GroupPages SET FolderID=301,SubType='Class' WHERE GroupPageID=40");
        GroupPageVersions versions;
        versions.Base.PageLayout = QStringLiteral("Class");
        backend->GroupPages().SetGroupPageVersions(QStringLiteral("40"), versions);
        backend->GroupPages().SetGroupPageImages(QStringLiteral("40"), {GroupPageImage{QStringLiteral("752"), {}}});
        CGroupNames names;
        names.AddRow(QStringLiteral("Row 1"), 0);
        GroupNameEntry anna;
        anna.Type = GroupNameSubject;
        anna.SubjectID = QStringLiteral("500");
        names.AddEntry(0, anna);
        backend->GroupPages().SetGroupPageNames(QStringLiteral("40"), names);

        // The class design, 10 x 8 in, cut at 1 and 7 in across.
        SaveTemplate(
                DesignKindGroup, QStringLiteral("Class"), 10, 8,
                {{QStringLiteral("photo"), {}, {}, {}}, {QStringLiteral("title"), {}, {}, QStringLiteral("@group")}},
                [](CDesignTemplate& design) {
                    design.GetImage(true)->addChild(
                            QStringLiteral("names"), QString(),
                            pmvImage::TPmvFrame::Make(pmvImage::UnitsRelative, 0.5, 0.8, 0.9, 0.2),
                            pmvImage::ClipRecord(), pmvImage::GroupNameList::make());
                    CCutMarks marks;
                    marks.marks = {CutMark{1, true, false}, CutMark{7, true, false}};
                    design.SetCutMarks(marks);
                });
        // The package: the subject's pose "5" framed by the plate layout in
        // the upper half, the class page fitted into 6 x 4 in below.
        SavePack(QStringLiteral("Embed"), 8, 10, {{QStringLiteral("name"), {}, {}, QStringLiteral("@firstname")}},
                 [](CDesignTemplate& design) {
                     const auto page = design.GetImage(true);
                     auto area = pmvImage::PageArea::make();
                     area->setPageKind(HolderPageGroup);
                     area->setName(QStringLiteral("Class"));
                     page->addChild(QStringLiteral("group"), QString(),
                                    pmvImage::TPmvFrame::Make(pmvImage::UnitsInch, 4, 7, 6, 4), pmvImage::ClipRecord(),
                                    area);
                     auto hole = pmvImage::Holder::make();
                     hole->setNamedValue(QStringLiteral("poses"), Variant::FromBstr(QStringLiteral("5")));
                     hole->setNamedValue(QStringLiteral("fill"), Variant::FromI2(1));
                     page->addChild(QStringLiteral("pose"), QString(),
                                    pmvImage::TPmvFrame::Make(pmvImage::UnitsInch, 4, 2.5, 3, 4),
                                    pmvImage::ClipRecord(), hole);
                 });
        SavePlate(QStringLiteral("Gold"), 3, 4, {{QStringLiteral("hole"), {}, {}, {}}});
        Scan();
        Exec("INSERT INTO ImageMatches (ImageID,SubjectID) VALUES (757,500)");
        Exec("INSERT INTO ImagePoses (ImageID,SubjectID,Pose) VALUES (757,500,'5')");
        previous = SetEmbeddedPageFactory(nullptr);
        RegisterGroupPageMaker();
    }
    void TearDown() override {
        SetEmbeddedPageFactory(previous);
        PackFixture::TearDown();
    }

    std::shared_ptr<CEmbeddedPageFactory> previous;
};

TEST_F(ItemGroupPageDb, TheSubjectsPageHoldsItsClassPageAndPrintsIt) {
    CPackPageItem page(&document, QStringLiteral("500"), ObjectRef{}, PackPose{}, QString(),
                       Pack(QStringLiteral("Embed")), Plate(QStringLiteral("Gold")), OrderItemTexts{}, PurposeDefault);
    EXPECT_EQ(page.GetPageTypes(), (std::set<int>{PageTypePackage, PageTypeGroup}));
    auto* group = dynamic_cast<CGroupPage*>(page.QueryHolder(HolderPageGroup, QStringLiteral("Class"), {}));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetDesignName(), QStringLiteral("Class"));

    // The 10 x 8 in class page fitted into 6 x 4 in centred at x = 4 in is
    // scaled by 0.5 and runs from 1.5 to 6.5 in; its marks at 1 and 7 in
    // land at 2 and 5 in.
    const CCutMarks marks = page.GetCutMarks();
    const double expected[] = {1.5, 2, 5, 6.5};
    ASSERT_EQ(marks.marks.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(marks.marks[i].Offset, expected[i]) << i;

    const pmvImage::MeasuredSize size = page.GetPageSize();
    ASSERT_EQ(size.width, 8);
    ASSERT_EQ(size.height, 10);
    fixtures::ExpectPrintedPageMatchesGolden(
            page, size, 30, QStringLiteral(QUENVAR_SOURCE_DIR "/pages/pack/tests/golden/item_page_with_class.png"));
}

TEST_F(ItemGroupPageDb, ThePagesOptionsResizeItsClassPageAsTheyWouldTheClassPageAlone) {
    // 6 x 4 in, fitted: the 10 x 8 in design scaled by 0.5 and centred, so
    // its marks at 1 and 7 in land at 1 and 4 in of the resized page.
    const QString options = QStringLiteral("<resize>15240:10160:1</resize>");
    CGroupPage alone(&document, GroupPageRef{QStringLiteral("40"), 0}, options);
    CPackPageItem page(&document, QStringLiteral("500"), ObjectRef{}, PackPose{}, QString(),
                       Pack(QStringLiteral("Embed")), Plate(QStringLiteral("Gold")), OrderItemTexts{}, PurposeDefault);
    page.SetOptions(options);
    auto* group = dynamic_cast<CGroupPage*>(page.QueryHolder(HolderPageGroup, QStringLiteral("Class"), {}));
    ASSERT_TRUE(group);
    const pmvImage::MeasuredSize size = group->GetPageSize();
    EXPECT_NEAR(size.width, 6, 1e-9);
    EXPECT_NEAR(size.height, 4, 1e-9);
    const pmvImage::MeasuredSize aloneSize = alone.GetPageSize();
    EXPECT_EQ(size.width, aloneSize.width);
    EXPECT_EQ(size.height, aloneSize.height);
    const CCutMarks own = group->GetCutMarks();
    const CCutMarks aloneMarks = alone.GetCutMarks();
    ASSERT_EQ(own.marks.size(), 2);
    ASSERT_EQ(aloneMarks.marks.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_DOUBLE_EQ(own.marks[i].Offset, aloneMarks.marks[i].Offset) << i;
    EXPECT_DOUBLE_EQ(own.marks[0].Offset, 1);
    EXPECT_DOUBLE_EQ(own.marks[1].Offset, 4);

    // Placed into the 6 x 4 in hole from x = 1 in, the resized page fills it.
    const CCutMarks marks = page.GetCutMarks();
    const double expected[] = {1, 2, 5, 7};
    ASSERT_EQ(marks.marks.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(marks.marks[i].Offset, expected[i]) << i;
}

} // namespace
