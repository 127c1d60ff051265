// Templates come from files and the job database: frames, scales and text
// sizes that would need huge layers never allocate beyond what the target
// can show, and frames that are not finite draw nothing.
#include "imaging/design/BarcodesFills.h"
#include "imaging/drawing/ColourHook.h"
#include "imaging/design/Effects.h"
#include "imaging/design/Text.h"
#include "imaging/tests/RenderFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace fixtures;
using namespace pmvImage;

namespace {

constexpr double kLimitsDpi = 50;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Counts the pixels each leaf's layer sends through the transform.
class LayerSizes : public IRenderIcmCallback, public ColourTransform {
public:
    std::shared_ptr<const ColourTransform> onRenderIcm(const IImage&) override {
        layers.push_back(0);
        return std::shared_ptr<const ColourTransform>(this, [](const ColourTransform*) {});
    }
    void convert(const uchar* in, uchar* out, int count) const override {
        if (in != out)
            std::memcpy(out, in, std::size_t(count) * 4);
        layers.back() += count;
    }
    mutable std::vector<std::int64_t> layers;
};

std::shared_ptr<Fill> flat(std::uint32_t colour) {
    auto fill = Fill::make();
    fill->setColours(colour, colour);
    return fill;
}

} // namespace

TEST(RenderLimits, HugeFramesScalesAndTextSizesDrawOnlyWhatTheTargetShows) {
    QImage flatPicture(40, 30, QImage::Format_RGB32);
    flatPicture.fill(qRgb(10, 120, 200));
    struct Case {
        const char* what;
        std::function<std::shared_ptr<IImage>()> make;
        TPmvFrame frame;
        bool coversPage; // its colour reaches the page's centre
    };
    const Case cases[] = {
            {"a picture in a hole a million inches wide", [&] { return holderWith(graphicOf(flatPicture), FillFill); },
             inches(1, 1, 1e6, 1e6), true},
            {"a picture scaled up a hundred million times",
             [&] {
                 auto holder = holderWith(graphicOf(flatPicture), FillFit);
                 HolderPlacement p = holder->placement();
                 p.size.units = UnitsRelative;
                 p.size.x = p.size.y = 1e8;
                 holder->setPlacement(p);
                 return holder;
             },
             inches(1, 1, 0.5, 0.5), true},
            {"a text a hundred thousand inches high",
             [] {
                 auto text = Text::make();
                 text->insertFormat(faceFormat(u"Arial"));
                 text->setText(QStringLiteral("W"));
                 TextLayoutSettings layout;
                 layout.sizeReference.units = UnitsInch;
                 layout.sizeReference.length = 1e5;
                 text->setLayout(layout);
                 return text;
             },
             inches(1, 1, 1, 1), false},
            {"a fill wider than any number of pixels", [] { return flat(0x00C86400); }, inches(1, 1, 1e300, 1e300),
             false},
            {"a shadow of a billion inches",
             [] {
                 auto fill = flat(0x00C86400);
                 auto shadow = DropShadowEffect::make();
                 shadow->setProperty(DropShadowOpacity, 1);
                 shadow->setProperty(DropShadowUnits, UnitsInch);
                 shadow->setProperty(DropShadowDistance, 1e9);
                 shadow->setProperty(DropShadowSize, 1e9);
                 fill->add(shadow);
                 return fill;
             },
             inches(1, 1, 0.5, 0.5), true},
    };
    for (const Case& c : cases) {
        auto page = inchPage(2, 2);
        addChild(*page, c.make(), c.frame);
        LayerSizes hook;
        QImage image;
        ASSERT_NO_THROW(image = renderPage(*page, kLimitsDpi, RenderFinal, &hook)) << c.what;
        // At most the page, and the quarter of its side around it from which
        // effects may reach in.
        const std::int64_t most = std::int64_t(image.width() * 1.5) * std::int64_t(image.height() * 1.5);
        ASSERT_FALSE(hook.layers.empty()) << c.what;
        for (std::int64_t pixels : hook.layers)
            EXPECT_LE(pixels, most) << c.what;
        if (c.coversPage) {
            EXPECT_NE(image.pixel(50, 50), qRgb(255, 255, 255)) << c.what;
        }
    }
}

