// A composed subject's pictures: the families its holders share, their
// keys, crops against the other subjects' heights, and the draft pictures
// reduced to the page's pixel budget.
#include "pages/composite/tests/db/CompositeFixture.h"

#include "imaging/design/Composite.h"
#include "imaging/design/Graphics.h"
#include "imaging/design/Holders.h"

namespace {

// Opens the draft step with a budget of the test's choosing.
class DraftPage : public CCompositePage {
public:
    using CCompositePage::CCompositePage;
    using CCompositePage::MakeSubjectDraft;
};

class CompositePicturesDb : public CompositeFixture {
protected:
    std::unique_ptr<DraftPage> DraftPageOf(const QString& specialize = QString()) {
        return std::make_unique<DraftPage>(&document, CompositePageKeys{composite, QString()}, specialize);
    }
    // The keys of one family's pictures of the subject on the page.
    static QByteArray PictureKey(CCompositePage& page, const QString& subject,
                                 const QByteArray& family = "bitmap-area") {
        const CCompositePage::PictureMap pictures =
                page.MakeHolderPictures(subject, family, {CCompositePage::PoseView{QStringLiteral("1"), QString()}});
        EXPECT_EQ(pictures.size(), 1u);
        return pictures.begin()->second->key();
    }
    static std::shared_ptr<pmvImage::BitmapGraphic> Shown(const CCompositePage::PictureMap& pictures) {
        return pictures.empty() ? nullptr
                                : std::dynamic_pointer_cast<pmvImage::BitmapGraphic>(pictures.begin()->second->image());
    }
};

TEST(CompositeDraftBudget, SharesEightMegapixelsWithinTheBounds) {
    const struct {
        int subjects;
        int budget;
    } cases[] = {{0, -1}, {1, 524288}, {16, 524288}, {17, 493447}, {2047, 4098}, {2048, 4096}, {4000, 4096}};
    for (const auto& c : cases)
        EXPECT_EQ(DraftPixelBudgetFor(c.subjects), c.budget) << c.subjects;
}

TEST_F(CompositePicturesDb, HolderPictureKeysFollowThePageTheSubjectAndItsFolders) {
    const auto page = Page();
    const QByteArray anna = PictureKey(*page, QStringLiteral("500"));
    // The same page and subject share their pictures' keys, also on another
    // page object of the same composite.
    EXPECT_EQ(PictureKey(*page, QStringLiteral("500")), anna);
    EXPECT_EQ(PictureKey(*Page(), QStringLiteral("500")), anna);
    // Another subject, another family, another page.
    EXPECT_NE(PictureKey(*page, QStringLiteral("501")), anna);
    EXPECT_NE(PictureKey(*page, QStringLiteral("500"), "main-bitmap"), anna);
    EXPECT_NE(PictureKey(*page, QStringLiteral("500"), "page-bitmap"), anna);
    // The details of the subject's folder.
    backend->Folders().RenameFolder(QStringLiteral("301"), QStringLiteral("3C"));
    EXPECT_NE(PictureKey(*Page(), QStringLiteral("500")), anna);
    SetVersion([](CompositeVersion& v) { v.PageResize = QStringLiteral("25400:20320:1"); });
    EXPECT_NE(PictureKey(*Page(), QStringLiteral("500")), anna);
}

TEST_F(CompositePicturesDb, HoldersSharePicturesByPairInFamiliesOfTheirOwn) {
    // A block with two holders that ask for nothing; the rotated copy with a
    // main block of that design and a holder of its own.
    SaveComposite(
            DesignKindCompositeBlock, QStringLiteral("Twin"), Inches(1, 1.25),
            {{DesignItem::Picture, Rel(0.3, 0.4, 0.4, 0.7), {}}, {DesignItem::Picture, Rel(0.7, 0.4, 0.4, 0.7), {}}});
    Scan();
    SetVersion([](CompositeVersion& v) {
        v.PageLayout = QStringLiteral("Oriented");
        v.BlockLayout = QStringLiteral("Twin");
        v.MainBlockLayout = QStringLiteral("Block");
    });
    const auto page = Page();
    ASSERT_TRUE(page->HasSubjectVersions());
    page->SelectVersionFor(ObjectRef{ObjectKindSubject, QStringLiteral("500")});
    ASSERT_TRUE(page->GetImage(PageImageNormal));
    CCompositePage::FillState& state = page->GetFillState(PageImageNormal);
    CCompositePage::BlockComposition& anna = state.blockImages.at(QStringLiteral("500"));

    // One picture for both holders, showing Anna's picture.
    ASSERT_EQ(anna.areaPictures.size(), 1u);
    const auto block = std::dynamic_pointer_cast<pmvImage::Composite>(anna.block);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const auto copy = std::dynamic_pointer_cast<pmvImage::Holder>(block->child(pmvImage::ChildRef(i)));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->image(), anna.areaPictures.begin()->second);
    }
    EXPECT_TRUE(Shown(anna.areaPictures));

    // The main block's and the rotated copy's pictures ask for the same pair
    // but are kept and keyed apart.
    ASSERT_TRUE(anna.mainBlock);
    ASSERT_EQ(anna.mainPictures.size(), 1u);
    ASSERT_EQ(anna.pagePictures.size(), 1u);
    const auto main = anna.mainPictures.begin()->second;
    const auto shown = anna.pagePictures.begin()->second;
    EXPECT_NE(main, shown);
    const QByteArray keys[] = {anna.areaPictures.begin()->second->key(), main->key(), shown->key()};
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_NE(keys[1], keys[2]);
    EXPECT_NE(keys[0], keys[2]);
    EXPECT_TRUE(main->image());
    EXPECT_TRUE(shown->image());

    // A later request with another pair gets the first composition.
    EXPECT_EQ(&page->ComposeSubjectBlock(state, QStringLiteral("500"), {QStringLiteral("9"), QStringLiteral("x")}),
              &anna);
}

