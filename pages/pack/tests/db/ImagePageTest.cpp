// The image package page: owner, caption, holders and the name field.
#include "pages/pack/PackPageImage.h"
#include "pages/pack/tests/db/PackFixture.h"
#include "pages/pack/tests/db/PackProbe.h"

namespace {

using ImageProbe = PackProbe<CPackPageImage>;

// Checks what an image package page reports about itself and which picture or plate its holders
// receive. SetUp saves an empty pack layout and a one-hole plate, then scans them into the
// catalogue from which Page fetches its pack. Pages are made through a probe whose Hold asks for a
// holder's image and whose Which tells the picture key behind it. The name test builds its own
// document and pages instead.
class ImagePageDb : public PackFixture {
protected:
    void SetUp() override {
        PackFixture::SetUp();
        SavePack(QStringLiteral("Plain"), 4, 6, {});
        SavePlate(QStringLiteral("Frame"), 2, 2, {{QStringLiteral("hole"), {}, {}, {}}});
        Scan();
    }
    std::unique_ptr<ImageProbe> Page(const char* imageKey) {
        return std::make_unique<ImageProbe>(&document, QString::fromLatin1(imageKey), ObjectRef{}, PackPose{},
                                            Pack(QStringLiteral("Plain")), CPacks::PlateLayoutRecord{}, PurposeDefault);
    }
};

TEST_F(ImagePageDb, OwnerCaptionAndHolders) {
    const auto page = Page("756");
    // Page passes an empty ObjectRef, so the picture itself becomes the owner. The caption's
    // "Plain layout" is the Description that SaveTemplate derives from the template name.
    EXPECT_EQ(page->GetOwner(), (ObjectRef{ObjectKindImage, QStringLiteral("756")}));
    // Without data, the image is named by its number.
    EXPECT_EQ(page->GetCaption(),
              QStringLiteral("#%1 Plain layout").arg(document.GetImageNumber(QStringLiteral("756"))));
    EXPECT_EQ(page->GetPageTypes(), std::set<int>{PageTypePackage});

    // With this fill the holder takes the plate layout named by "item"; a missing or unknown name
    // gives null, and Frame gives an image 2 in wide.
    const Variant templateFill = Variant::FromI2(2);
    EXPECT_EQ(page->Hold(Props({{"fill", templateFill}})), nullptr); // no "item"
    EXPECT_EQ(page->Hold(Props({{"fill", templateFill}, {"item", Variant::FromBstr(QStringLiteral("Nothing"))}})),
              nullptr);
    const auto framed =
            page->Hold(Props({{"fill", templateFill}, {"item", Variant::FromBstr(QStringLiteral("Frame"))}}));
    ASSERT_TRUE(framed);
    EXPECT_DOUBLE_EQ(framed->size().ConvertUnits(pmvImage::UnitsInch).width, 2);
    EXPECT_EQ(page->Which(page->Hold({})), QStringLiteral("756")); // no plate layout: the picture itself
    // The folder's own picture, not its primary one.
    EXPECT_EQ(page->Which(page->Hold({}, QStringLiteral("folder"))), QStringLiteral("754"));
    // PackFixture puts 756 in folder 301, where 754 has IsOwn set and 755 is only the primary
    // match; it gives 757 no folder row.
    EXPECT_EQ(Page("757")->Hold({}, QStringLiteral("folder")), nullptr); // in no folder
}

TEST_F(ImagePageDb, ANameOfOnlyALastNameHasNoLeadingBlank) {
    Exec("INSERT INTO Fields (FieldID,JobID,FieldSet,Sequence,Name,Type,Special) VALUES "
         "(111,{J},4,1,'First',0,2),(112,{J},4,2,'Last',0,3)");
    Exec("INSERT INTO ImageExtras (ImageID,FieldID,TextValue) VALUES (757,112,'Smith'),(758,111,'Ann'),"
         "(758,112,'Lee')");
    const auto fresh = FreshBackend();
    CTheDocument other(fresh);
    // The lambda looks up Plain when called, not here, so it may be defined before the templates
    // folder is added to the other document, but must not run until then.
    const auto name = [&](const char* image) {
        CPackPageImage page(&other, QString::fromLatin1(image), ObjectRef{}, PackPose{},
                            other.GetPacks()->GetPack(PackRef{-1, QStringLiteral("Plain")}),
                            CPacks::PlateLayoutRecord{}, PurposeDefault);
        VARIANT result;
        return page.GetValue(nullptr, QStringLiteral("name"), 0, result, FieldKindText) ? QString(result.bstrVal)
                                                                                        : QStringLiteral("<none>");
    };
    CTemplateDesigns::Of(other.GetDesigns())->AddFolders({templates.path()});
    EXPECT_EQ(name("757"), QStringLiteral("Smith"));
    EXPECT_EQ(name("758"), QStringLiteral("Ann Lee"));
}

} // namespace
