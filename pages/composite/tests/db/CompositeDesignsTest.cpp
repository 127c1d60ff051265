// The composite page's designs: the resize onto other paper (fitted and
// stretched, items and their kind-1 records moved with the design, the
// resized design's key) and the caches of the version images.
#include "pages/composite/tests/db/CompositeFixture.h"

#include "base/archive/Md5.h"

namespace {

// The design is A4 lying on its side, 297 mm wide and 210 mm high, and the tests resize it onto
// the same paper standing upright.
constexpr double kA4Long = 297;
constexpr double kA4Short = 210;

class CompositeDesignsDb : public CompositeFixture {
protected:
    void SetUp() override {
        CompositeFixture::SetUp();
        pmvImage::MeasuredSize a4;
        a4.units = pmvImage::UnitsMillimetre;
        a4.width = kA4Long;
        a4.height = kA4Short;
        // The tests address the children by their place in this list: 0 is the block area, 1 the
        // text, 2 and 3 the pictures. The text is in millimetres and the others are relative, so a
        // resize has to deal with both units in one design.
        SaveComposite(DesignKindCompositePage, QStringLiteral("A4"), a4,
                      {{DesignItem::BlockArea, Rel(0.5, 0.5, 0.2, 0.4), {}},
                       {DesignItem::Words, pmvImage::TPmvFrame::Make(pmvImage::UnitsMillimetre, 50, 40, 20, 10), {}},
                       {DesignItem::Picture, Rel(0.25, 0.25, 0.1, 0.1), {}},
                       {DesignItem::Picture, Rel(0.75, 0.25, 0.1, 0.1), {}}},
                      [](CDesignTemplate& design) {
                          // Kind-1 records: one relative, one in millimetres.
                          const auto image = design.GetImage(true);
                          pmvImage::ClipRecord relative;
                          relative.kind = 1;
                          relative.frame = pmvImage::TPmvFrame::Make(pmvImage::UnitsRelative, 0.5, 0.5, 0.5, 0.5);
                          // Picture 2 gets the relative record, which a resize must leave alone,
                          // and picture 3 below gets the one in millimetres, which must be scaled
                          // and moved like a frame.
                          image->setChildPlacement(2, relative);
                          pmvImage::ClipRecord millimetres;
                          millimetres.kind = 1;
                          millimetres.frame = pmvImage::TPmvFrame::Make(pmvImage::UnitsMillimetre, 220, 50, 10, 10);
                          image->setChildPlacement(3, millimetres);
                      });
        // The scan has to follow the save, because the tests refer to the design only by its name,
        // "A4".
        Scan();
    }

    // The text holds the paper's width and height in hundredths of a millimetre and then the mode,
    // so "21000:29700:1" is 210 x 297 mm with mode 1, which fits; the tests show modes 0 and 3
    // stretching. An empty text means no resize.
    std::unique_ptr<CCompositePage> Resized(const char* resize) {
        SetVersion([&](CompositeVersion& v) {
            v.PageLayout = QStringLiteral("A4");
            v.PageResize = QString::fromLatin1(resize);
        });
        return Page();
    }

