// Pack and plate images from a catalogue of real template files.
#include "templates/PackImages.h"

#include "base/SearchLists.h"
#include "imaging/design/Holders.h"
#include "imaging/persistence/ParseList.h"
#include "templates/DesignKinds.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using pmvImage::Holder;
using pmvImage::MeasuredSize;
using pmvImage::TPmvFrame;

MeasuredSize Size(std::int32_t units, double width, double height) {
    MeasuredSize size;
    size.units = units;
    size.width = width;
    size.height = height;
    return size;
}

// Gives each test its own folder, catalogue and pack images. The images are built on the
// catalogue, so designs must stay declared before them: members are constructed in that order and
// destroyed in reverse.
class PackImagesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The job folders are set through a static call and outlive the fixture. Clearing them keeps
    // the next test from searching a temporary folder that is gone.
    void TearDown() override { SearchLists::SetJobFolders(SearchKind::Templates, {}); }

    // Call this after the template files are saved. The job folder has to be set before the
    // catalogue is told to use the standard folders; a file changed later is picked up with
    // Rescan, as the kept page items test does.
    void Scan() {
        SearchLists::SetJobFolders(SearchKind::Templates, {dir.path()});
        designs.UseStandardFolders();
    }

    QTemporaryDir dir;
    CTemplateDesigns designs;
    CPackImages images{designs};
};

// Saves a layout with a customer version but no customize version, then checks which image each
// request falls back to and which placeholder each of the four holders receives. Only the holder
// with "fill" 1 gets "bitmap"; the one without a fill and the one with 2 share "default".
TEST_F(PackImagesTest, CustomizeFallsBackToCustomerAndHoldersGetTheirPlaceholders) {
    auto design = NewDesignTemplate(DesignKindPackLayout);
    const DesignImage page = design->GetImage(true);
    // 254 x 127 mm are 10 x 5 inches, the default size expected further down.
    page->setSize(Size(pmvImage::UnitsMillimetre, 254, 127));
    const TPmvFrame frame = TPmvFrame::Make(pmvImage::UnitsRelative, 0.5, 0.5, 0.5, 0.5);
    auto bitmapHolder = Holder::make();
    bitmapHolder->setNamedValue("fill", Variant::FromI2(1));
    auto otherHolder = Holder::make();
    otherHolder->setNamedValue("fill", Variant::FromI2(2));
    auto labelled = pmvImage::LabeledHolder::make();
    labelled->setLabel("@folder");
    page->addChild("bitmap", QString(), frame, pmvImage::ClipRecord(), bitmapHolder);
    page->addChild("plain", QString(), frame, pmvImage::ClipRecord(), Holder::make());
    page->addChild("other", QString(), frame, pmvImage::ClipRecord(), otherHolder);
    page->addChild("labelled", QString(), frame, pmvImage::ClipRecord(), labelled);
    design->AddCustomerVersion();
    // A page in other units and of another size makes the customer version recognisable: inches
    // here can't have come from the default image, which is in millimetres.
    design->GetVersionImage(VersionCustomer, true)->setSize(Size(pmvImage::UnitsInch, 4, 6));
    design->SaveFileTo(dir.filePath("Classic.plt"));
    Scan();

    ASSERT_FALSE(images.HasPackVersion("Classic", VersionCustomize));
    EXPECT_TRUE(images.HasPackVersion("Classic", VersionCustomer));
    // The default version is reported as present even for a name the catalogue does not hold, so a
    // true result here does not prove that the layout exists.
    EXPECT_TRUE(images.HasPackVersion("Missing", VersionDefault)); // no look-up

    // The lower-case name has to find "Classic": names are matched without regard to case.
    const DesignImage customize = images.GetPackCustomizeImage("classic", true, false);
    ASSERT_TRUE(customize);
    EXPECT_EQ(customize->size().units, pmvImage::UnitsInch); // the customer version's page
    const auto byDefault = customize->namedContent("default");
    const auto bitmap = customize->namedContent("bitmap");
    ASSERT_TRUE(byDefault && bitmap);
    // Looks a child up by its name and returns the image its holder shows, so that the
    // placeholders can be compared by identity rather than by content.
    const auto heldBy = [&](const char* child) {
        return pmvImage::query<Holder>(customize->child(QString(child)))->image();
    };
    EXPECT_EQ(heldBy("bitmap"), bitmap);
    EXPECT_EQ(heldBy("plain"), byDefault);
    EXPECT_EQ(heldBy("other"), byDefault);
    EXPECT_EQ(heldBy("labelled"), nullptr); // bound to its data source instead

    // The catalogue's own design is untouched.
    const DesignImage again = images.GetPackDefaultImage("Classic", false, false);
    ASSERT_TRUE(again);
    // The first image is still alive, so its placeholder's address can't have been reused; equal
    // pointers would mean that binding had written into the shared design.
    EXPECT_NE(again->namedContent("default"), byDefault);

    // The 9s are markers: after a failed look-up they show that the size was left alone and not
    // cleared to 0.
    PackImageSize size{9, 9, 9, 9};
    images.GetPackDefaultSize("Missing", false, size);
    EXPECT_EQ(size.width, 9); // an unknown name writes nothing
    images.GetPackDefaultSize("Classic", false, size);
    EXPECT_FLOAT_EQ(size.width, 10);
    EXPECT_FLOAT_EQ(size.height, 5);
    EXPECT_EQ(size.x, 0);
    // Without a customize version the size comes from the customer page, 4 x 6 inches, just as the
    // image did.
    images.GetPackCustomizeSize("Classic", false, size);
    EXPECT_FLOAT_EQ(size.width, 4);

    EXPECT_EQ(images.GetPackPreviewImage("Missing", false, false), nullptr);
    EXPECT_TRUE(images.GetPackCutMarks("Missing").IsEmpty());
}