TEST_F(CompositePicturesDb, RelativeHeightsCropEveryPictureAgainstTheTallest) {
    // Anna is 60 in tall, Tom 40; both pictures run from head 0.9 to feet
    // 0.1, and the page puts heads at 0.9 and feet at 0.1.
    ImageMarks marks;
    marks.Head = {0.9, false};
    marks.Feet = {0.1, false};
    for (const char* image : {"757", "758"})
        backend->Images().Edits().SetImageMarks(QString::fromLatin1(image), marks);
    DetailsFields fields = backend->Details().GetDetailFieldSets().Items;
    DetailField height;
    height.Scope = 2;
    height.Name = QStringLiteral("Height");
    height.Special = DetailSpecialHeight;
    fields.Add(height);
    backend->Details().SetItemDetailFields(fields);
    ASSERT_TRUE(backend->Subjects().SetSubjectHeight(QStringLiteral("500"), QStringLiteral("60")));
    ASSERT_TRUE(backend->Subjects().SetSubjectHeight(QStringLiteral("501"), QStringLiteral("40")));
    ASSERT_EQ(document.GetSubjectHeight(QStringLiteral("501")), QStringLiteral("40"));
    const auto scales = [this](bool relative) {
        SetVersion([relative](CompositeVersion& v) {
            v.RelativeHeights = relative;
            v.PlaceHead = 0.1;
            v.PlaceFeet = 0.1;
        });
        const auto page = DraftPageOf();
        EXPECT_TRUE(page->GetImage(PageImageNormal));
        const CCompositePage::FillState& state = page->GetFillState(PageImageNormal);
        EXPECT_TRUE(page->GetImage(PageImagePreview));
        EXPECT_TRUE(page->MakeSubjectDraft(QStringLiteral("501"), page->DraftPixelBudget()));
        const auto anna = Shown(state.blockImages.at(QStringLiteral("500")).areaPictures);
        const auto tom = Shown(state.blockImages.at(QStringLiteral("501")).areaPictures);
        const auto draft =
                Shown(page->GetFillState(PageImagePreview).blockImages.at(QStringLiteral("501")).areaPictures);
        EXPECT_TRUE(anna && tom && draft);
        return std::vector<double>{anna ? anna->scale() : 0, tom ? tom->scale() : 0, draft ? draft->scale() : 0};
    };
    EXPECT_EQ(scales(false), (std::vector<double>{1, 1, 1}));
    // Tom stands at two thirds of Anna's height, in the page and the draft.
    EXPECT_EQ(scales(true), (std::vector<double>{1, 0.67, 0.67}));
}

TEST_F(CompositePicturesDb, DraftsAreReducedToTheBudgetAndKeyedByIt) {
    const auto page = DraftPageOf();
    ASSERT_TRUE(page->GetImage(PageImagePreview));
    // Twelve placed subjects: the upper bound.
    EXPECT_EQ(page->DraftPixelBudget(), 524288);
    ASSERT_TRUE(page->MakeSubjectDraft(QStringLiteral("500"), 4096));
    const auto draft = Shown(page->GetFillState(PageImagePreview).blockImages.at(QStringLiteral("500")).areaPictures);
    ASSERT_TRUE(draft);
    // Reduced to at most 4096 pixels, keeping the aspect (4:3).
    const pmvImage::Dib& bitmap = *draft->bitmap();
    EXPECT_LE(bitmap.width() * bitmap.height(), 4096);
    EXPECT_GE(bitmap.width() * bitmap.height(), 4000);
    EXPECT_NEAR(double(bitmap.width()) / bitmap.height(), 80.0 / 60.0, 0.03);
    EXPECT_EQ(bitmap.bitsPerPixel(), 24);
    // The picture's colour space comes from its image type.
    EXPECT_EQ(draft->namedValue(QStringLiteral("_Pelox_IcmTransform")).vt, VT_I4);
    EXPECT_EQ(draft->namedValue(QStringLiteral("_Pelox_IcmTransform")).lVal, -1);
    EXPECT_EQ(draft->key().toHex(), PythonMd5(QStringLiteral("b'image/draft/\\0' + t('757') + i(1) + i(4096)")));

    // Within the budget the working bitmap keeps its size, as without a
    // budget; the two are keyed apart.
    const auto unlimited = std::dynamic_pointer_cast<pmvImage::BitmapGraphic>(
            page->MakeImageBitmap(QStringLiteral("757"), ImageCropScale(), 1, -1));
    const auto whole = std::dynamic_pointer_cast<pmvImage::BitmapGraphic>(
            page->MakeImageBitmap(QStringLiteral("757"), ImageCropScale(), 1, 524288));
    ASSERT_TRUE(unlimited && whole);
    EXPECT_GT(unlimited->bitmap()->width() * unlimited->bitmap()->height(), 4096);
    EXPECT_EQ(whole->bitmap()->width(), unlimited->bitmap()->width());
    EXPECT_NE(unlimited->key(), whole->key());

    // A subject without any picture loads nothing.
    Exec("INSERT INTO Subjects (SubjectID,JobID,FolderID,SubjectKey) VALUES (520,{J},301,'K520')");
    EXPECT_FALSE(page->MakeSubjectDraft(QStringLiteral("520"), 4096));
    EXPECT_FALSE(Shown(page->GetFillState(PageImagePreview).blockImages.at(QStringLiteral("520")).areaPictures));
}

} // namespace
