// The walks over the tree without a server: the item walk's groups under
// the sort keys, the order form, a stream that stops, and the due
// components under the package order, the modes and the options.
#include "base/sql/MySql.h"
#include "document/tests/db/JobFixture.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarSettings.h"
#include "orders/engine/tests/TreeBuilder.h"

#include <gtest/gtest.h>

namespace {

// Plays both the item and the component stream and writes each call down as one text, so that a
// whole walk can be compared as a list. Only Item can answer false.
class RecordingStream : public PrintItemStream, public PrintPackageStream {
public:
    QStringList calls;
    int stopAtItem = -1; // the Item call (from 0) that answers false

    bool Order(const QString& key, const QString& path) override { return Log("Order " + key + " " + path); }
    bool Job(int jobId, const QString& path) override { return Log(QStringLiteral("Job %1 ").arg(jobId) + path); }
    bool Folder(int jobId, const QString& folderId, const QString& path) override {
        return Log(QStringLiteral("Folder %1 %2 ").arg(jobId).arg(folderId) + path);
    }
    bool Item(const QString& key) override {
        // The call is logged before the answer is worked out, so the item that stops the walk is
        // still in the list. The count starts at 0, so with stopAtItem at -1 no item stops it.
        Log("Item " + key);
        return items++ != stopAtItem;
    }
    bool Component(int type, const QString& key, int copies, bool digital, int status) override {
        // Reads as key:type, copies, d for digital or p for print, then the status, as in 27:1 x2
        // p 1.
        return Log(
                QStringLiteral("%1:%2 x%3 %4 %5").arg(key).arg(type).arg(copies).arg(digital ? "d" : "p").arg(status));
    }

private:
    bool Log(const QString& call) {
        // An empty path leaves a blank at the end; trimming lets the cases say plain Order 10.
        calls << call.trimmed();
        return true;
    }
    int items = 0;
};

class WalkTest : public testing::Test {
protected:
    void SetUp() override {
        // The component test overwrites these shared settings, so they are saved here and put back
        // in TearDown.
        saved = TheQuenvarSettings();
        // Two orders of job 7 and one of job 8; items in two home folders.
        TreeBuilder b;
        b.Order("10", 7, "2026-05-01T10:00:00")
                .Order("11", 8, "2026-05-02T10:00:00")
                .Order("12", 7, "2026-05-03T10:00:00");
        b.Item("100", "10", "", "300");
        b.Item("101", "10", "", "301");
        b.Item("110", "11", "", "300");
        b.Item("120", "12", "", "300");
        tree = b.tree;
    }
    void TearDown() override { TheQuenvarSettings() = saved; }

    // Fills the sort slots from the front, resets the rest so that no earlier key stays, and hands
    // them to the engine. The list may hold at most kKeyCount keys.
    void Keys(std::initializer_list<QuenvarSortKey> keys) {
        QuenvarSortKeys sort;
        int n = 0;
        for (const QuenvarSortKey& key : keys)
            sort.keys[n++] = key;
        for (; n < QuenvarSortKeys::kKeyCount; ++n)
            sort.keys[n] = QuenvarSortKey();
        engine.SetSort(sort);
    }