// Each purpose takes its own version, else the oriented default image.
TEST_F(PackImagesTest, PreviewAndCustomerTakeTheirVersionElseTheDefault) {
    // The three versions get different widths, 10, 4 and 7, so the width alone tells which image
    // answered.
    auto withVersions = NewDesignTemplate(DesignKindPackLayout);
    withVersions->GetImage(true)->setSize(Size(pmvImage::UnitsInch, 10, 8));
    withVersions->AddPreviewVersion();
    withVersions->GetVersionImage(VersionPreview, true)->setSize(Size(pmvImage::UnitsInch, 4, 6));
    withVersions->AddCustomerVersion();
    // Once split, the customer version has a horizontal image of its own. Only that one is set to
    // 7 x 5, so a width of 7 proves that the horizontal request reached it.
    withVersions->SplitVersion(VersionCustomer, false);
    withVersions->GetHorizontalVersionImage(VersionCustomer, true)->setSize(Size(pmvImage::UnitsInch, 7, 5));
    withVersions->SaveFileTo(dir.filePath("Versions.plt"));
    auto plain = NewDesignTemplate(DesignKindPackLayout);
    plain->GetImage(true)->setSize(Size(pmvImage::UnitsInch, 3, 2));
    plain->SaveFileTo(dir.filePath("Plain.plt"));
    Scan();

    // "Plain" has neither version, so both purposes fall back to its default width of 3 and the
    // customer version does not count as oriented.
    const struct {
        const char* name;
        float previewWidth, customerWidth;
        bool customerOriented;
    } cases[] = {
            {"Versions", 4, 7, true},
            {"Plain", 3, 3, false},
    };
    for (const auto& c : cases) {
        PackImageSize size;
        images.GetPackPreviewSize(c.name, true, size);
        EXPECT_FLOAT_EQ(size.width, c.previewWidth) << c.name;
        images.GetPackCustomerSize(c.name, true, size);
        EXPECT_FLOAT_EQ(size.width, c.customerWidth) << c.name;
        const DesignImage customer = images.GetPackCustomerImage(c.name, true, false);
        ASSERT_TRUE(customer) << c.name;
        EXPECT_FLOAT_EQ(CPackImages::GetImageSize(*customer).width, c.customerWidth) << c.name;
        // Splitting is what makes a version oriented. The default version was not split in either
        // file, hence the false expected for both on the next check.
        EXPECT_EQ(images.IsPackVersionOriented(c.name, VersionCustomer), c.customerOriented) << c.name;
        EXPECT_FALSE(images.IsPackVersionOriented(c.name, VersionDefault)) << c.name;
    }
    EXPECT_EQ(images.GetPackCustomerImage("Missing", true, false), nullptr);
}

