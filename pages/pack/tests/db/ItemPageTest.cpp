// The subject's package page: holders by pose and fill, embedded group
// pages (made by a stand-in maker) with their cut marks, and page types.
#include "imaging/design/Composite.h"
#include "pages/EmbeddedPages.h"
#include "pages/pack/PackPageItem.h"
#include "pages/pack/tests/db/PackFixture.h"
#include "pages/pack/tests/db/PackProbe.h"
#include "pages/tests/TestPage.h"

namespace {

using ItemProbe = PoseProbe<CPackPageItem>;
using pmvImage::MeasuredSize;

// An embedded group page of 4 x 2 in with cut marks at 1 and 3 in.
class FakeGroupPage : public TestPage {
public:
    explicit FakeGroupPage(CTheDocument* document) : TestPage(document, Design()) {}
    std::set<int> GetPageTypes() override { return {PageTypeGroup}; }
    CCutMarks GetCutMarks() override {
        CCutMarks marks;
        marks.marks = {CutMark{1.0, false, false}, CutMark{3.0, false, false}};
        return marks;
    }
    void ClearOwner() override { cleared = true; }
    void SelectVersionFor(const ObjectRef& object) override { selected = object; }

    bool cleared = false;
    ObjectRef selected;

private:
    static std::shared_ptr<pmvImage::Composite> Design() {
        auto design = pmvImage::Composite::make();
        MeasuredSize size;
        size.units = pmvImage::UnitsInch;
        size.width = 4;
        size.height = 2;
        design->setSize(size);
        return design;
    }
};

class FakeFactory : public CEmbeddedPageFactory {
public:
    PagePtr MakeCompositePage(CTheDocument*, const QString&, const QString&) override { return nullptr; }
    PagePtr MakeGroupPage(CTheDocument* document, const QString& key, int version, const QString&) override {
        made.push_back(key + QLatin1Char('/') + QString::number(version));
        pages.push_back(std::make_shared<FakeGroupPage>(document));
        return pages.back();
    }
    QStringList made;
    std::vector<std::shared_ptr<FakeGroupPage>> pages;
};

std::shared_ptr<pmvImage::PageArea> GroupArea(bool isStatic) {
    auto area = pmvImage::PageArea::make();
    area->setPageKind(HolderPageGroup);
    area->setName(QStringLiteral("Class"));
    if (isStatic)
        area->setNamedValue(QStringLiteral("static"), Variant::FromI2(1));
    return area;
}

class ItemPageDb : public PackFixture {
protected:
    void SetUp() override {
        PackFixture::SetUp();
        Exec("INSERT INTO ImageMatches (ImageID,SubjectID) VALUES (757,500),(758,500),(759,500)");
        Exec("INSERT INTO ImagePoses (ImageID,SubjectID,Pose) VALUES (757,500,'5'),(758,500,'3'),(759,500,'7')");
        Exec("UPDATE GroupPages SET FolderID=301,SubType='Class' WHERE GroupPageID=40");
        SavePack(QStringLiteral("Plain"), 4, 6, {});
        // A group page fitted into a 6 x 4 in frame centred at (4, 3) in, and
        // the same page again as a static holder.
        SavePack(QStringLiteral("Embed"), 8, 10, {}, [](CDesignTemplate& design) {
            const auto page = design.GetImage(true);
            page->addChild(QStringLiteral("group"), QString(),
                           pmvImage::TPmvFrame::Make(pmvImage::UnitsInch, 4, 3, 6, 4), pmvImage::ClipRecord(),
                           GroupArea(false));
            page->addChild(QStringLiteral("static"), QString(),
                           pmvImage::TPmvFrame::Make(pmvImage::UnitsInch, 4, 8, 6, 4), pmvImage::ClipRecord(),
                           GroupArea(true));
        });
        // The same holders in the vertical image of an oriented layout only.
        SavePack(QStringLiteral("Upright"), 8, 10, {}, [](CDesignTemplate& design) {
            const auto page = design.GetImage(true);
            page->addChild(QStringLiteral("group"), QString(),
                           pmvImage::TPmvFrame::Make(pmvImage::UnitsInch, 4, 3, 6, 4), pmvImage::ClipRecord(),
                           GroupArea(false));
            design.SplitVersion(VersionDefault, true);
        });
        Scan();
        previous = SetEmbeddedPageFactory(factory);
    }
    void TearDown() override {
        SetEmbeddedPageFactory(previous);
        PackFixture::TearDown();
    }
    std::unique_ptr<ItemProbe> Page(const QString& pack = QStringLiteral("Plain")) {
        return std::make_unique<ItemProbe>(&document, QStringLiteral("500"), ObjectRef{}, PackPose{}, QString(),
                                           Pack(pack), CPacks::PlateLayoutRecord{}, OrderItemTexts{}, PurposeDefault);
    }

