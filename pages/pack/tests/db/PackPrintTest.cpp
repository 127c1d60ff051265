// A family package page on paper: the layout's size, each image kind built
// once, and the printed page against its golden picture.
#include "imaging/design/Composite.h"
#include "pages/PageRendering.h"
#include "pages/tests/PrintedPageCheck.h"
#include "pages/pack/PackPageFamily.h"
#include "pages/pack/tests/db/PackFixture.h"
#include "render/RenderDevices.h"

namespace {

// Holds a 6 by 4 inch layout with a framed holder, two holders that ask for poses 3 and 5, and a
// text showing the layout, together with a plate of another size.
class PackPrintDb : public PackFixture {
protected:
    void SetUp() override {
        PackFixture::SetUp();
        SavePack(QStringLiteral("Duo"), 6, 4,
                 {{QStringLiteral("framed"), {}, {}, {}},
                  {QStringLiteral("three"),
                   Props({{"fill", Variant::FromI2(1)}, {"poses", Variant::FromBstr(QStringLiteral("3"))}}),
                   {},
                   {}},
                  {QStringLiteral("five"),
                   Props({{"fill", Variant::FromI2(1)}, {"poses", Variant::FromBstr(QStringLiteral("5"))}}),
                   {},
                   {}},
                  {QStringLiteral("name"), {}, {}, QStringLiteral("@layout")}});
        SavePlate(QStringLiteral("Gold"), 3, 4, {{QStringLiteral("hole"), {}, {}, {}}});
        Scan();
    }
};

TEST_F(PackPrintDb, AFamilyPageWithAPlatePrintsAtTheLayoutsSize) {
    // The page itself is given pose 7, while two of the layout's holders name poses of their own.
    CPackPageFamily page(&document, QStringLiteral("600"), ObjectRef{}, PackPose{QStringLiteral("7"), {}}, QString(),
                         Pack(QStringLiteral("Duo")), Plate(QStringLiteral("Gold")), OrderItemTexts{}, PurposeDefault);
    const pmvImage::MeasuredSize size = page.GetPageSize();
    EXPECT_EQ(size.units, pmvImage::UnitsInch);
    // The plate is 3 by 4 inches, so a width of 6 shows that the layout sets the page's size and
    // not the plate.
    EXPECT_EQ(size.width, 6);
    EXPECT_EQ(size.height, 4);
    const auto preview = page.GetImage(PageImagePreview);
    ASSERT_TRUE(preview);
    // The same pointer has to come back; an equal picture built a second time would fail.
    EXPECT_EQ(page.GetImage(PageImagePreview), preview); // built once
    EXPECT_EQ(preview->key(), page.GetHash());
    // Compared as a set, so neither the order of the pictures nor how many holders show one of
    // them matters.
    EXPECT_EQ(page.GetObjects(), (ImageKeySet{QStringLiteral("751"), QStringLiteral("752"), QStringLiteral("753")}));

    fixtures::ExpectPrintedPageMatchesGolden(
            page, size, 50, QStringLiteral(QUENVAR_SOURCE_DIR "/pages/pack/tests/golden/family_page.png"));
}

} // namespace
