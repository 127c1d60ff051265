// Collage pages on the real server: the collage number, pictures by hole
// order, index and "main", a folder's own picture, objects without a
// picture, the fields of numbered objects, the family order of a stored
// collage, its design and the size of the layout drawn.
#include "pages/pack/CollagePage.h"
#include "pages/pack/tests/db/PackFixture.h"
#include "templates/Design.h"

namespace {

// Holders of the collage asked as a preview build asks them, naming the
// job picture each answer shows.
class CollageProbe : public CPacksPageCollage {
public:
    using CPacksPageCollage::CPacksPageCollage;

    // Returns the number of the job picture, an empty text when the holder gets no answer, and "?"
    // for an image that is none of the known ones, so that a wrong picture can't pass for an empty
    // hole.
    QString Hold(const HolderProperties& properties, const QString& field = QString()) {
        // The context is set up by the first call and kept for the later ones, so successive calls
        // act as successive holes of one page and go on to the next picture.
        if (!m_current) {
            LoadImages(m_context);
            m_current = &m_context;
        }
        VARIANT result;
        if (!GetHolderValue(properties, nullptr, field, 0, result, FieldKindHolder))
            return QString();
        const auto image = std::dynamic_pointer_cast<pmvImage::IImage>(result.punkVal);
        // Pictures are recognised by key: each candidate is loaded plainly, without view or
        // background, and compared with the answer.
        for (int id = 751; id <= 760; ++id) {
            const auto candidate = LoadHolderImage(QString::number(id), QString(), QString(), PageImagePreview);
            if (candidate && image && candidate->key() == image->key())
                return QString::number(id);
        }
        return QStringLiteral("?");
    }
    QString Text(const QString& object, const QString& field) {
        VARIANT result;
        // The "(none)" text tells an unanswered field from one answered with an empty text.
        if (!GetValue(&object, field, 0, result, FieldKindText))
            return QStringLiteral("(none)");
        return QString(result.bstrVal);
    }

private:
    // m_current points to this member after the first Hold, so it has to live as long as the
    // probe.
    Context m_context;
};

class CollageDb : public PackFixture {
protected:
    void SetUp() override {
        PackFixture::SetUp();
        // Gives subjects 500 and 501 the primary pictures 757 and 758 that the tests below expect.
        Exec("INSERT INTO ImageMatches (ImageID,SubjectID,IsPrimary) VALUES (757,500,1),(758,501,1)");
        // The layout is 4 by 6 inches, upright. Its preview version is set up apart from the
        // default one, and the size test at the end depends on that difference.
        SavePack(QStringLiteral("Collage"), 4, 6, {{QStringLiteral("hole"), {}, {}, {}}}, [](CDesignTemplate& design) {
            design.AddPreviewVersion();
            design.SplitVersion(VersionPreview, true);
        });
        Scan();
    }

