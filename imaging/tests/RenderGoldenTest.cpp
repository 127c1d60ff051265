// Renderings compared with golden pictures (imaging/tests/golden/render/):
// pictures in holes, turned children, masks and backgrounds, colour
// filters, gradients, effects and the mirror flag.
#include "imaging/design/BarcodesFills.h"
#include "imaging/design/Effects.h"
#include "imaging/tests/RenderFixtures.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace fixtures;
using namespace pmvImage;

namespace {

// Builds small pages, renders them with renderPage and hands most results to checkGoldenPng, which
// accepts a picture when at most 0.001 of its pixels are off by more than 2 levels in a channel.
// Some tests add direct pixel checks, which still bind a rendering while the golden files are
// being rewritten, and the last test works from such checks alone. The resolution fixes the size
// of the golden pictures and the coordinates sampled in them, so a change here means redoing both.
constexpr double kGoldenDpi = 60;

// Row one: fit, fill, stretch. Row two: the same with the graphic's crop
// and scale and the holder's offset and relative size.
std::shared_ptr<Composite> holesPage() {
    auto page = inchPage(3, 2);
    const QImage picture = orientationPicture();
    for (int mode : {FillFit, FillFill, FillStretch}) {
        // The mode's number doubles as the column: 1 is centred at 0.5 inch, 2 at 1.5 and 3 at
        // 2.5.
        addChild(*page, holderWith(graphicOf(picture), mode), inches(0.5 + (mode - 1), 0.5, 0.9, 0.8));
        // A second graphic, because setAdjust on the first would change the hole in the row above
        // too.
        auto graphic = graphicOf(picture);
        graphic->setAdjust(0.15, -0.1, mode == FillFill ? 1.3 : 0.8);
        auto holder = holderWith(graphic, mode);
        HolderPlacement p = holder->placement();
        p.offset.units = UnitsRelative;
        p.offset.x = -0.05;
        p.size.units = UnitsRelative;
        p.size.x = p.size.y = 1.1;
        holder->setPlacement(p);
        addChild(*page, holder, inches(0.5 + (mode - 1), 1.5, 0.9, 0.8));
    }
    return page;
}

// A picture with alpha: an opaque disc in transparent corners.
QImage discPicture() {
    QImage disc(120, 120, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the corners have to be cleared before the disc is
    // drawn.
    disc.fill(Qt::transparent);
    QPainter p(&disc);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 120, 200));
    p.drawEllipse(QRectF(10, 10, 100, 100));
    return disc;
}

} // namespace

TEST(RenderGolden, PicturesSitInTheirHolesByFitFillAndStretchWithCropAndScale) {
    auto page = holesPage();
    checkGoldenPng(QStringLiteral("holes.png"), renderPage(*page, kGoldenDpi));
}

TEST(RenderGolden, MirrorFlagMirrorsTheWholePage) {
    auto page = holesPage();
    const QImage mirrored = renderPage(*page, kGoldenDpi, RenderFinal | RenderMirror);
    checkGoldenPng(QStringLiteral("holes-mirrored.png"), mirrored);
    // Checks the flag without relying on a golden file: the plain render flipped left to right has
    // to match within the golden tolerance.
    EXPECT_TRUE(closeTo(mirrored, renderPage(*page, kGoldenDpi).mirrored(true, false)));
}

TEST(RenderGolden, ChildTurnedByATenthTurnsWithItsPicture) {
    auto page = inchPage(2, 2);
    // The hole is 4:3 like the picture, so fill mode has nothing to cut off; 0.1 is a tenth of a
    // turn, 36 degrees.
    addChild(*page, holderWith(graphicOf(orientationPicture()), FillFill), inches(1, 1, 1.2, 0.9, 0.1));
    auto fill = Fill::make();
    fill->setColours(0x0000C000, 0);
    fill->setOpacity(0.5);
    addChild(*page, fill, inches(1.4, 1.5, 0.6, 0.3, 0.1));
    checkGoldenPng(QStringLiteral("turned.png"), renderPage(*page, kGoldenDpi));
}

TEST(RenderGolden, MaskedPictureOverItsBackground) {
    auto page = inchPage(2, 1.5);
    auto graphic = graphicOf(orientationPicture());
    QImage mask(160, 120, QImage::Format_Grayscale8);
    mask.fill(0);
    {
        // The block ends this painter before dibOf reads the mask.
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(30, 10, 100, 100));
    }
    graphic->setMask(dibOf(mask));
    QImage background(80, 60, QImage::Format_RGB32);
    // Squares of 10 pixels: (0, 0) sums to 0 and is purple, (10, 0) sums to 1 and is yellow.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            background.setPixel(x, y, ((x / 10 + y / 10) % 2) ? qRgb(250, 240, 120) : qRgb(120, 40, 140));
    graphic->setBackground(dibOf(background));
    addChild(*page, holderWith(graphic, FillFit), inches(1, 0.75, 1.8, 1.35));
    checkGoldenPng(QStringLiteral("masked.png"), renderPage(*page, kGoldenDpi));
}

