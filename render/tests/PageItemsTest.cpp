// A design's items filled from a source: holes (turned to their hole's
// orientation on request), labelled holes resolved once per label, page
// holes, barcodes and colour fills; the design the catalogue keeps is never
// changed.
#include "imaging/design/BarcodesFills.h"
#include "imaging/tests/RenderFixtures.h"
#include "render/PageItems.h"
#include "render/tests/FakeSource.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

std::shared_ptr<IImage> Picture(int width, int height) {
    return graphicOf(orientationPicture(width, height));
}

class FixedPage : public CHolderPage {
public:
    explicit FixedPage(std::shared_ptr<IImage> image) : m_image(std::move(image)) {}
    std::shared_ptr<IImage> GetImage(int kind) override {
        kinds.push_back(kind);
        return m_image;
    }
    std::vector<int> kinds;

private:
    std::shared_ptr<IImage> m_image;
};

TEST(PageItems, AHoleAtTheTopIsFilledWithoutParse) {
    FakeSource source;
    source.holders[""] = Picture(160, 120);
    auto hole = Holder::make();
    const QByteArray designKey = hole->key();
    RenderPageItems(hole, source, true, PageItemsTurnToHole);
    EXPECT_EQ(hole->image(), source.holders[""]);
    EXPECT_NE(hole->key(), designKey);
}

TEST(PageItems, PicturesTurnToTheirHoleOnlyWhenAskedAndNeededAndTheDesignStays) {
    const struct {
        double width, height;
        int flags;
        double rotation;
    } cases[] = {
            {2, 3, PageItemsTurnToHole, 0.25}, // a landscape picture in a portrait hole
            {3, 3, PageItemsTurnToHole, 0},    // a square hole is never turned
            {3, 2, PageItemsTurnToHole, 0},    // landscape in landscape
            {2, 3, 0, 0},                      // not asked
    };
    for (const auto& c : cases) {
        FakeSource source;
        source.holders[""] = Picture(160, 120);
        auto page = inchPage(5, 5);
        auto hole = Holder::make();
        addChild(*page, hole, inches(2.5, 2.5, c.width, c.height));
        RenderPageItems(page, source, false, c.flags);
        const auto filled = std::dynamic_pointer_cast<Holder>(page->child(0));
        ASSERT_TRUE(filled);
        EXPECT_NE(filled, hole) << "the design's hole is replaced by its copy";
        EXPECT_FALSE(hole->image());
        EXPECT_EQ(filled->image(), source.holders[""]);
        EXPECT_EQ(page->childFrame(0).rotation, c.rotation) << c.width << "x" << c.height;
    }
}

TEST(PageItems, HolesOfOneLabelAskTheSourceOnceAndShowOneImage) {
    FakeSource source;
    source.holders["folder"] = Picture(100, 100);
    auto page = inchPage(4, 2);
    for (int i = 0; i < 2; ++i) {
        auto labelled = LabeledHolder::make();
        labelled->setLabel(QStringLiteral("@folder"));
        addChild(*page, labelled, inches(1 + 2 * i, 1, 1.5, 1.5));
    }
    RenderPageItems(page, source, false, 0);
    EXPECT_EQ(source.holderAsks, 1);
    const auto first = std::dynamic_pointer_cast<Holder>(page->child(0));
    const auto second = std::dynamic_pointer_cast<Holder>(page->child(1));
    EXPECT_EQ(first->image(), source.holders["folder"]);
    EXPECT_EQ(second->image(), first->image());
}