// Listing a purpose's page items reads the same image its Get...Image call
// copies.
TEST_F(PackImagesTest, PageItemsComeFromTheImageThePurposeDraws) {
    // Makes a page area of the group kind; its name is what the listing reports, so each version
    // can be told by the names it shows.
    const auto area = [](const char* name) {
        auto page = pmvImage::PageArea::make();
        page->setPageKind(pmvImage::PageAreaGroup);
        page->setName(QString::fromLatin1(name));
        return page;
    };
    const TPmvFrame frame = TPmvFrame::Make(pmvImage::UnitsRelative, 0.5, 0.5, 0.5, 0.5);
    auto design = NewDesignTemplate(DesignKindPackLayout);
    design->GetImage(true)->setSize(Size(pmvImage::UnitsInch, 10, 8));
    // This child has to be added before the other versions are created. They start as copies of
    // the default image, which is why their lists begin with "default" and then show their own
    // area.
    design->GetImage(true)->addChild("a", QString(), frame, pmvImage::ClipRecord(), area("default"));
    design->AddPreviewVersion();
    design->GetVersionImage(VersionPreview, true)
            ->addChild("a", QString(), frame, pmvImage::ClipRecord(), area("preview"));
    design->AddCustomerVersion();
    design->GetVersionImage(VersionCustomer, true)
            ->addChild("a", QString(), frame, pmvImage::ClipRecord(), area("customer"));
    // The customer's content stays in the horizontal image.
    design->SplitVersion(VersionCustomer, true);
    design->SaveFileTo(dir.filePath("Areas.plt"));
    Scan();

    // Reduces the records to their names in list order, so that two listings can be compared
    // directly.
    const auto names = [](const std::vector<pmvImage::PageItemRecord>& items) {
        QStringList list;
        for (const auto& item : items)
            list << item.name;
        return list;
    };
    // The names are joined without a separator: "default" and "customer" become "defaultcustomer".
    // After the split the vertical customer image holds no area, so its list is empty instead of
    // falling back to the default image.
    const struct {
        int purpose;
        bool horizontal;
        const char* shows; // "" for none
    } cases[] = {
            {VersionDefault, false, "default"},
            {VersionPreview, true, "defaultpreview"}, // a new version starts as a copy of the Default one
            {VersionCustomer, true, "defaultcustomer"},
            {VersionCustomer, false, ""},
            {VersionCustomize, true, "defaultcustomer"}, // no customize version: the customer one
    };
    for (const auto& c : cases) {
        DesignImage copied;
        // Picks the image call that belongs to the purpose, with the same orientation as the
        // listing below, so that both must settle on the same version.
        switch (c.purpose) {
        case VersionPreview:
            copied = images.GetPackPreviewImage("Areas", c.horizontal, false);
            break;
        case VersionCustomer:
            copied = images.GetPackCustomerImage("Areas", c.horizontal, false);
            break;
        case VersionCustomize:
            copied = images.GetPackCustomizeImage("Areas", c.horizontal, false);
            break;
        default:
            copied = images.GetPackDefaultImage("Areas", c.horizontal, false);
        }
        // The listing is asked for in lower case and the copy under the saved spelling, so the two
        // also have to agree on the name.
        const QStringList listed = names(images.ListPackPageItems("areas", c.purpose, c.horizontal));
        EXPECT_EQ(listed, names(pmvImage::ListPageItems(copied))) << c.purpose << c.horizontal;
        EXPECT_EQ(listed.join(QString()), QString::fromLatin1(c.shows)) << c.purpose << c.horizontal;
    }
    EXPECT_TRUE(images.ListPackPageItems("Missing", VersionDefault, false).empty());
}

