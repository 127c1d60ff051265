// The family and folder package pages: holders chosen by pose, view,
// background and fill, plate framing, named holders and labelled families.
#include "imaging/design/Composite.h"
#include "pages/pack/PackPageFamily.h"
#include "pages/pack/PackPageFolder.h"
#include "pages/pack/tests/db/PackFixture.h"
#include "pages/pack/tests/db/PackProbe.h"
#include "document/fields/FamilyInfoSource.h"

namespace {

using FamilyProbe = PoseProbe<CPackPageFamily>;
using FolderProbe = PoseProbe<CPackPageFolder>;
using pmvImage::Composite;

// Drives family and folder package pages against a database fixture and checks which stored
// picture a holder ends up with. SetUp saves the packs and plates and then scans them, so each
// test starts from the same layouts. A test builds a probe page with Family or Folder, passes
// holder properties to Hold, and turns the returned image back into its key with Which, so
// expectations are image IDs such as 752 rather than pixels. Tests that need further rows insert
// them with Exec before they create the page.
Variant Text(const char* text) {
    return Variant::FromBstr(QString::fromLatin1(text));
}

class PosePagesDb : public PackFixture {
protected:
    void SetUp() override {
        PackFixture::SetUp();
        // The empty list leaves Plain without holders, so tests on this pack supply their own
        // properties through Hold.
        SavePack(QStringLiteral("Plain"), 4, 6, {});
        // PlateFramingAndNamedTemplates looks these children up by name. "absent" sets no fill,
        // "plate" and "item" add pose 5 to fills 0 and 2, and "item" also names the Frame plate,
        // which must lose to the page's own plate.
        SavePack(QStringLiteral("Holes"), 6, 4,
                 {{QStringLiteral("absent"), {}, {}, {}},
                  {QStringLiteral("bitmap"), Props({{"fill", Variant::FromI2(1)}}), {}, {}},
                  {QStringLiteral("plate"), Props({{"fill", Variant::FromI2(0)}, {"poses", Text("5")}}), {}, {}},
                  {QStringLiteral("item"),
                   Props({{"fill", Variant::FromI2(2)}, {"poses", Text("5")}, {"item", Text("Frame")}}),
                   {},
                   {}},
                  {QStringLiteral("named"), {}, QStringLiteral("Self"), {}},
                  {QStringLiteral("text"), {}, {}, QStringLiteral("@pose @package")}});
        // Gold is 3 in wide and Frame 2 in, so the width of a framed picture tells which of the
        // two plates was used.
        SavePlate(QStringLiteral("Gold"), 3, 4, {{QStringLiteral("hole"), {}, {}, {}}});
        SavePlate(QStringLiteral("Frame"), 2, 2, {{QStringLiteral("hole"), {}, {}, {}}});
        // The child refers back to Self, which would nest without end if it were rendered inside
        // itself.
        SavePlate(QStringLiteral("Self"), 1, 1, {{QStringLiteral("again"), {}, QStringLiteral("Self"), {}}});
        // Runs after the last save, so the scan can find all the layouts above.
        Scan();
    }