    std::unique_ptr<ItemProbe> PageShowing(const QString& pack, const QString& imageKey) {
        return std::make_unique<ItemProbe>(&document, QStringLiteral("500"), ObjectRef{}, imageKey, QString(),
                                           Pack(pack), CPacks::PlateLayoutRecord{}, OrderItemTexts{}, PurposeDefault);
    }

    std::shared_ptr<FakeFactory> factory = std::make_shared<FakeFactory>();
    std::shared_ptr<CEmbeddedPageFactory> previous;
};

TEST_F(ItemPageDb, HoldersChooseTheSubjectsTheFoldersAndTheFamilysPictures) {
    const auto page = Page();
    const QString own = page->ImageKey();
    ASSERT_EQ(own, document.GetSubjectPrimaryImage(QStringLiteral("500")));
    const struct {
        const char* fill; // null: no "fill"
        const char* poses;
        QString shows;
    } cases[] = {
            {"1", "5\t3", QStringLiteral("757")},
            {"1", "07", QStringLiteral("759")},
            {nullptr, "5", own}, // without "fill": the base image
            {"3", nullptr, document.GetFolderPrimaryImage(QStringLiteral("301"))},
            {"3", "9", QString()},
            {"3", "1", QStringLiteral("754")},
            {"4", "5", QStringLiteral("752")},
            {"4", nullptr, document.GetFamilyPrimaryImage(QStringLiteral("600"))},
    };
    for (const auto& c : cases) {
        HolderProperties properties;
        if (c.fill)
            properties.insert(QStringLiteral("fill"), Variant::FromI2(static_cast<std::int16_t>(atoi(c.fill))));
        if (c.poses)
            properties.insert(QStringLiteral("poses"), Variant::FromBstr(QString::fromLatin1(c.poses)));
        EXPECT_EQ(page->Which(page->Hold(properties)), c.shows) << c.fill << " " << c.poses;
        EXPECT_EQ(page->ImageKey(), own);
    }
    EXPECT_EQ(page->Which(page->Hold({}, QStringLiteral("family"))),
              document.GetFamilyPrimaryImage(QStringLiteral("600")));
    EXPECT_EQ(page->GetSubject(), (ObjectRef{ObjectKindSubject, QStringLiteral("500")}));
}

TEST_F(ItemPageDb, EmbeddedGroupPagesAreMadeOnceBoundAndCutWhereTheyArePlaced) {
    const auto page = Page(QStringLiteral("Embed"));
    EXPECT_EQ(page->GetPageTypes(), (std::set<int>{PageTypePackage, PageTypeGroup}));
    ASSERT_EQ(factory->made, QStringList({QStringLiteral("40/0"), QStringLiteral("40/0")}));
    const HolderProperties none;
    CHolderPage* first = page->QueryHolder(HolderPageGroup, QStringLiteral("Class"), none);
    EXPECT_EQ(page->QueryHolder(HolderPageGroup, QStringLiteral("Class"), none), first);
    EXPECT_EQ(factory->made.size(), 2); // one per description, not per call
    EXPECT_EQ(page->QueryHolder(HolderPageComposite, QStringLiteral("Class"), none), nullptr);
    // The plain holder selects the subject; the static one clears its owner.
    ASSERT_EQ(factory->pages.size(), 2u);
    int cleared = 0;
    for (const auto& made : factory->pages) {
        if (made->cleared)
            ++cleared;
        else
            EXPECT_EQ(made->selected, (ObjectRef{ObjectKindSubject, QStringLiteral("500")}));
    }
    EXPECT_EQ(cleared, 1);

    // Fitted: 4 x 2 in scaled by 1.5 into 6 x 3 in centred at x = 4, so the
    // page runs from x = 1 to 7; its marks at 1 and 3 in land at 2.5 and
    // 5.5. Both holders lie at the same x, so each mark comes twice.
    const CCutMarks marks = page->GetCutMarks();
    const double expected[] = {1, 1, 2.5, 2.5, 5.5, 5.5, 7, 7};
    ASSERT_EQ(marks.marks.size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_DOUBLE_EQ(marks.marks[i].Offset, expected[i]) << i;
        EXPECT_TRUE(marks.marks[i].Hard) << i;
    }
}

TEST_F(ItemPageDb, OnlyAnOrientedLayoutMeasuresThePictureToFindItsPageHolders) {
    // 757 is a landscape picture; 761's file does not exist.
    const struct {
        const char* pack;
        const char* image;
        int embedded;
    } cases[] = {
            {"Embed", "757", 2},   // one layout: its holders whatever the picture
            {"Embed", "761", 2},   // nothing to choose: the missing file is not read
            {"Upright", "757", 0}, // the landscape picture takes the empty horizontal image
            {"Upright", "", 1},    // no picture: the vertical image
    };
    for (const auto& c : cases) {
        factory->made.clear();
        const auto page = PageShowing(QString::fromLatin1(c.pack), QString::fromLatin1(c.image));
        EXPECT_NO_THROW(page->GetCutMarks()) << c.pack << " " << c.image;
        EXPECT_EQ(factory->made.size(), c.embedded) << c.pack << " " << c.image;
    }
}

} // namespace
