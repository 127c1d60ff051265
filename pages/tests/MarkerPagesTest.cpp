// The marked pages: where the picture sits (read from the rendered alpha),
// what is the wrapped page's, and which kinds and purposes carry a picture.
#include "imaging/design/Composite.h"
#include "imaging/tests/RenderFixtures.h"
#include "pages/MarkerPages.h"
#include "pages/tests/TestPage.h"

#include <gtest/gtest.h>

namespace {

using fixtures::inchPage;

// A page of the size that shows nothing, with a purpose and a hash of its own.
class BlankPage : public TestPage {
public:
    // The image is an inch page with no children added, so the pixels found on a marked page come
    // from the marker.
    BlankPage(double width, double height, int purpose = 0)
        : TestPage(nullptr, inchPage(width, height)), m_purpose(purpose) {}
    int GetVersionPurpose() override { return m_purpose; }
    // A fixed, recognisable value shows whether a wrapping page hands the hash on.
    QByteArray GetHash() override { return QByteArray(16, '\x5a'); }
    QString GetCaption() override { return QStringLiteral("Blank"); }

private:
    int m_purpose;
};

// Answers the field "layout".
class LayoutSource : public CInfoSource {
public:
    // The result is written only when the answer is true, so a caller must not read it after
    // false.
    bool GetValue(const QString*, const QString& field, int, VARIANT& result, int) override {
        if (field != QStringLiteral("layout"))
            return false;
        result = VARIANT::FromBstr(QStringLiteral("Plain"));
        return true;
    }
};

// The bounds of the pixels that are not fully transparent.
QRectF AlphaBox(const QImage& image) {
    // A default QRect is null, and uniting with it gives the other rectangle, so the first counted
    // pixel starts the box and an image without one returns an empty box. Pixels count from alpha
    // 128 up, which keeps faint smoothed edges from widening it.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 127)
                box |= QRect(x, y, 1, 1);
    // QRect::right() is the last pixel, x + width - 1, while QRectF::right() is x + width. The
    // conversion makes the edges true distances that can be scaled.
    return QRectF(box);
}

// The page image at dpi on a transparent bitmap.
QImage RenderTransparent(pmvImage::IImage& page, double dpi) {
    const pmvImage::TPmvFrame frame = fixtures::pageFrame(page);
    const pmvImage::MeasuredSize inches = page.size().ConvertUnits(pmvImage::UnitsInch);
    // A 6 x 4 in page at 100 dpi gives 600 x 400 pixels. Rounding keeps a product just below a
    // whole number from losing a pixel.
    QImage image(int(std::lround(inches.width * dpi)), int(std::lround(inches.height * dpi)),
                 QImage::Format_ARGB32_Premultiplied);
    // QImage leaves new pixels uninitialised, and AlphaBox would count whatever was there.
    image.fill(Qt::transparent);
    pmvImage::RenderTarget target(image, dpi, dpi);
    pmvImage::FrameMapping mapping;
    mapping.Set(frame, pmvImage::Rect{0, 0, image.width(), image.height()});
    page.render(target, mapping, frame, fixtures::clipFrame(frame), pmvImage::RenderFinal);
    return image;
}

TEST(MarkerPages, ThePictureIsAThirdOfTheShorterSideNearTheBottomRightCorner) {
    const QString source = QStringLiteral(QUENVAR_SOURCE_DIR "/pages/resources/Download.png");
    const QRectF drawn = AlphaBox(QImage(source)); // in the 128 x 128 picture
    const double dpi = 100;
    // The side is 0.3 of the shorter page side: 4 in gives 1.2 in. The centre lies 0.6 of the
    // picture's side from the right edge and 0.7 from the bottom, here 0.72 and 0.84 in.
    const struct {
        double width, height, side, right, bottom; // inches: picture side, centre from right and bottom
    } cases[] = {{6, 4, 1.2, 0.72, 0.84}, {5, 5, 1.5, 0.9, 1.05}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        CDownloadPage page(nullptr, std::make_shared<BlankPage>(c.width, c.height));
        const auto image = page.GetImage(PageImageFinal);
        ASSERT_TRUE(image);
        const QRectF box = AlphaBox(RenderTransparent(*image, dpi));
        // Top-left corner of the picture's square in pixels: 6 - 0.72 - 0.6 = 4.68 in, so 468
        // across, and 4 - 0.84 - 0.6 = 2.56 in, so 256 down.
        const double left = (c.width - c.right - c.side / 2) * dpi;
        const double top = (c.height - c.bottom - c.side / 2) * dpi;
        // The 128 source pixels span 1.2 in, or 120 pixels, a scale of 0.9375. Scaling the
        // source's own opaque box allows for transparent margins in the picture.
        const double scale = c.side * dpi / 128;
        EXPECT_NEAR(box.left(), left + drawn.left() * scale, 2);
        EXPECT_NEAR(box.top(), top + drawn.top() * scale, 2);
        EXPECT_NEAR(box.right(), left + drawn.right() * scale, 2);
        EXPECT_NEAR(box.bottom(), top + drawn.bottom() * scale, 2);
    }
}

TEST(MarkerPages, WhatThePageIsComesFromTheWrappedPage) {
    const auto wrapped = std::make_shared<BlankPage>(6, 4);
    CRetouchingPage page(nullptr, wrapped, false);
    EXPECT_EQ(page.GetHash(), wrapped->GetHash());
    EXPECT_EQ(page.GetCaption(), QStringLiteral("Blank"));
    EXPECT_EQ(page.GetPageSize().width, 6);
    EXPECT_EQ(page.GetPageSize().height, 4);
    EXPECT_TRUE(page.GetCutMarks().marks.isEmpty());
    EXPECT_EQ(page.GetImage(3), nullptr);
    QString field = QStringLiteral("layout");
    VARIANT result;
    // Shows that the field has no answer yet, so the success below can be put down to
    // LayoutSource.
    EXPECT_FALSE(page.GetValue(nullptr, field, 0, result, FieldKindText));
    // A source attached to the marked page joins the wrapped page's and
    // answers through the marked page.
    page.AddInfoSource(std::make_shared<LayoutSource>());
    ASSERT_TRUE(page.GetValue(nullptr, field, 0, result, FieldKindText));
    EXPECT_EQ(QString(result.bstrVal), QStringLiteral("Plain"));
}

TEST(MarkerPages, CustomerVersionsAndOpaquePictures) {
    // Child 1 is the marker picture. Among the purposes listed, 2 is the one whose group has a
    // single child and so no marker, and the retouched page is the one whose picture has no alpha.
    const struct {
        int purpose;
        bool retouched;
        int children;
        bool pictureHasAlpha;
    } cases[] = {
            {0, false, 2, true}, {1, false, 2, true}, {3, false, 2, true}, {2, false, 1, true}, {0, true, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "purpose " << c.purpose << " retouched " << c.retouched);
        CRetouchingPage page(nullptr, std::make_shared<BlankPage>(6, 4, c.purpose), c.retouched);
        const auto group = std::dynamic_pointer_cast<pmvImage::Composite>(page.GetImage(PageImagePreview));
        ASSERT_TRUE(group);
        EXPECT_EQ(page.GetImage(PageImagePreview), group); // built once
        ASSERT_EQ(group->childCount(), c.children);
        if (c.children < 2)
            continue;
        const auto picture = std::dynamic_pointer_cast<pmvImage::BitmapGraphic>(group->child(1));
        ASSERT_TRUE(picture && picture->bitmap());
        EXPECT_EQ(picture->bitmap()->hasAlpha(), c.pictureHasAlpha);
    }
}

} // namespace