TEST(RenderLimits, FramesThatAreNotFiniteDrawNothing) {
    // Frames overflow to infinity inside the renderer: a relative child of a
    // vast nested composite, a picture scaled past the largest double, one
    // moved that far.
    const std::function<std::shared_ptr<IImage>()> overflowing[] = {
            [] {
                auto group = Composite::make();
                group->addChild(QString(), QString(), TPmvFrame::Make(UnitsRelative, 0.5, 0.5, 1e308, 1e308),
                                ClipRecord(), holderWith(graphicOf(orientationPicture())));
                auto outer = Composite::make();
                outer->addChild(QString(), QString(), inches(1e300, 1e300, 1e300, 1e300), ClipRecord(), group);
                return outer;
            },
            [] {
                auto holder = holderWith(graphicOf(orientationPicture()));
                HolderPlacement p = holder->placement();
                p.size.units = UnitsRelative;
                p.size.x = p.size.y = 1e308;
                holder->setPlacement(p);
                return holder;
            },
            [] {
                auto holder = holderWith(graphicOf(orientationPicture()));
                HolderPlacement p = holder->placement();
                p.offset.units = UnitsRelative;
                p.offset.x = 1e308;
                holder->setPlacement(p);
                return holder;
            },
    };
    for (const auto& make : overflowing) {
        auto page = inchPage(2, 2);
        addChild(*page, make(), inches(1, 1, 1e10, 1e10));
        addChild(*page, flat(0x0000FF00), inches(0.5, 0.5, 0.5, 0.5));
        QImage image;
        ASSERT_NO_THROW(image = renderPage(*page, kLimitsDpi));
        EXPECT_EQ(image.pixel(25, 25), qRgb(0, 255, 0)); // the good child
        EXPECT_EQ(image.pixel(75, 75), qRgb(255, 255, 255));
    }

    // A page frame or a mapping that is not finite draws nothing at all.
    auto page = inchPage(2, 2);
    addChild(*page, flat(0x000000FF), inches(1, 1, 2, 2));
    QImage image = whiteImage(100, 100);
    RenderTarget target(image, kLimitsDpi, kLimitsDpi);
    FrameMapping mapping;
    mapping.Set(pageFrame(*page), Rect{0, 0, 100, 100});
    for (const TPmvFrame& frame : {inches(kNaN, 1, 2, 2), inches(1, 1, kInf, 2), inches(1, 1, 2, 2, kNaN)})
        EXPECT_NO_THROW(page->render(target, mapping, frame, ClipRecord(), 0));
    FrameMapping infinite = mapping;
    infinite.scale.x = kInf;
    EXPECT_NO_THROW(page->render(target, infinite, pageFrame(*page), ClipRecord(), 0));
    EXPECT_EQ(image.pixel(50, 50), qRgb(255, 255, 255));
}

// A part of a page (the canvas repainting what an edit changed) shows what
// the whole page shows there: a fill whose shadow reaches into the part
// from outside it, a graphic crossing its edge and objects far from it.
TEST(RenderLimits, APartOfThePageShowsWhatTheWholePageShowsThere) {
    auto page = inchPage(2, 2);
    addChild(*page, flat(0x00C86400), inches(1.5, 1.5, 0.4, 0.4));                 // far off
    addChild(*page, graphicOf(orientationPicture()), inches(0.9, 0.8, 0.6, 0.45)); // across its top edge
    auto shadowed = flat(0x000000FF);
    auto shadow = DropShadowEffect::make();
    shadow->setProperty(DropShadowOpacity, 1);
    shadow->setProperty(DropShadowUnits, UnitsInch);
    shadow->setProperty(DropShadowDistance, 0.3);
    shadow->setProperty(DropShadowSize, 0.0);
    shadow->setProperty(DropShadowAngle, 0.0);
    shadowed->add(shadow);
    addChild(*page, shadowed, inches(0.25, 1.2, 0.3, 0.3)); // left of the part, its shadow reaching in
    const QImage whole = renderPage(*page, kLimitsDpi);

    const QRect part(25, 30, 70, 70);
    QImage shown = whiteImage(part.width(), part.height());
    RenderTarget target(shown, part.topLeft(), kLimitsDpi, kLimitsDpi);
    FrameMapping mapping;
    mapping.Set(pageFrame(*page), Rect{0, 0, whole.width(), whole.height()});
    page->render(target, mapping, pageFrame(*page), clipFrame(pageFrame(*page)), RenderFinal);
    EXPECT_EQ(shown, whole.copy(part));
    // The shadow does reach in, and the far fill does not.
    EXPECT_NE(whole.copy(part), whiteImage(part.width(), part.height()));
}