// The catalogue keeps a layout's listed page items; a changed file found by
// a rescan, a version split and a design handed out to be changed in place
// are each listed anew.
TEST_F(PackImagesTest, KeptPageItemsFollowEditsOfTheLayout) {
    const TPmvFrame frame = TPmvFrame::Make(pmvImage::UnitsRelative, 0.5, 0.5, 0.5, 0.5);
    // Adds a named page area to the given page, with the name as the child's key too, so several
    // areas can be added to one page side by side.
    const auto area = [&](const DesignImage& page, const char* name) {
        auto item = pmvImage::PageArea::make();
        item->setPageKind(pmvImage::PageAreaGroup);
        item->setName(QString::fromLatin1(name));
        page->addChild(QString::fromLatin1(name), QString(), frame, pmvImage::ClipRecord(), item);
    };
    const QString path = dir.filePath("Kept.plt");
    // Writes a new design over the same path and sets its modification time explicitly. Two saves
    // in quick succession could otherwise carry the same time and look unchanged. The assertions
    // return from the lambda only, not from the test.
    const auto save = [&](const char* name, int secondsLater) {
        auto design = NewDesignTemplate(DesignKindPackLayout);
        design->GetImage(true)->setSize(Size(pmvImage::UnitsInch, 10, 8));
        area(design->GetImage(true), name);
        design->SaveFileTo(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(secondsLater),
                                     QFileDevice::FileModificationTime));
    };
    // Joins the names of the default version's items, so "second" followed by "third" reads
    // "secondthird".
    const auto listed = [&](bool horizontal = false) {
        QString names;
        for (const auto& item : images.ListPackPageItems("Kept", VersionDefault, horizontal))
            names += item.name;
        return names;
    };
    save("first", 0);
    Scan();
    EXPECT_EQ(listed(), "first");
    // The repeated call must give the same list when nothing has changed in between.
    EXPECT_EQ(listed(), "first");

    // Dating this save 60 seconds ahead sets it apart from the first one, so Rescan has a change
    // to report.
    save("second", 60);
    ASSERT_TRUE(designs.Rescan(false));
    EXPECT_EQ(listed(), "second");

    // This is the catalogue's own design, not a copy. The area added to it appears in the next
    // listing without any save or rescan.
    std::shared_ptr<CDesign> design = designs.PackLayouts().GetDesign("Kept");
    area(design->GetImage(false), "third");
    EXPECT_EQ(listed(), "secondthird");
    // With false the existing content stays in the vertical image and the horizontal one starts
    // empty. A list kept from before the split would be wrong for the horizontal request.
    design->SplitVersion(VersionDefault, false);
    EXPECT_EQ(listed(true), "");
    EXPECT_EQ(listed(false), "secondthird");
    // A change made through the vertical image after the split must also replace the kept list.
    area(design->GetVerticalImage(false), "fourth");
    EXPECT_EQ(listed(false), "secondthirdfourth");
}

// Millimetres are divided by 25.4, so 254 x 127 gives 10 x 5, and inches pass unchanged. Twips are
// not converted: 1440 of them make an inch, yet the result is 0 x 0.
TEST_F(PackImagesTest, ImageSizesInInches) {
    const struct {
        MeasuredSize measured;
        float width, height;
    } cases[] = {
            {Size(pmvImage::UnitsMillimetre, 254, 127), 10, 5},
            {Size(pmvImage::UnitsInch, 8, 10), 8, 10},
            {Size(pmvImage::UnitsTwip, 1440, 1440), 0, 0},
    };
    for (const auto& c : cases) {
        auto image = pmvImage::Composite::make();
        image->setSize(c.measured);
        const PackImageSize size = CPackImages::GetImageSize(*image);
        EXPECT_FLOAT_EQ(size.width, c.width);
        EXPECT_FLOAT_EQ(size.height, c.height);
    }
}

// Unlike a pack image, a plate ignores the "fill" value: the holder with 1 and the one without any
// both show the single placeholder stored under "image".
TEST_F(PackImagesTest, APlateBindsOnePlaceholderToEveryHolder) {
    auto design = NewDesignTemplate(DesignKindPackPlate);
    const DesignImage page = design->GetImage(true);
    const TPmvFrame frame = TPmvFrame::Make(pmvImage::UnitsRelative, 0.5, 0.5, 0.5, 0.5);
    auto holder = Holder::make();
    holder->setNamedValue("fill", Variant::FromI2(1));
    page->addChild("a", QString(), frame, pmvImage::ClipRecord(), holder);
    page->addChild("b", QString(), frame, pmvImage::ClipRecord(), Holder::make());
    design->SaveFileTo(dir.filePath("Plate.qjt"));
    Scan();

    EXPECT_FALSE(images.IsPlateOriented("Plate"));
    // An unknown plate name gives a null image, so callers have to test the result before using
    // it.
    EXPECT_EQ(images.MakePlateImage("Missing", false, false), nullptr);
    const DesignImage plate = images.MakePlateImage("Plate", false, false);
    ASSERT_TRUE(plate);
    const auto placeholder = plate->namedContent("image");
    ASSERT_TRUE(placeholder);
    for (const char* child : {"a", "b"})
        EXPECT_EQ(pmvImage::query<Holder>(plate->child(QString(child)))->image(), placeholder) << child;
}

} // namespace
