// The render key: the same for pages that draw the same pixels in the view,
// different as soon as anything drawn there differs.
#include "imaging/design/Effects.h"
#include "imaging/tests/RenderFixtures.h"
#include "pages/PageRenderKey.h"
#include "pages/tests/TestPage.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

const TPmvFrame kWholePage = TPmvFrame::Make(UnitsInch, 0, 0, 1, 1, 0);
const TPmvFrame kLeftHalf = inches(1, 2, 2, 4);

// A 4 x 4 in page: a picture in a hole on the left half, a fill on the right.
struct KeyedPage {
    std::shared_ptr<Composite> design = inchPage(4, 4);
    std::shared_ptr<Holder> hole = holderWith(graphicOf(orientationPicture()));
    std::shared_ptr<Fill> fill = Fill::make();
    TestPage page{nullptr, design};

    KeyedPage() {
        addChild(*design, hole, inches(1, 1, 1.5, 1.5));
        addChild(*design, fill, inches(3, 3, 1, 1));
    }
    QByteArray Key(const TPmvFrame& view = kLeftHalf) { return GetPageRenderKey(page, view); }
};

std::shared_ptr<Filter> Sepia(double hue, double density) {
    auto sepia = SepiaFilter::make();
    sepia->setProperty(SepiaHue, hue);
    sepia->setProperty(SepiaDensity, density);
    sepia->setProperty(SepiaContrast, 0.5);
    return sepia;
}

TEST(PageRenderKey, NoImageGivesTheZeroKey) {
    TestPage empty(nullptr, nullptr);
    EXPECT_EQ(GetPageRenderKey(empty, kWholePage), QByteArray(16, '\0'));
}

TEST(PageRenderKey, TheWholePageFrameIsTheImagesOwnFrame) {
    KeyedPage a;
    EXPECT_EQ(a.Key(kWholePage), a.Key(inches(2, 2, 4, 4)));
    EXPECT_NE(a.Key(kWholePage), a.Key(kLeftHalf));
}

TEST(PageRenderKey, StaysWhenAnElementMovesOutsideTheView) {
    KeyedPage a;
    const QByteArray before = a.Key();
    a.design->setChildFrame(1, inches(3.2, 1, 1, 1)); // still right of the view
    EXPECT_EQ(a.Key(), before);
    a.design->setChildFrame(1, inches(1.5, 3, 1, 1)); // into the view
    EXPECT_NE(a.Key(), before);
}

TEST(PageRenderKey, ChangesWithTreatmentsTheirSettingsAndTheSepiaHue) {
    KeyedPage plain, bw, sepia, sepiaDenser, sepiaHue, sepiaSame;
    auto blackWhite = BlackWhiteFilter::make();
    blackWhite->setProperty(BlackWhiteDensity, 0.5);
    bw.hole->setFilter(blackWhite);
    sepia.hole->setFilter(Sepia(30, 0.5));
    sepiaSame.hole->setFilter(Sepia(30, 0.5));
    sepiaDenser.hole->setFilter(Sepia(30, 0.8));
    sepiaHue.hole->setFilter(Sepia(200, 0.5));
    const QList<QByteArray> keys = {plain.Key(), bw.Key(), sepia.Key(), sepiaDenser.Key(), sepiaHue.Key()};
    for (int i = 0; i < keys.size(); ++i)
        for (int j = i + 1; j < keys.size(); ++j)
            EXPECT_NE(keys[i], keys[j]) << i << " " << j;
    EXPECT_EQ(sepia.Key(), sepiaSame.Key());
}

} // namespace