TEST(PageItems, PlainHolesLeftToTheCallerAreNeitherAskedNorCopied) {
    FakeSource source;
    source.holders[""] = Picture(160, 120);
    source.holders["folder"] = Picture(100, 100);
    auto page = inchPage(4, 2);
    auto hole = Holder::make();
    addChild(*page, hole, inches(1, 1, 1.5, 1.5));
    auto labelled = LabeledHolder::make();
    labelled->setLabel(QStringLiteral("@folder"));
    addChild(*page, labelled, inches(3, 1, 1.5, 1.5));
    RenderPageItems(page, source, true, PageItemsLeaveHoles);
    EXPECT_EQ(page->child(0), hole);
    EXPECT_FALSE(hole->image());
    EXPECT_EQ(std::dynamic_pointer_cast<Holder>(page->child(1))->image(), source.holders["folder"]);
    EXPECT_EQ(source.holderAsks, 1) << "only the labelled hole asks";
}

TEST(PageItems, PageHolesShowTheirPageUnlessLeftAlone) {
    auto embedded = Picture(10, 10);
    FixedPage page(embedded);
    for (int flags : {0, int(PageItemsLeavePageItems)}) {
        FakeSource source;
        source.pages["class"] = &page;
        auto design = inchPage(4, 4);
        auto area = PageArea::make();
        area->setName(QStringLiteral("class"));
        addChild(*design, area, inches(2, 2, 3, 3));
        RenderPageItems(design, source, true, flags);
        const auto filled = std::dynamic_pointer_cast<PageArea>(design->child(0));
        if (flags) {
            EXPECT_EQ(filled, area);
            EXPECT_FALSE(filled->image());
        } else {
            EXPECT_EQ(filled->image(), embedded);
        }
    }
    EXPECT_EQ(page.kinds, std::vector<int>{PageImageFinal});
}

TEST(PageItems, BarcodesAndColourFillsTakeTheirFields) {
    FakeSource source;
    source.texts = {{"key", "S100"}, {"colour", "0,0,255"}, {"item:colour", "/C 0 255 0"}};
    auto page = inchPage(4, 4);
    auto code = Barcode2D::make();
    code->setText(QStringLiteral("ID @key"));
    addChild(*page, code, inches(1, 1, 1, 1));
    const struct {
        Variant first, second;
        std::uint32_t from, to;
    } fills[] = {
            {Variant::FromBstr("colour"), Variant::FromBstr("item:colour"), 0xFF0000u, 0x00FF00u},
            {Variant::FromI4(3), Variant::FromBstr("unknown"), kAutomaticColour, kAutomaticColour},
    };
    for (const auto& f : fills) {
        auto fill = Fill::make();
        fill->setNamedValue(QStringLiteral("color1field"), f.first);
        fill->setNamedValue(QStringLiteral("color2field"), f.second);
        addChild(*page, fill, inches(3, 3, 1, 1));
    }
    RenderPageItems(page, source, false, 0);
    EXPECT_EQ(std::dynamic_pointer_cast<Barcode2D>(page->child(0))->text(), QStringLiteral("ID S100"));
    EXPECT_EQ(code->text(), QStringLiteral("ID @key"));
    for (int i = 0; i < 2; ++i) {
        const auto fill = std::dynamic_pointer_cast<Fill>(page->child(1 + i));
        EXPECT_EQ(fill->colourFrom(), fills[i].from) << i;
        EXPECT_EQ(fill->colourTo(), fills[i].to) << i;
    }
}

TEST(PageItems, ABarcodeOfAFieldReadsBackAsTheExpandedText) {
    FakeSource source;
    source.texts = {{"key", "ORDER-4711"}};
    auto page = inchPage(2, 2);
    auto code = Barcode2D::make();
    code->setText(QStringLiteral("@key"));
    addChild(*page, code, inches(1, 1, 1.6, 1.6));
    RenderPageItems(page, source, true, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.png"));
    ASSERT_TRUE(renderPage(*page, 300).save(path));
    const ToolResult read =
            runTool(QStringLiteral("zbarimg"), {QStringLiteral("--nodbus"), QStringLiteral("-q"), path});
    EXPECT_EQ(read.output.trimmed(), QStringLiteral("QR-Code:ORDER-4711"));
}

} // namespace