    // The default number 0 stands for a collage without a number; owner and plate layout are left
    // empty.
    std::unique_ptr<CollageProbe> Collage(const ObjectRef& shown, int kind, const QStringList& keys,
                                          int purpose = PurposeDefault, int number = 0) {
        return std::make_unique<CollageProbe>(&document, shown, QueuePageContent{kind, keys}, number, ObjectRef(),
                                              Pack(QStringLiteral("Collage")), CPacks::PlateLayoutRecord(), purpose);
    }
    static QString S(const char* text) { return QString::fromLatin1(text); }
};

// The digits run from 0 to 9 and on from A to V, so 31 is "V", 32 is "10" and 37, being 1*32+5, is
// "15". Zero gives an empty text, which leaves the title as the bare layout name.
TEST_F(CollageDb, TheCollageNumberIsWrittenInBase32) {
    const struct {
        int number;
        const char* text;
    } cases[] = {{0, ""}, {10, "A"}, {31, "V"}, {32, "10"}, {37, "15"}};
    for (const auto& c : cases)
        EXPECT_EQ(CollageNumberText(c.number), S(c.text)) << c.number;
    EXPECT_EQ(Collage({}, ObjectKindSubject, {}, PurposeDefault, 0)->GetTitle(), S("Collage"));
    const auto numbered = Collage({}, ObjectKindSubject, {}, PurposeDefault, 37);
    EXPECT_EQ(numbered->GetTitle(), S("Collage15"));
    EXPECT_EQ(numbered->GetCaption(), S("Collage15: Collage layout"));
    EXPECT_EQ(numbered->GetImageNumber(), S("15"));
}

TEST_F(CollageDb, HolesTakeThePicturesInOrderByIndexAndMain) {
    // Subject 502 has no picture: 501's picture is the second.
    auto page = Collage({ObjectKindFamily, S("600")}, ObjectKindSubject, {S("500"), S("502"), S("501")});
    const QString main = document.GetFamilyPrimaryImage(S("600"));
    ASSERT_FALSE(main.isEmpty());
    const HolderProperties none;
    // A holder without an index takes the next unused picture. The "main" request in between does
    // not use one up, so the next plain holder gets 758, and the third finds none left.
    EXPECT_EQ(page->Hold(none), S("757"));
    EXPECT_EQ(page->Hold(Props({{"index", Variant::FromBstr(S("main"))}})), main);
    EXPECT_EQ(page->Hold(none), S("758"));
    EXPECT_EQ(page->Hold(none), QString());
    const struct {
        const char* index;
        const char* picture;
    } indexed[] = {{"2", "758"}, {"1", "757"}, {"3", ""}, {"0", ""}, {"x", ""}};
    // Indexes count from 1 and can be asked in any order, even after the plain holders have used
    // up the pictures. Zero, a number past the end and a text that is no number leave the hole
    // empty.
    for (const auto& c : indexed)
        EXPECT_EQ(page->Hold(Props({{"index", Variant::FromBstr(S(c.index))}})), S(c.picture)) << c.index;
    // "fill" 4: the family's picture of the first listed pose it has, else
    // the main picture.
    const auto fill = Variant::FromI2(4);
    // The family has no pose 9, so the second entry, 5, decides; with 9 alone the main picture
    // answers.
    EXPECT_EQ(page->Hold(Props({{"fill", fill}, {"poses", Variant::FromBstr(S("9\t5"))}})), S("752"));
    EXPECT_EQ(page->Hold(Props({{"fill", fill}, {"poses", Variant::FromBstr(S("9"))}})), main);
    // The word "main" is matched without regard to case.
    EXPECT_EQ(page->Hold(Props({{"index", Variant::FromBstr(S("MAIN"))}})), main);
}

// Both pictures share folder 301, whose own picture is 754. It answers "main" and the "folder"
// holder and is left out of the sequence, so plain holders get 755 and then nothing.
TEST_F(CollageDb, AFoldersOwnPictureBecomesTheMainOne) {
    auto page = Collage({}, ObjectKindImage, {S("755"), S("754")});
    EXPECT_EQ(page->CommonFolder(), S("301"));
    EXPECT_EQ(page->Hold(Props({{"index", Variant::FromBstr(S("main"))}})), S("754"));
    EXPECT_EQ(page->Hold({}), S("755"));
    EXPECT_EQ(page->Hold({}), QString());
    EXPECT_EQ(page->Hold({}, S("folder")), S("754"));
}

TEST_F(CollageDb, NumberedObjectsAnswerTheirFields) {
    auto page = Collage({ObjectKindSubject, S("500")}, ObjectKindSubject, {S("501"), S("502")});
    const struct {
        const char* object;
        const char* text;
    } cases[] = {{"#0", "Anna"}, {"#1", "Tom"}, {"#3", "(none)"}, {"#x", "Anna"}};
    // "#0" is the object the collage shows, subject 500, and "#1" is the first listed one, 501.
    // "#3" lies past the two listed and has no answer, while "#x", which is no number, answers
    // like "#0".
    for (const auto& c : cases)
        EXPECT_EQ(page->Text(S(c.object), S("FirstName")), S(c.text)) << c.object;
    EXPECT_EQ(page->Text(S("pack"), S("layout")), S("Collage layout"));
    EXPECT_EQ(page->Text(S("pack"), S("other")), S("(none)"));
}

TEST_F(CollageDb, AStoredCollageOfAFamilyListsItsMembersInFamilyOrder) {
    Exec("INSERT INTO FamilyMembers (FamilyID,SubjectID) VALUES (600,502)");
    // The name Abe Abbot puts subject 502 before 501, which gets the same sort order below.
    Exec("INSERT INTO SubjectExtras (SubjectID,FieldID,TextValue) VALUES (502,103,'Abe'),(502,104,'Abbot')");
    // The sort orders are texts: compared as texts "10" would come before "2", so the expected
    // order shows that they are compared as numbers.
    Exec("UPDATE FamilyMembers SET SortOrder=CASE SubjectID WHEN 500 THEN '10' ELSE '2' END WHERE FamilyID=600");
    QueuePageRecord record;
    record.PageType = QueuePageCollage;
    record.Object = ObjectRef(ObjectKindFamily, S("600"));
    record.Content = {ObjectKindSubject, {S("500"), S("501"), S("502")}};
    record.Layout = S("Collage");
    record.Copies = 1;
    // The page is read back through the identifier the queue returned, which also serves as its
    // collage number in the title.
    const QString id = backend->Queues().AddQueuePage(record);
    CPacksPageCollage stored(&document, id);
    // 2 before 10; the two 2s by caption.
    EXPECT_EQ(stored.Objects().keys, (QStringList{S("502"), S("501"), S("500")}));
    EXPECT_EQ(stored.GetTitle(), S("Collage") + CollageNumberText(id.toInt()));
    EXPECT_EQ(stored.GetTypeText(), S("Collage"));
    // A collage made from a list keeps the list's order.
    EXPECT_EQ(Collage({ObjectKindFamily, S("600")}, ObjectKindSubject, {S("500"), S("501"), S("502")})->Objects().keys,
              (QStringList{S("500"), S("501"), S("502")}));
}

TEST_F(CollageDb, TheLayoutItDrawsIsItsDesign) {
    const CPacks::PackRecord pack = Pack(QStringLiteral("Collage"));
    const auto page = Collage({ObjectKindFamily, S("600")}, ObjectKindSubject, {S("500"), S("501")});
    // The expected values come from the pack record itself, so the test follows the fixture's
    // codes instead of repeating them.
    EXPECT_EQ(page->GetDesignName(), S("Collage"));
    EXPECT_EQ(page->GetDesignDescription(), pack.DisplayName);
    EXPECT_EQ(page->GetSizeCode(), pack.SizeCode);
    EXPECT_EQ(page->GetPriceCode(), pack.PriceCode);
}

TEST_F(CollageDb, ThePageHasTheSizeOfTheLayoutItDraws) {
    // The main picture (the family's) is wide: the preview version is drawn
    // lying, the default one as it stands.
    const struct {
        int purpose;
        double width, height;
    } cases[] = {{PurposeDefault, 4, 6}, {PurposePreview, 6, 4}};
    // Each purpose gets a page of its own, and both the announced page size and the image really
    // drawn are checked, so the two can't drift apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.purpose);
        auto page = Collage({ObjectKindFamily, S("600")}, ObjectKindSubject, {S("500"), S("501")}, c.purpose);
        const pmvImage::MeasuredSize size = page->GetPageSize();
        EXPECT_EQ(size.units, pmvImage::UnitsInch);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        const auto image = page->GetImage(PageImagePreview);
        ASSERT_TRUE(image);
        EXPECT_EQ(page->GetImage(PageImagePreview), image); // built once
        // The image may measure itself in other units, so its size is converted to inches before
        // it is compared.
        const pmvImage::MeasuredSize drawn = image->size().ConvertUnits(pmvImage::UnitsInch);
        EXPECT_EQ(drawn.width, c.width);
        EXPECT_EQ(drawn.height, c.height);
    }
}

} // namespace