    // The pose here is the page's own, apart from the poses a holder may list. An empty plate name
    // passes a default plate record, which gives a page without a plate.
    std::unique_ptr<FamilyProbe> Family(const PackPose& pose, const QString& pack = QStringLiteral("Plain"),
                                        const QString& plate = QString()) {
        return std::make_unique<FamilyProbe>(&document, QStringLiteral("600"), ObjectRef{}, pose, QString(), Pack(pack),
                                             plate.isEmpty() ? CPacks::PlateLayoutRecord{} : Plate(plate),
                                             OrderItemTexts{}, PurposeDefault);
    }
    // Pack and plate are fixed, so the outcome of a folder test depends on the pose and the holder
    // properties alone.
    std::unique_ptr<FolderProbe> Folder(const PackPose& pose) {
        return std::make_unique<FolderProbe>(&document, QStringLiteral("301"), ObjectRef{}, pose, QString(),
                                             Pack(QStringLiteral("Plain")), CPacks::PlateLayoutRecord{},
                                             OrderItemTexts{}, PurposeDefault);
    }
};

TEST_F(PosePagesDb, PosesArePreferencesAndEachIsLookedUpOnce) {
    // Fill 1 shows the holder's own picture (without "fill" a holder shows
    // the page's base image whatever it lists).
    const Variant bitmap = Variant::FromI2(1);
    const auto page = Family({});
    // The list is separated by tabs and tried in order: pose 5 has picture 752, so pose 3 (751) is
    // not used.
    EXPECT_EQ(page->Which(page->Hold(Props({{"fill", bitmap}, {"poses", Text("5\t3")}}))), QStringLiteral("752"));
    EXPECT_EQ(page->Which(page->Hold(Props({{"fill", bitmap}, {"poses", Text("07")}}))),
              QStringLiteral("753")); // 07 is pose 7
    // Pose 9 has no picture and the empty entry between the two tabs is passed over, so the third
    // entry, pose 3, decides.
    EXPECT_EQ(page->Which(page->Hold(Props({{"fill", bitmap}, {"poses", Text("9\t\t3")}}))), QStringLiteral("751"));
    EXPECT_EQ(page->Which(page->Hold(Props({{"poses", Text("5")}}))), page->ImageKey());

    // A store that has lost pose 5's picture: pose 3 shows, and pose 5 is
    // not asked for again.
    const auto lost = Family({});
    // Stands in for the probe's picture lookup. An empty string means that the pose has no
    // picture.
    lost->resolve = [](int, const QString& pose) {
        return pose == QLatin1String("3") ? QStringLiteral("751") : QString();
    };
    EXPECT_EQ(lost->Which(lost->Hold(Props({{"fill", bitmap}, {"poses", Text("5\t3")}}))), QStringLiteral("751"));
    // With no other pose to try, the holder gets no image at all and does not fall back to the
    // page's picture.
    EXPECT_EQ(lost->Hold(Props({{"fill", bitmap}, {"poses", Text("5")}})), nullptr);
    // Two holders asked for pose 5, yet the count is 1: a failed lookup is remembered as well as a
    // successful one.
    EXPECT_EQ(lost->lookups[QStringLiteral("5")], 1);
}

TEST_F(PosePagesDb, FamilyFillsThreeAndFourShowTheFolderAndTheFamilyPicture) {
    // Pose 7 makes 753 the page's picture, which differs from the folder's primary 755 and from
    // 752 and 754 for poses 5 and 1. Each key in the table therefore points to one source.
    const auto page = Family({QStringLiteral("7"), {}});
    ASSERT_EQ(page->ImageKey(), QStringLiteral("753"));
    // The two fills treat a miss differently. With pose 9, which has no picture, fill 4 shows
    // nothing, while fill 3 falls back to the folder's primary picture 755.
    const struct {
        int fill;
        const char* poses; // null: no "poses" property
        const char* shows;
    } cases[] = {
            {4, nullptr, "753"},                      // the page's own picture
            {4, "9", ""},                             // every listed pose fails
            {4, "5", "752"},     {3, nullptr, "755"}, // the home folder's primary picture
            {3, "9", "755"},     {3, "1", "754"},
    };
    for (const auto& c : cases) {
        HolderProperties properties = Props({{"fill", Variant::FromI2(static_cast<std::int16_t>(c.fill))}});
        // Leaving the property out is a different case from listing poses that all fail: for fill
        // 4 the first gives 753, the second nothing.
        if (c.poses)
            properties.insert(QStringLiteral("poses"), Text(c.poses));
        EXPECT_EQ(page->Which(page->Hold(properties)), QString::fromLatin1(c.shows)) << c.fill << " " << c.poses;
        EXPECT_EQ(page->ImageKey(), QStringLiteral("753")) << "the page's picture is put back";
    }
}

TEST_F(PosePagesDb, HolderKeysShareLoadsAndTakeTheFirstKnownView) {
    const auto page = Family({});
    const Variant bitmap = Variant::FromI2(1);
    // "no-background" comes once as a 16-bit 1 and once as a 32-bit 2. Both count as set, so the
    // two calls lead to the same key and must return the same image object.
    const auto first = page->Hold(Props({{"no-background", Variant::FromI2(1)}, {"fill", bitmap}}));
    const auto second = page->Hold(Props({{"no-background", Variant::FromI4(2)}, {"fill", bitmap}}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(page->Which(first, {}, QStringLiteral("-")), page->ImageKey());
    ASSERT_EQ(page->Context().holderImages.size(), 1u);
    // The key has three parts joined by tabs. The second is the view, and the last is "-" with
    // "no-background" set and "+" without it. The first is empty here and in the key below, as
    // neither holder lists poses.
    EXPECT_EQ(page->Context().holderImages.begin()->first, QStringLiteral("\t\t-"));

    // Far stands first in the list, but the key checked below carries Close, the first view that
    // is known.
    const auto viewed = page->Hold(Props({{"views", Text("Far\tClose")}, {"fill", Variant::FromI2(1)}}));
    EXPECT_EQ(page->Which(viewed, close), page->ImageKey());
    EXPECT_EQ(page->Context().holderImages.count(QStringLiteral("\tClose\t+")), 1u);
}

TEST_F(PosePagesDb, PlateFramingAndNamedTemplates) {
    const auto page = Family({}, QStringLiteral("Holes"), QStringLiteral("Gold"));
    const auto layout = std::dynamic_pointer_cast<Composite>(page->GetImage(PageImagePreview));
    ASSERT_TRUE(layout);
    // Gives the image inside the named child, or null if that child is not a Holder.
    const auto held = [&](const char* name) {
        const auto hole = pmvImage::query<pmvImage::Holder>(layout->child(QString::fromLatin1(name)));
        return hole ? hole->image() : nullptr;
    };
    // Goes one level deeper: a framed picture is itself a Composite, and the single hole of its
    // plate is child 0. An image of another type gives null, so Which is then asked about nothing.
    const auto inner = [&](const std::shared_ptr<pmvImage::IImage>& frame) -> std::shared_ptr<pmvImage::IImage> {
        const auto composite = std::dynamic_pointer_cast<Composite>(frame);
        const auto hole = composite ? pmvImage::query<pmvImage::Holder>(composite->child(0)) : nullptr;
        return hole ? hole->image() : nullptr;
    };
    // A missing image counts as width 0, so the comparison with 3 fails instead of dereferencing
    // null.
    const auto widthOf = [](const std::shared_ptr<pmvImage::IImage>& image) {
        return image ? image->size().ConvertUnits(pmvImage::UnitsInch).width : 0.0;
    };
    // No fill: the plate filled with the page's picture.
    ASSERT_TRUE(page->Context().baseImage);
    // Compares pointers: the holder carries the base image object itself, not a second plate built
    // to look the same.
    EXPECT_EQ(held("absent"), page->Context().baseImage);
    EXPECT_EQ(page->Which(inner(held("absent"))), page->ImageKey());
    // Fill 1 unsteered: the bare picture.
    EXPECT_EQ(page->Which(held("bitmap")), page->ImageKey());
    // Fill 0 and 2 steered: the plate frames the pose's picture, for fill 2
    // in place of the template "item" names.
    for (const char* name : {"plate", "item"}) {
        EXPECT_DOUBLE_EQ(widthOf(held(name)), 3) << name;
        // The steered frame has to be a separate image, because its hole shows 752 while the base
        // image keeps the page's own picture.
        EXPECT_NE(held(name), page->Context().baseImage) << name;
        EXPECT_EQ(page->Which(inner(held(name))), QStringLiteral("752")) << name;
    }
    // A template that names itself is not rendered inside itself.
    const auto named = pmvImage::query<pmvImage::LabeledHolder>(layout->child(QStringLiteral("named")));
    ASSERT_TRUE(named && named->image());
    const auto self = std::dynamic_pointer_cast<Composite>(named->image());
    ASSERT_TRUE(self);
    const auto again = pmvImage::query<pmvImage::LabeledHolder>(self->child(0));
    ASSERT_TRUE(again);
    // The nested holder exists but stays without an image, which is where the recursion ends.
    EXPECT_EQ(again->image(), nullptr);
    EXPECT_EQ(page->GetCaption(), QStringLiteral("Miller (Anna, Tom): Holes layout / Gold layout"));
}

TEST_F(PosePagesDb, LabelledFamiliesAnswerOnlyWhenOneCarriesTheLabel) {
    Exec("INSERT INTO Families (FamilyID,JobID,FamilyKey,FolderID,Name) VALUES "
         "(602,{J},'FAM602',301,'Cousins'),(603,{J},'FAM603',301,'Twin A'),(604,{J},'FAM604',301,'Twin B')");
    // The labels cover three counts: Cousin once in folder 301, Twin twice there, and Far on
    // family 601, outside that folder.
    Exec("INSERT INTO FamilyLabels (FamilyID,Label) VALUES (602,'Cousin'),(603,'Twin'),(604,'Twin'),(601,'Far')");
    const auto page = Family({});
    // The label travels as the object of the field request. The result is read only after GetValue
    // returns true; a refusal becomes a marker that cannot be mistaken for an empty name.
    const auto ask = [&](const char* label) {
        const QString object = QString::fromLatin1(label);
        VARIANT result;
        return page->GetValue(&object, QStringLiteral("familyname"), 0, result, FieldKindText)
                       ? QString(result.bstrVal)
                       : QStringLiteral("<none>");
    };
    // Asks the family's own source for the name, so the test does not depend on how a family name
    // is put together.
    const auto expected = [&](const char* id) {
        VARIANT result;
        CFamilyInfoSource(&document, QString::fromLatin1(id))
                .GetValue(nullptr, QStringLiteral("familyname"), 0, result, FieldKindText);
        return QString(result.bstrVal);
    };
    // If this name were empty, a match with it below would prove nothing.
    ASSERT_FALSE(expected("602").isEmpty());
    EXPECT_EQ(ask("Cousin"), expected("602"));        // once in the page's folder
    EXPECT_EQ(ask("Twin"), QStringLiteral("<none>")); // twice
    EXPECT_EQ(ask("Far"), expected("601"));           // none in the folder, one elsewhere
}

TEST_F(PosePagesDb, FolderPagesChooseAmongTheFoldersPictures) {
    // Gives picture 754 a pose literally called {folder}, used below both in a holder's list and
    // as the page's own pose.
    Exec("INSERT INTO ImagePoses (ImageID,FolderID,Pose) VALUES (754,301,'{folder}')");
    const auto page = Folder({});
    ASSERT_EQ(page->ImageKey(), QStringLiteral("755")); // the primary picture
    // Fill 3 differs from the family page: pose 9 alone gives nothing here, where a family page
    // shows the primary picture 755. Without a list it still shows the page's picture.
    const struct {
        int fill;
        const char* poses;
        const char* shows;
    } cases[] = {
            {3, nullptr, "755"},    // the page's own picture
            {3, "9", ""},           // every listed pose fails
            {3, "9\t1", "754"},     // the first the folder has
            {4, "2", "755"},        // as fill 1: the holder's picture
            {1, "{folder}", "754"}, // a pose like any other
    };
    for (const auto& c : cases) {
        HolderProperties properties = Props({{"fill", Variant::FromI2(static_cast<std::int16_t>(c.fill))}});
        if (c.poses)
            properties.insert(QStringLiteral("poses"), Text(c.poses));
        EXPECT_EQ(page->Which(page->Hold(properties)), QString::fromLatin1(c.shows)) << c.fill << " " << c.poses;
    }
    // The folder page fills no holder "family" itself; "folder" shows its
    // primary picture.
    EXPECT_EQ(page->Hold({}, QStringLiteral("family")), nullptr);
    EXPECT_EQ(page->Which(page->Hold({}, QStringLiteral("folder"))), QStringLiteral("755"));
    // As the page's pose, {folder} replaces the primary picture 755 for the whole page.
    EXPECT_EQ(Folder({QStringLiteral("{folder}"), {}})->ImageKey(), QStringLiteral("754"));
    EXPECT_EQ(page->GetOwner(), (ObjectRef{ObjectKindFolder, QStringLiteral("301")}));
    // Both pages use the Plain pack without a pose, so the hashes must differ because of what the
    // pages belong to.
    EXPECT_NE(page->GetHash(), Family({})->GetHash());
}

} // namespace