TEST(RenderGolden, SepiaBlackAndWhiteAndCrossProcessHoles) {
    auto page = inchPage(3, 1);
    const QImage picture = orientationPicture();
    auto sepia = SepiaFilter::make();
    sepia->setProperty(SepiaHue, 30);
    sepia->setProperty(SepiaDensity, 1.2);
    sepia->setProperty(SepiaContrast, 0.1);
    auto blackWhite = BlackWhiteFilter::make();
    blackWhite->setProperty(BlackWhiteDensity, 1.0);
    blackWhite->setProperty(BlackWhiteContrast, 0.2);
    auto cross = CrossProcessFilter::make();
    cross->setProperty(CrossProcessSaturation, 0.4);
    cross->setProperty(CrossProcessContrast, 0.0);
    cross->setProperty(CrossProcessDensity, 1.0);
    const std::shared_ptr<Filter> filters[] = {sepia, blackWhite, cross};
    for (int i = 0; i < 3; ++i) {
        auto holder = holderWith(graphicOf(picture), FillFill);
        holder->setFilter(filters[i]);
        addChild(*page, holder, inches(0.5 + i, 0.5, 0.9, 0.9));
    }
    const QImage image = renderPage(*page, kGoldenDpi);
    checkGoldenPng(QStringLiteral("filters.png"), image);
    // The black-and-white hole is grey throughout.
    for (int y = 10; y < 50; y += 7)
        for (int x = 70; x < 110; x += 7) {
            // The second hole is centred at 1.5 inches, pixel 90, and spans 63 to 117 across and 3
            // to 57 down; the samples, 70 to 105 by 10 to 45, stay clear of its edges.
            const QRgb c = image.pixel(x, y);
            EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << x << "," << y;
        }
}

TEST(RenderGolden, GradientAtAnEighthTurn) {
    auto page = inchPage(2, 1.5);
    auto fill = Fill::make();
    fill->setType(FillFountain);
    fill->setAngle(0.125);
    fill->setColours(0x000000FF, 0x00FF0000); // red to blue
    addChild(*page, fill, inches(1, 0.75, 1.6, 1.1));
    const QImage image = renderPage(*page, kGoldenDpi);
    checkGoldenPng(QStringLiteral("gradient.png"), image);
    // An eighth turn runs from the bottom left corner (red) to the top right
    // (blue).
    const QRgb bottomLeft = image.pixel(14, 74);
    // The fill covers pixels 12 to 108 across and 12 to 78 down. Both samples lie a few pixels
    // inside its corners, so the checks ask for more than 240 rather than a full 255.
    const QRgb topRight = image.pixel(105, 15);
    EXPECT_GT(qRed(bottomLeft), 240);
    EXPECT_GT(qBlue(topRight), 240);
}

TEST(RenderGolden, DropShadowAndOutline) {
    auto page = inchPage(2.5, 1.5);
    // The disc has transparent corners, so an effect that followed the square frame rather than
    // the visible shape would look different.
    auto shadowed = holderWith(graphicOf(discPicture()), FillFit);
    auto shadow = DropShadowEffect::make();
    shadow->setProperty(DropShadowOpacity, 0.6);
    shadow->setProperty(DropShadowAngle, -0.125);
    shadow->setProperty(DropShadowColour, 0);
    shadow->setProperty(DropShadowUnits, UnitsInch);
    shadow->setProperty(DropShadowDistance, 0.1);
    shadow->setProperty(DropShadowSize, 0.1);
    shadowed->add(shadow);
    addChild(*page, shadowed, inches(0.65, 0.7, 1, 1));
    auto outlined = holderWith(graphicOf(discPicture()), FillFit);
    auto outline = OutlineEffect::make();
    outline->setProperty(OutlineOpacity, 1);
    outline->setProperty(OutlineColour, 0x000000E0);
    outline->setProperty(OutlineUnits, UnitsInch);
    outline->setProperty(OutlineSize, 0.06);
    outlined->add(outline);
    addChild(*page, outlined, inches(1.85, 0.7, 1, 1));
    checkGoldenPng(QStringLiteral("effects.png"), renderPage(*page, kGoldenDpi));
}

// The designer clips most objects to their own frame: the clip cuts what the
// object draws, but its shadow still falls beyond it, within its parent.
TEST(RenderEffects, AShadowFallsOutsideTheObjectsOwnClip) {
    auto fill = Fill::make();
    fill->setColours(0x00C86400, 0x00C86400);
    auto shadow = DropShadowEffect::make();
    shadow->setProperty(DropShadowOpacity, 1);
    shadow->setProperty(DropShadowAngle, -0.125);
    shadow->setProperty(DropShadowColour, 0);
    shadow->setProperty(DropShadowUnits, UnitsInch);
    // At 50 dpi 0.3 inch is 15 pixels, or 15 / 1.414 = 10.6 along each axis. The clipped shape's
    // 35..65 thus casts a shadow over about 45.6..75.6, which takes in the sample at x = 72.
    shadow->setProperty(DropShadowDistance, 0.3);
    // With a size of 0 the shadow is solid up to its edge, so a sample about 3.6 pixels inside it
    // can be expected to be exactly black.
    shadow->setProperty(DropShadowSize, 0);
    fill->add(shadow);
    const TPmvFrame frame = inches(1, 1, 1, 1);
    ClipRecord own;
    own.kind = 1;
    own.frame = inches(1, 1, 0.6, 1); // narrower than the fill
    auto page = inchPage(2, 2);
    addChild(*page, fill, frame, own);
    const QImage image = renderPage(*page, 50); // the fill spans 25..75, its clip 35..65 across
    EXPECT_EQ(image.pixel(50, 50), qRgb(0, 100, 200)) << "the content inside its clip";
    // x = 30 is inside the fill's 25..75 but left of both the clip and the shadow, so the clip
    // alone keeps it white.
    EXPECT_EQ(image.pixel(30, 50), qRgb(255, 255, 255)) << "nothing of the content outside its clip";
    // The shadow of the clipped shape, about 10.6 pixels down and right.
    EXPECT_EQ(qGray(image.pixel(72, 72)), 0) << "the shadow beyond the clip";
    EXPECT_EQ(image.pixel(20, 72), qRgb(255, 255, 255)) << "no shadow of what the clip cut";
}