    static void ExpectFrame(const pmvImage::TPmvFrame& actual, double cx, double cy, double w, double h,
                            const char* what) {
        // A resized child is expected in millimetres even when its source frame was relative. The
        // position compared is the frame's centre, not its corner.
        EXPECT_EQ(actual.units, pmvImage::UnitsMillimetre) << what;
        EXPECT_NEAR(actual.cx, cx, 1e-6) << what;
        EXPECT_NEAR(actual.cy, cy, 1e-6) << what;
        EXPECT_NEAR(actual.width, w, 1e-6) << what;
        EXPECT_NEAR(actual.height, h, 1e-6) << what;
    }
};

TEST_F(CompositeDesignsDb, AFittingResizeScalesTheDesignUniformlyAndCentresIt) {
    const auto page = Resized("21000:29700:1");
    // The first argument chooses between the resized design and the source design, and the two
    // must be different objects here.
    const auto resized = page->GetPageDesign(true, 0, 0);
    const auto plain = page->GetPageDesign(false, 0, 0);
    ASSERT_TRUE(resized && plain);
    ASSERT_NE(resized, plain);
    // By hand: 297 x 210 mm into 210 x 297 mm: 210 / 297 times, 148.48 mm
    // high, so it starts (297 - 148.48) / 2 mm down.
    const double s = kA4Short / kA4Long;
    const double top = (kA4Long - kA4Short * s) / 2;
    const CCompositePage::ResizeTransform t = page->GetResizeTransform(0);
    EXPECT_DOUBLE_EQ(t.scaleX, s);
    EXPECT_DOUBLE_EQ(t.scaleY, s);
    EXPECT_NEAR(t.offsetX, 0, 1e-9);
    EXPECT_NEAR(t.offsetY, top, 1e-9);
    EXPECT_NEAR(resized->size().width, kA4Short, 1e-9);
    EXPECT_NEAR(resized->size().height, kA4Long, 1e-9);
    // The relative area is first turned into millimetres on the old page: 0.5 x 297 = 148.5 and
    // 0.5 x 210 = 105 for the centre, 59.4 x 84 for the size. After scaling and the offset the
    // centre is at 105 and 148.5 mm, the middle of the new paper, as it was the middle of the old
    // one.
    ExpectFrame(resized->childFrame(0), 148.5 * s, 105 * s + top, 59.4 * s, 84 * s, "relative block area");
    ExpectFrame(resized->childFrame(1), 50 * s, 40 * s + top, 20 * s, 10 * s, "text in millimetres");
    ExpectFrame(resized->childFrame(2), 74.25 * s, 52.5 * s + top, 29.7 * s, 21 * s, "picture");
    // A relative kind-1 record stays; one in millimetres moves.
    EXPECT_EQ(resized->childPlacement(2).frame.units, pmvImage::UnitsRelative);
    EXPECT_DOUBLE_EQ(resized->childPlacement(2).frame.cx, 0.5);
    // Scaled by about 0.7071 and moved down by about 74.26 mm, the centre goes from 220, 50 to
    // about 155.56, 109.61.
    ExpectFrame(resized->childPlacement(3).frame, 220 * s, 50 * s + top, 10 * s, 10 * s, "millimetre record");
    // The source design is untouched.
    EXPECT_NEAR(plain->size().width, kA4Long, 1e-9);
    EXPECT_EQ(plain->childPlacement(3).frame.cx, 220);

    // The key is the digest of the source's key and the transform.
    Md5Context context;
    // The digest depends on the order: the source key's bytes first, then the four doubles as they
    // lie in memory. The values come from the page's own transform, because one computed by hand
    // could differ in its last bit and give another digest.
    const QByteArray source = plain->key();
    context.Update(source.constData(), static_cast<std::size_t>(source.size()));
    for (const double value : {t.scaleX, t.scaleY, t.offsetX, t.offsetY})
        context.Update(&value, sizeof value);
    unsigned char digest[16];
    context.Final(digest);
    EXPECT_EQ(resized->key(), QByteArray(reinterpret_cast<const char*>(digest), 16));
    EXPECT_EQ(page->GetPageDesign(true, 0, 0), resized); // made once
}

TEST_F(CompositeDesignsDb, OtherModesStretchTheDesign) {
    for (const char* resize : {"21000:29700:0", "21000:29700:3"}) {
        const auto page = Resized(resize);
        const auto resized = page->GetPageDesign(true, 0, 0);
        ASSERT_TRUE(resized);
        // Each axis has its own scale here, 210 / 297 across and 297 / 210 down, so the area
        // becomes 42 x 118.8 mm around 105, 148.5. The stretched design fills the paper, which
        // leaves no offset.
        ExpectFrame(resized->childFrame(0), 148.5 * kA4Short / kA4Long, 105 * kA4Long / kA4Short,
                    59.4 * kA4Short / kA4Long, 84 * kA4Long / kA4Short, resize);
        const CCompositePage::ResizeTransform t = page->GetResizeTransform(0);
        EXPECT_NEAR(t.offsetX, 0, 1e-9);
        EXPECT_NEAR(t.offsetY, 0, 1e-9);
    }
}

TEST_F(CompositeDesignsDb, WithoutAResizeOneObjectFillsBothSlots) {
    const auto page = Resized("");
    const auto plain = page->GetPageDesign(false, 0, 0);
    ASSERT_TRUE(plain);
    // Comparing the pointers shows that no copy is made when there is nothing to resize.
    EXPECT_EQ(page->GetPageDesign(true, 0, 0), plain);
    EXPECT_TRUE(page->GetResizeTransform(0).IsIdentity());
    // A design without version images gives each version a copy of its own.
    const auto other = page->GetPageDesign(false, 1, 0);
    ASSERT_TRUE(other);
    EXPECT_NE(other, plain);
    EXPECT_EQ(other->childCount(), plain->childCount());
}

TEST_F(CompositeDesignsDb, VersionsAndMissingTemplates) {
    SetVersion([](CompositeVersion& v) {
        v.PageLayout = QStringLiteral("Oriented");
        v.MainBlockLayout = QStringLiteral("Block");
    });
    const auto page = Page();
    const auto nonRotated = page->GetPageDesign(false, 0, 0);
    const auto rotated = page->GetPageDesign(false, 1, 0);
    ASSERT_TRUE(nonRotated && rotated);
    // The widths tell the two version images of "Oriented" apart: 8 for the non-rotated and 10 for
    // the rotated one.
    EXPECT_DOUBLE_EQ(nonRotated->size().width, 8);
    EXPECT_DOUBLE_EQ(rotated->size().width, 10);
    EXPECT_TRUE(page->GetBlockDesign(0));
    // Two calls must give the same object, so the block design is loaded once and then kept.
    EXPECT_EQ(page->GetBlockDesign(0), page->GetBlockDesign(0));
    EXPECT_TRUE(page->GetMainBlockDesign(1));

    SetVersion([](CompositeVersion& v) {
        v.PageLayout = QStringLiteral("Missing");
        v.BlockLayout = QStringLiteral("Missing");
    });
    // A new page is made after the version changed, since the first one already holds its designs.
    // A template that cannot be found gives a null design and no exception.
    const auto missing = Page();
    EXPECT_FALSE(missing->GetPageDesign(true, 0, 0));
    EXPECT_FALSE(missing->GetBlockDesign(0));
}

} // namespace
