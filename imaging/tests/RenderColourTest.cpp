// The colour hook: a LittleCMS transform from sRGB to Adobe RGB (1998)
// agrees with transicc, runs once per leaf, keeps alpha, and a hook that
// throws fails the render cleanly.
#include "imaging/design/BarcodesFills.h"
#include "imaging/drawing/ColourHook.h"
#include "imaging/tests/RenderFixtures.h"
#include "tests/support/Transicc.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace fixtures;
using namespace pmvImage;

namespace {

// Draws a small page of two leaves through a colour hook and holds the pixels against what
// transicc gives for the same profiles and intent. chartPage builds the page, renderChart draws it
// into a bitmap, and CountingHook notes the leaf it is asked about before it answers with the
// transform or throws. The tests lean on the order in which children are added: the chart is call
// 0, the fill call 1, and throwAt counts the same way.
const QString kSrgbProfile = QStringLiteral("/usr/share/color/icc/sRGB.icc");
const QString kAdobeProfile = QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
// The chart is 16 x 16 so that its 256 colours take one pixel apiece: colour 37 sits at (37 % 16,
// 37 / 16) = (5, 2).
constexpr int kChartSide = 16;

class CountingHook : public IRenderIcmCallback {
public:
    CountingHook() : m_transform(IccTransform::fromFiles(kSrgbProfile, kAdobeProfile, 0)) {}
    std::shared_ptr<const ColourTransform> onRenderIcm(const IImage& part) override {
        // Noted before the check, so size() - 1 is this call's index and the call that throws is
        // recorded too.
        parts.push_back(&part);
        if (throwAt >= 0 && int(parts.size()) - 1 == throwAt)
            throw std::runtime_error("The output profile \"printer.icc\" cannot be read");
        return m_transform;
    }
    // Plain addresses for comparing identity; they keep nothing alive, so the page has to outlive
    // them.
    std::vector<const IImage*> parts;
    int throwAt = -1;

private:
    std::shared_ptr<IccTransform> m_transform;
};

// A page in abstract units, one unit to a device pixel: the chart at the
// left, a flat fill at the right.
std::shared_ptr<Composite> chartPage(std::shared_ptr<Fill>* fillOut = nullptr) {
    auto page = Composite::make();
    MeasuredSize size;
    size.units = UnitsAbstract;
    size.width = 2 * kChartSide;
    size.height = kChartSide;
    page->setSize(size);
    QImage chart(kChartSide, kChartSide, QImage::Format_RGB32);
    for (int i = 0; i < 256; ++i)
        chart.setPixel(i % kChartSide, i / kChartSide, chartColour(i));
    page->addChild(QString(), QStringLiteral("chart"),
                   TPmvFrame::Make(UnitsAbstract, kChartSide / 2.0, kChartSide / 2.0, kChartSide, kChartSide),
                   ClipRecord(), graphicOf(chart));
    auto fill = Fill::make();
    fill->setColours(0x00649600, 0); // RGB (0, 150, 100)
    // The frame is given by its centre: 16 * 1.5 = 24 with a width of 16 covers units 16 to 32,
    // right beside the chart.
    page->addChild(QString(), QStringLiteral("fill"),
                   TPmvFrame::Make(UnitsAbstract, kChartSide * 1.5, kChartSide / 2.0, kChartSide, kChartSide),
                   ClipRecord(), fill);
    if (fillOut)
        *fillOut = fill;
    return page;
}

QImage renderChart(IImage& page, IRenderIcmCallback* hook, QImage image = QImage()) {
    if (image.isNull())
        image = whiteImage(2 * kChartSide, kChartSide);
    RenderTarget target(image, 96, 96);
    const TPmvFrame frame = pageFrame(page);
    FrameMapping mapping;
    mapping.Set(frame, Rect{0, 0, image.width(), image.height()});
    page.renderWithCallback(target, mapping, frame, clipFrame(frame), 0, hook);
    return image;
}

// transicc's answers for the colours from sRGB to Adobe RGB (1998), perceptual.
std::vector<std::array<double, 3>> transiccToAdobe(const std::vector<QRgb>& colours) {
    return transicc({QStringLiteral("-i"), kSrgbProfile, QStringLiteral("-o"), kAdobeProfile, QStringLiteral("-t"),
                     QStringLiteral("0")},
                    colours);
}

} // namespace

