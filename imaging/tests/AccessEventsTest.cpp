// Image access events: holders without pixels ask for them just before
// they are drawn and are released after the pass; listeners are weak.
#include "imaging/drawing/AccessEvents.h"
#include "imaging/drawing/ColourHook.h"
#include "imaging/tests/RenderFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

using namespace fixtures;
using namespace pmvImage;

namespace {

constexpr int kColumns = 20;
constexpr int kRows = 15;
constexpr double kCell = 0.4; // inches

// A page's sink: gives a registered holder a small picture when it is
// wanted and takes the pixels out when it is released.
class PageSink : public IImageAccessEvents {
public:
    // The four events differ only in the name they log: the two requests supply pixels, the two
    // endings take them away.
    bool wanted(Holder& sender) override { return fill(sender, "wanted"); }
    bool wantedComplete(Holder& sender) override { return fill(sender, "complete"); }
    void released(Holder& sender) override { empty(sender, "released"); }
    void discarded(Holder& sender) override { empty(sender, "discarded"); }

    // Keyed by raw pointer, which stays valid only while ClassComposite::holders or the page owns
    // the holder. The value is the holder's position on the page.
    std::map<const Holder*, int> index;
    std::vector<std::pair<std::string, int>> log;

private:
    bool fill(Holder& sender, const char* event) {
        const auto found = index.find(&sender);
        // A holder that was never registered is refused without a log entry, so the log holds
        // registered holders alone.
        if (found == index.end())
            return false;
        log.emplace_back(event, found->second);
        // Later passes find the graphic made in the first one, emptied of its bitmap, and only
        // refill it.
        auto graphic = std::dynamic_pointer_cast<BitmapGraphic>(sender.image());
        if (!graphic) {
            graphic = BitmapGraphic::make();
            sender.setImage(graphic);
        }
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(qRgb(200, 30, 30));
        graphic->setBitmap(dibOf(picture));
        return true;
    }
    void empty(Holder& sender, const char* event) {
        // Uses at(), so an ending reported for an unregistered holder throws instead of adding an
        // entry to the index.
        log.emplace_back(event, index.at(&sender));
        if (auto graphic = std::dynamic_pointer_cast<BitmapGraphic>(sender.image()))
            graphic->setBitmap(nullptr);
    }
};

// A page of 8 x 6 inches with 300 picture holders in rows, all listening to one sink. The sink
// member is the only lasting strong reference to it, which the test of weak listeners relies on.
struct ClassComposite {
    std::shared_ptr<Composite> page = inchPage(kColumns * kCell, kRows* kCell);
    std::vector<std::shared_ptr<Holder>> holders;
    std::shared_ptr<PageSink> sink = std::make_shared<PageSink>();

    ClassComposite() {
        for (int i = 0; i < kColumns * kRows; ++i) {
            auto holder = Holder::make();
            holder->accessEvents().advise(sink);
            sink->index[holder.get()] = i;
            // Places the holder by the centre of its cell: i = 21 is column 1, row 1, so its
            // centre is at 0.6, 0.6 inches. The 0.36 inch size leaves a gap between neighbours.
            addChild(*page, holder,
                     inches((i % kColumns + 0.5) * kCell, (i / kColumns + 0.5) * kCell, kCell * 0.9, kCell * 0.9));
            holders.push_back(holder);
        }
    }
    bool anyPixels() const {
        for (const auto& h : holders)
            if (auto g = std::dynamic_pointer_cast<BitmapGraphic>(h->image()); g && g->bitmap())
                return true;
        return false;
    }
};

// Makes a render pass fail at a chosen picture. The count starts at zero and runs on across
// passes, so at = 3 lets three calls through and throws in the fourth; a null transform lets
// drawing go on.
class ThrowAtLeaf : public IRenderIcmCallback {
public:
    explicit ThrowAtLeaf(int at) : m_at(at) {}
    std::shared_ptr<const ColourTransform> onRenderIcm(const IImage&) override {
        if (m_calls++ == m_at)
            throw std::runtime_error("no transform");
        return nullptr;
    }

private:
    int m_at;
    int m_calls = 0;
};

} // namespace

// Runs the same page twice, first as an ordinary pass and then as a final one, which must ask
// through wantedComplete instead of wanted. The second pass also shows that released holders can
// be filled again.
TEST(AccessEvents, AClassCompositeWantsEachPictureBeforeDrawingItAndReleasesItAfterThePass) {
    ClassComposite c;
    for (int pass = 0; pass < 2; ++pass) {
        const bool final = pass == 1;
        c.sink->log.clear();
        const QImage image = renderPage(*c.page, 20, final ? RenderFinal : 0);
        const int n = kColumns * kRows;
        // An ASSERT, because the loop below indexes 600 entries: 300 requests in child order, then
        // 300 releases in the same order.
        ASSERT_EQ(c.sink->log.size(), std::size_t(2 * n)) << "pass " << pass;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(c.sink->log[std::size_t(i)], std::make_pair(std::string(final ? "complete" : "wanted"), i));
            EXPECT_EQ(c.sink->log[std::size_t(n + i)], std::make_pair(std::string("released"), i));
        }
        // Every hole shows its picture, and none keeps its pixels.
        EXPECT_EQ(image.pixel(4, 4), qRgb(200, 30, 30));
        // At 20 dpi the page is 160 x 120 pixels and a cell 8 pixels wide, so these two points are
        // the centres of the first and last cells.
        EXPECT_EQ(image.pixel(image.width() - 4, image.height() - 4), qRgb(200, 30, 30));
        EXPECT_FALSE(c.anyPixels());
    }
}

TEST(AccessEvents, AFailedPassDiscardsThePictureItDidNotDrawAndWantsNoMore) {
    ClassComposite c;
    ThrowAtLeaf hook(3);
    // The hook throws std::runtime_error, yet the caller must see the module's Error.
    EXPECT_THROW(renderPage(*c.page, 20, 0, &hook), Error);
    // Pictures 0 to 2 were drawn and are released; picture 3 was supplied but its drawing failed,
    // so it is discarded. Nothing from 4 onwards appears.
    const std::vector<std::pair<std::string, int>> expected = {{"wanted", 0},   {"wanted", 1},   {"wanted", 2},
                                                               {"wanted", 3},   {"released", 0}, {"released", 1},
                                                               {"released", 2}, {"discarded", 3}};
    EXPECT_EQ(c.sink->log, expected);
    EXPECT_FALSE(c.anyPixels());
}

TEST(AccessEvents, ListenersAreHeldWeaklyAndCopiesHaveNone) {
    ClassComposite c;
    const std::weak_ptr<PageSink> weak = c.sink;
    // Cloned while the sink is still alive and registered with the originals.
    auto copy = std::dynamic_pointer_cast<Composite>(c.page->clone());
    c.sink.reset();
    EXPECT_TRUE(weak.expired()); // the holders did not keep their page's sink alive
    // Drawing must cope with listeners that have expired since they were registered.
    EXPECT_NO_THROW(renderPage(*c.page, 20));
    for (int i = 0; i < copy->childCount(); ++i)
        EXPECT_FALSE(std::dynamic_pointer_cast<Holder>(copy->child(i))->accessEvents().hasListeners());
}
