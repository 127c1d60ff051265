// An engine's own state without a server: a new engine, the busy state,
// selection and stop, and a refresh before there is a view to load.
#include "base/sql/MySql.h"
#include "document/tests/db/JobFixture.h"
#include "orders/engine/LiveEngines_p.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarEvents.h"
#include "orders/engine/QuenvarSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

class EngineStateTest : public testing::Test {
protected:
    void SetUp() override { engine.Advise(&events); }

    CQuenvar engine{std::make_shared<sql::MySql>()};
    EventRecorder events;
};

TEST_F(EngineStateTest, ANewEngineIsEmptyAndSilent) {
    EXPECT_TRUE(engine.IsEmpty());
    EXPECT_EQ(engine.GetBusy(), 0);
    EXPECT_TRUE(engine.SelectedOrderKeys().empty());
    EXPECT_FALSE(engine.HasPrintedComponents());
    EXPECT_TRUE(events.Names().isEmpty());
    EXPECT_EQ(engine.GetOrderTitle("1"), "");
    EXPECT_EQ(engine.GetItem("1").Kind, 0);
    EXPECT_THROW(engine.GetOrderJobId("1"), std::out_of_range);
    EXPECT_THROW(engine.GetItemJobId("1"), std::out_of_range);

    const int live = live_engines::Count();
    {
        CQuenvar another(std::make_shared<sql::MySql>());
        EXPECT_EQ(live_engines::Count(), live + 1);
    }
    EXPECT_EQ(live_engines::Count(), live);
}

TEST_F(EngineStateTest, BusyOnlyWhenIdle) {
    const struct {
        int state;
        bool result;
        int busy;
    } steps[] = {{1, true, 1}, {1, false, 1}, {2, false, 1}, {0, true, 0}, {0, true, 0}, {2, true, 2}};
    for (const auto& step : steps) {
        EXPECT_EQ(engine.SetBusy(step.state), step.result) << step.state;
        EXPECT_EQ(engine.GetBusy(), step.busy);
    }
}

TEST_F(EngineStateTest, SelectionEventsAndStop) {
    engine.SetSelection(ToObjectIdSet({"10", "9"}), {"7", "3"});
    EXPECT_EQ(events.Names(),
              QStringList({"QuenvarOrdersSelectedEvent", "QuenvarItemsSelectedEvent", "QuenvarChangeEvent"}));
    EXPECT_EQ(QStringList(engine.SelectedOrderKeys().begin(), engine.SelectedOrderKeys().end()),
              QStringList({"9", "10"}));
    EXPECT_EQ(engine.SelectedItemKeys(), QStringList({"7", "3"}));

    events.Clear();
    engine.AddPrintedComponent("31");
    engine.Stop();
    EXPECT_EQ(events.Names(), QStringList({"QuenvarStopEvent"}));
    EXPECT_TRUE(engine.SelectedOrderKeys().empty());
    EXPECT_TRUE(engine.SelectedItemKeys().isEmpty());
    EXPECT_TRUE(engine.HasPrintedComponents());
    engine.ClearPrintedComponents();
    EXPECT_FALSE(engine.HasPrintedComponents());
}

TEST_F(EngineStateTest, ARefreshBeforeStartHasNothingToLoad) {
    EXPECT_FALSE(engine.Refresh());
    EXPECT_EQ(events.Names(), QStringList({"QuenvarRefreshBeginEvent"}));
    EXPECT_TRUE(engine.IsSortNeeded());
}

// Counts the events that reach it.
class EventCounter : public EventSink {
public:
    long OnEvent(EventSource*, Event*) override {
        ++count;
        return 0;
    }
    std::atomic<int> count{0};
};

TEST(LiveEngines, WorkersMakeAndEndEnginesWhileBroadcastsWalkThem) {
    const int before = live_engines::Count();
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&stop] {
            const auto connection = std::make_shared<sql::MySql>();
            while (!stop) {
                EventCounter counter; // outlives its engine
                CQuenvar engine(connection);
                engine.Advise(&counter);
                std::this_thread::yield();
            }
        });
    }
    CQuenvar mine(std::make_shared<sql::MySql>());
    EventCounter counter;
    mine.Advise(&counter);
    for (int i = 0; i < 2000; ++i) {
        QuenvarChangeEvent change;
        BroadcastQuenvarEvent(change);
    }
    stop = true;
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(counter.count, 2000);
    EXPECT_EQ(live_engines::Count(), before + 1);
}

} // namespace