TEST(ColourHook, ChartThroughTheHookMatchesTransiccAndTheHookRunsOncePerLeaf) {
    std::shared_ptr<Fill> fill;
    auto page = chartPage(&fill);
    CountingHook hook;
    const QImage image = renderChart(*page, &hook);

    // The page itself is a composite and does not reach the hook, so two leaves give two calls.
    // ASSERT stops the test before parts is indexed.
    ASSERT_EQ(hook.parts.size(), 2u);
    EXPECT_EQ(hook.parts[0], page->child(0).get());
    EXPECT_EQ(hook.parts[1], fill.get());

    std::vector<QRgb> colours = chartColours();
    // Goes last, so expected.back() is the fill's answer and the first 256 stay in step with the
    // chart.
    colours.push_back(qRgb(0, 150, 100));
    const auto expected = transiccToAdobe(colours);
    ASSERT_EQ(expected.size(), colours.size()) << "transicc gave no answer";
    for (int i = 0; i < 256; ++i)
        EXPECT_TRUE(withinLevels(image.pixel(i % kChartSide, i / kChartSide), expected[std::size_t(i)], 1))
                << "chart colour " << i;
    EXPECT_TRUE(withinLevels(image.pixel(kChartSide + 5, 5), expected.back(), 1));
}

TEST(ColourHook, TranslucentPixelsAreConvertedUnpremultipliedAndKeepTheirAlpha) {
    std::shared_ptr<Fill> fill;
    auto page = chartPage(&fill);
    fill->setOpacity(0.5);
    // Starts transparent so that the half-opaque fill is not mixed with a white ground, which
    // would hide its own colour and alpha.
    QImage clear(2 * kChartSide, kChartSide, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    CountingHook hook;
    // Leaving the premultiplied format divides alpha out again: a stored 75 at alpha 128 comes
    // back as about 149.
    const QImage image = renderChart(*page, &hook, clear).convertToFormat(QImage::Format_ARGB32);
    const QRgb pixel = image.pixel(kChartSide + 5, 5);
    EXPECT_NEAR(qAlpha(pixel), 128, 1);
    // At half alpha one stored step is about two levels once divided out, hence 2 here where the
    // opaque chart allows 1.
    EXPECT_TRUE(withinLevels(pixel, transiccToAdobe({qRgb(0, 150, 100)}).at(0), 2));
}

TEST(ColourHook, AThrowingHookFailsTheRenderWithItsTextAndKeepsWhatWasDrawn) {
    auto page = chartPage();
    CountingHook reference;
    const QImage converted = renderChart(*page, &reference);
    const TPmvFrame frame = pageFrame(*page);
    FrameMapping mapping;
    mapping.Set(frame, Rect{0, 0, 2 * kChartSide, kChartSide});
    CountingHook hook;
    hook.throwAt = 1; // the fill

    // Into a bitmap: the chart stays, the fill is not drawn, and no painter
    // is left open on the bitmap.
    QImage image = whiteImage(2 * kChartSide, kChartSide);
    RenderTarget onBitmap(image, 96, 96);
    try {
        page->renderWithCallback(onBitmap, mapping, frame, clipFrame(frame), 0, &hook);
        FAIL() << "the render did not fail";
    } catch (const Error& e) {
        EXPECT_EQ(e.text(), QStringLiteral("The output profile \"printer.icc\" cannot be read"));
    }
    EXPECT_EQ(image.pixel(3, 3), converted.pixel(3, 3));
    EXPECT_EQ(image.pixel(kChartSide + 5, 5), qRgb(255, 255, 255));
    // Qt lets one painter at a time work on an image, so this one becoming active shows that the
    // failed render ended its own.
    QPainter after(&image);
    EXPECT_TRUE(after.isActive());
    after.end();

    // Through a caller's painter: it stays open, with its own state.
    QImage painted = whiteImage(2 * kChartSide, kChartSide);
    QPainter painter(&painted);
    painter.setOpacity(0.75);
    RenderTarget onPainter(painter);
    // Without this the two recorded calls would make the next index 2, past throwAt = 1, and the
    // hook would not throw.
    hook.parts.clear();
    EXPECT_THROW(page->renderWithCallback(onPainter, mapping, frame, clipFrame(frame), 0, &hook), Error);
    EXPECT_TRUE(painter.isActive());
    EXPECT_DOUBLE_EQ(painter.opacity(), 0.75);
    EXPECT_FALSE(painter.hasClipping());
}

TEST(ColourHook, ProfilesThatCannotBeReadAreRefused) {
    EXPECT_THROW(IccTransform(QByteArray("not a profile"), QByteArray("nor this"), 0), Error);
    EXPECT_THROW(IccTransform::fromFiles(QStringLiteral("/nonexistent.icc"), kAdobeProfile, 0), Error);
}