    QuenvarSettings saved;
    QuenvarOrderTree tree;
    CQuenvar engine{std::make_shared<sql::MySql>()};
};

TEST_F(WalkTest, GroupsFollowTheSortKeys) {
    // The last word of a nested group call names the group around it: Job 7 O10 is job 7 within
    // order 10, Order 12 J7 is order 12 within job 7. In the last case no order has a customer
    // key, so all tie there and the second key puts the newest order first: 120, 110, then 100 and
    // 101.
    const struct {
        std::initializer_list<QuenvarSortKey> keys;
        QStringList calls;
    } cases[] = {
            {{{QuenvarSortOrder, "{date}", true}, {QuenvarSortJob, "{key}", true}},
             {"Order 10", "Job 7 O10", "Item 100", "Item 101", "Order 11", "Job 8 O11", "Item 110", "Order 12",
              "Job 7 O12", "Item 120"}},
            {{{QuenvarSortJob, "{bogus}", true}, {QuenvarSortOrder, "{date}", false}},
             // an unknown by decides nothing: job 7's orders stay apart, newest first
             {"Job 7", "Order 12 J7", "Item 120", "Job 8", "Order 11 J8", "Item 110", "Job 7", "Order 10 J7",
              "Item 100", "Item 101"}},
            {{{QuenvarSortOrder, "{key}", true}, {QuenvarSortFolder, "{bogus}", true}},
             {"Order 10", "Folder 7 300 O10", "Item 100", "Folder 7 301 O10", "Item 101", "Order 11",
              "Folder 8 300 O11", "Item 110", "Order 12", "Folder 7 300 O12", "Item 120"}},
            // a customer key ends the grouping: only items
            {{{QuenvarSortCustomer, "{key}", true}, {QuenvarSortOrder, "{date}", false}},
             {"Item 120", "Item 110", "Item 100", "Item 101"}},
    };
    for (const auto& c : cases) {
        // Each case starts from the tree as built, not as the case before sorted it.
        engine.ReplaceTree(tree);
        Keys(c.keys);
        RecordingStream stream;
        EXPECT_TRUE(engine.EnumItems(stream, QString()));
        EXPECT_EQ(stream.calls.join('|'), c.calls.join('|'));
    }
}

TEST_F(WalkTest, OneOrderAndAStreamThatStops) {
    engine.ReplaceTree(tree);
    RecordingStream stream;
    // An unknown order is an empty walk, not a failure: the answer is true and the stream hears
    // nothing.
    EXPECT_TRUE(engine.EnumItems(stream, QStringLiteral("99")));
    EXPECT_TRUE(stream.calls.isEmpty());
    EXPECT_TRUE(engine.EnumItems(stream, QStringLiteral("10")));
    EXPECT_EQ(stream.calls, QStringList({"Order 10", "Item 100", "Item 101"}));

    RecordingStream stopping;
    stopping.stopAtItem = 0;
    Keys({{QuenvarSortOrder, "{date}", true}});
    // The false from item 100 ends the walk at once and becomes its result; 101 of the same order
    // is not reached.
    EXPECT_FALSE(engine.EnumItems(stopping, QString()));
    EXPECT_EQ(stopping.calls, QStringList({"Order 10", "Item 100"}));
}

TEST_F(WalkTest, ComponentsInPackageOrderUnderModeAndOptions) {
    TreeBuilder b;
    b.Order("1", 7, "2026-05-01T10:00:00");
    b.Item("10", "1");
    b.Component("21", "10", ProductTypeTemplatePackage);
    b.Component("22", "10", ProductTypeComposite);
    b.Component("23", "10", ProductTypeGroup);
    b.Component("24", "10", ProductTypeImage, 0, 0, 1);
    b.Component("25", "10", ProductTypeRetouching);
    b.Component("26", "10", ProductTypeTemplatePackage, 1, 0, ComponentPrinted);
    b.Component("27", "10", ProductTypeTemplatePackage, 2, 300, 1); // print with a digital copy
    b.Component("28", "10", ProductTypeTemplatePackage, 0, 0, 1);   // no copies, not digital
    engine.ReplaceTree(b.tree);
    QuenvarSettings& s = TheQuenvarSettings();
    // In the first case the package order 3, 1, 2 puts group 23 ahead of 21, 27 and 28, with
    // composite 22 last. Component 26 is already printed and shows up only with option bit 0, as
    // in the second case. Image 24 and retouching 25 follow the package types though PackageOrder
    // does not name them, and report status 0 although 1 is stored. Under mode 3 component 27 goes
    // out once, as digital.
    const struct {
        std::array<int, 4> order;
        bool composites;
        int mode, options;
        QStringList calls;
    } cases[] = {
            {{3, 1, 2, 0}, true, 1, 0, {"23:3 x1 p 1", "21:1 x1 p 1", "27:1 x2 p 1", "28:1 x0 p 1", "22:2 x1 p 1"}},
            {{1, 2, 3, 0},
             true,
             1,
             1,
             {"21:1 x1 p 1", "26:1 x1 p -1", "27:1 x2 p 1", "28:1 x0 p 1", "22:2 x1 p 1", "23:3 x1 p 1"}},
            {{1, 2, 3, 0}, false, 3, 0, {"21:1 x1 p 1", "27:1 x2 d 1", "28:1 x0 p 1", "23:3 x1 p 1", "24:4 x0 d 0"}},
            {{1, 0, 0, 0}, true, 2, 2, {"27:1 x2 d 0", "24:4 x0 d 0", "25:5 x1 p 0"}},
            {{1, 0, 0, 0}, true, 0, 2, {"25:5 x1 p 0"}},
    };
    for (const auto& c : cases) {
        s.PackageOrder = c.order;
        s.IncludeComposites = c.composites;
        RecordingStream stream;
        EXPECT_TRUE(engine.EnumComponents("10", stream, c.mode, c.options));
        EXPECT_EQ(stream.calls.join('|'), c.calls.join('|')) << c.mode << " " << c.options;
        // The short question has to agree with the walk under the same settings, mode and options.
        // Each case above yields components, so the answer here is true; the false ones are
        // checked further down.
        EXPECT_EQ(engine.ItemHasPrintableComponents("10", c.mode, c.options), !c.calls.isEmpty());
    }
    RecordingStream stream;
    // Unlike an unknown order in EnumItems, an unknown item makes the walk answer false.
    EXPECT_FALSE(engine.EnumComponents("99", stream, 1, 0));
    EXPECT_FALSE(engine.ItemHasPrintableComponents("99", 1, 1));
}

// The reprint test reads bit 0 of the options, not the whole value.
TEST_F(WalkTest, PrintableReadsTheReprintBitOnly) {
    TreeBuilder b;
    b.Order("1", 7, "2026-05-01T10:00:00");
    b.Item("10", "1");
    b.Component("21", "10", ProductTypeTemplatePackage, 1, 0, ComponentPrinted);
    engine.ReplaceTree(b.tree);
    // The only component is already printed, so nothing is due until the reprint bit is set;
    // another option must not count as one.
    EXPECT_FALSE(engine.ItemHasPrintableComponents("10", kWalkPrint, kWalkRetouching));
    EXPECT_TRUE(engine.ItemHasPrintableComponents("10", kWalkPrint, kWalkReprint));
}

TEST_F(WalkTest, SetSortMarksOneEngineAndTellsAll) {
    CQuenvar other(std::make_shared<sql::MySql>());
    engine.ReplaceTree(tree);
    other.ReplaceTree(tree);
    RecordingStream walk;
    // Both engines are walked first, so that neither has a sort outstanding when the keys change.
    engine.EnumItems(walk, QString());
    other.EnumItems(walk, QString());
    EventRecorder heard;
    other.Advise(&heard);
    // The keys are set on engine alone, yet the listener on other hears the sort event and then
    // the change event. The mark for a new sort stays with engine.
    Keys({{QuenvarSortOrder, "{date}", false}});
    EXPECT_EQ(heard.Names(), QStringList({"QuenvarSortEvent", "QuenvarChangeEvent"}));
    EXPECT_TRUE(engine.IsSortNeeded());
    EXPECT_FALSE(other.IsSortNeeded());
    // The recorder is destroyed before other, so it has to be taken off while both exist.
    other.Unadvise(&heard);
}

} // namespace
