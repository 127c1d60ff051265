// The family page creator on the real server: family layouts that are no
// multi-layout, that choose nothing or name an unknown plate, the members'
// order and the collage page made.
#include "pages/pack/CollagePage.h"
#include "pages/pack/FamilyPageCreator.h"
#include "pages/pack/tests/db/PackFixture.h"
#include "templates/layouts/MultiLayoutFile.h"

namespace {

// Runs a family page creator against a seeded database and template files saved to a temporary
// folder. SetUp gives subjects 500 and 501 a primary picture each, saves two pack layouts that
// differ in hole shape, and wraps them in multi-layouts that refer to them by file name. Scan
// files the folder in the document's catalogue, so it has to follow the saves. The tests then
// build creators for family 600 and check which layouts are refused, which one is chosen and what
// page results.
class FamilyCreatorDb : public PackFixture {
protected:
    void SetUp() override {
        PackFixture::SetUp();
        // Both members' pictures and the family's are wide (80 x 60).
        Exec("INSERT INTO ImageMatches (ImageID,SubjectID,IsPrimary) VALUES (757,500,1),(758,501,1)");
        const auto index = [](const char* n) { return Props({{"index", Variant::FromBstr(QString::fromLatin1(n))}}); };
        // The label makes SaveTemplate build a LabeledHolder here, while a and b have only an
        // index property and become plain holders.
        const TemplateItem family{QStringLiteral("family"), {}, QStringLiteral("@family"), {}};
        const std::vector<TemplateItem> holes{
                {QStringLiteral("a"), index("1"), {}, {}}, {QStringLiteral("b"), index("2"), {}, {}}, family};
        SavePack(QStringLiteral("TwoWide"), 6, 4, holes, Shaped(1.5, 1));
        SavePack(QStringLiteral("TwoTall"), 4, 6, holes, Shaped(1, 1.5));
        // TwoTall is listed first, so a creator that simply took the first entry would fail the
        // test that expects TwoWide.
        SaveMultiLayout(QStringLiteral("Family"), {QStringLiteral("TwoTall.plt"), QStringLiteral("TwoWide.plt")});
        SaveMultiLayout(QStringLiteral("TallOnly"), {QStringLiteral("TwoTall.plt")});
        SavePlate(QStringLiteral("Gold"), 3, 4, {{QStringLiteral("hole"), {}, {}, {}}});
        Scan();
    }

    // Every hole of the template becomes width x height inches.
    static std::function<void(CDesignTemplate&)> Shaped(double width, double height) {
        // SaveTemplate calls this after adding the items, so the loop reaches the labelled family
        // hole too and replaces the relative grid frames. Centres lie 2 in apart: 1, 3 and 5 in
        // for three holes. The sizes are captured by value because the lambda outlives this call.
        return [=](CDesignTemplate& design) {
            const auto page = std::dynamic_pointer_cast<pmvImage::Composite>(design.GetImage(true));
            ASSERT_TRUE(page);
            for (int i = 0; i < page->childCount(); ++i)
                page->setChildFrame(i, pmvImage::TPmvFrame::Make(pmvImage::UnitsInch, 1 + 2 * i, 1.5, width, height));
        };
    }

    void SaveMultiLayout(const QString& name, const QStringList& members) {
        DesignMultiLayoutFile file;
        file.New(templates.filePath(name + QStringLiteral(".mlt")));
        for (const QString& member : members)
            file.SetLayout(99, member);
        file.Save();
    }

    CFamilyPageCreator Creator(const QString& layout, const QString& plate = QString()) {
        return CFamilyPageCreator(&document, QStringLiteral("600"), QString(), document.GetDesigns(), layout, plate);
    }
};

TEST_F(FamilyCreatorDb, OnlyAMultiLayoutIsAFamilyLayout) {
    // TwoWide exists but is a plain pack layout, and Nothing was never saved; both must throw the
    // same message.
    for (const char* name : {"TwoWide", "Nothing"}) {
        try {
            Creator(QString::fromLatin1(name));
            ADD_FAILURE() << name << " was taken";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Invalid family layout ID in CFamilyPageCreator()");
        }
    }
    // TallOnly is a real multi-layout, so construction succeeds and the failure shows only in
    // IsValid. The Gold case below differs from the Nope case in the plate name alone.
    EXPECT_FALSE(Creator(QStringLiteral("TallOnly")).IsValid());
    EXPECT_FALSE(Creator(QStringLiteral("Family"), QStringLiteral("Nope")).IsValid());
    EXPECT_TRUE(Creator(QStringLiteral("Family"), QStringLiteral("Gold")).IsValid());
}

TEST_F(FamilyCreatorDb, ThePageShowsTheMembersInTheirOrderInTheChosenLayout) {
    const CFamilyPageCreator plain = Creator(QStringLiteral("Family"));
    ASSERT_TRUE(plain.IsValid());
    EXPECT_EQ(plain.DesignName(), QStringLiteral("TwoWide"));
    EXPECT_EQ(plain.PlateLayoutName(), QString()); // no default item: no plate
    EXPECT_EQ(plain.Objects().keys, (QStringList{QStringLiteral("500"), QStringLiteral("501")}));

    // Sort orders compare as numbers: 2 before 10.
    backend->Families().SetFamilyMember(QStringLiteral("600"), QStringLiteral("500"),
                                        FamilyMember{QStringLiteral("10")});
    backend->Families().SetFamilyMember(QStringLiteral("600"), QStringLiteral("501"),
                                        FamilyMember{QStringLiteral("2")});
    // Compared as text, "10" would come before "2" and leave 500 first, so the reversed keys prove
    // the numeric order.
    const CFamilyPageCreator ordered = Creator(QStringLiteral("Family"));
    ASSERT_TRUE(ordered.IsValid());
    EXPECT_EQ(ordered.Objects().keys, (QStringList{QStringLiteral("501"), QStringLiteral("500")}));
    // The unique_ptr takes over the page that CreatePage returns. Customer 900 is passed in, yet
    // the page's owner must be family 600.
    std::unique_ptr<CPacksPageCollage> page(
            ordered.CreatePage(PurposeDefault, ObjectRef(ObjectKindCustomer, QStringLiteral("900"))));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetTypeText(), QStringLiteral("TwoWide"));
    EXPECT_EQ(page->GetOwner(), ObjectRef(ObjectKindFamily, QStringLiteral("600")));
    EXPECT_EQ(page->GetTitle(), QStringLiteral("Collage"));
    EXPECT_EQ(page->Objects().keys, (QStringList{QStringLiteral("501"), QStringLiteral("500")}));
    // Pictures follow the members' order: 501 brings 758, then 500 brings 757.
    EXPECT_EQ(page->ImageKeys(), (QStringList{QStringLiteral("758"), QStringLiteral("757")}));
    EXPECT_TRUE(page->GetImage(PageImagePreview));
}

} // namespace
