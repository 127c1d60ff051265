/*
 * Exercises the event bus while it is being changed under its own feet. A World owns one source,
 * the sinks and two logs that the sinks write to; each sink can carry a hook that unadvises,
 * advises, destroys or fires again in the middle of an event. The table cases advise A, B and C,
 * arm a hook and fire twice, so that the first log shows the running fire and the second what is
 * left after it. The separate tests cover notices, the destruction of either side, copying and the
 * matching of event classes.
 */
#include "base/Event.h"

#include "base/errors/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The sink refers to the World and the World owns sinks, so the sink's method bodies have to wait
// until World is complete.
struct World;

// A sink that logs its name on every event and then runs its hook (once, or
// on every event). The hook runs last, so it may delete the sink itself.
class LogSink : public EventSink {
public:
    LogSink(World& world, std::string name) : m_world(world), m_name(std::move(name)) {}

    long OnEvent(EventSource* source, Event* event) override;
    void OnAdvise(EventSource*) override;
    void OnUnadvise(EventSource*) override;

    // Run by OnEvent after the name is logged. Unless hookEveryTime is set it is cleared before it
    // runs, so it works for one event only.
    std::function<void(World&)> hook;
    bool hookEveryTime = false;

private:
    World& m_world;
    std::string m_name;
};

// The state shared by one test. Sinks keep a reference to it, so it must stay where it is and
// outlive them.
struct World {
    // Declared first so that it is destroyed last. By then the sinks have unlinked themselves
    // without a notice; a source dying earlier would call OnUnadvise and write to notices, which
    // is already gone.
    std::unique_ptr<EventSource> source = std::make_unique<EventSource>();
    // Held by pointer so that a sink keeps its address when the vector grows during a fire. A
    // reset entry stays as null, which keeps the indices of the others valid.
    std::vector<std::unique_ptr<LogSink>> sinks;
    std::vector<std::string> log;
    std::vector<std::string> notices; // OnAdvise / OnUnadvise

    LogSink* Add(const std::string& name) {
        sinks.push_back(std::make_unique<LogSink>(*this, name));
        return sinks.back().get();
    }
    LogSink* Sink(int i) { return sinks[static_cast<std::size_t>(i)].get(); }

    // Returns the names called by this event alone. Hooks that fire again go to source->Fire
    // directly, since this method would clear the log of the outer fire.
    std::vector<std::string> Fire() {
        log.clear();
        Event e;
        source->Fire(&e);
        return log;
    }
};

long LogSink::OnEvent(EventSource*, Event*) {
    m_world.log.push_back(m_name);
    if (hook) {
        // Runs from a copy because the hook may delete the sink and with it the hook member.
        // Clearing the member first also stops a nested fire from running the same hook again
        // without end.
        auto run = hook;
        if (!hookEveryTime)
            hook = nullptr;
        // Nothing after this call may touch a member.
        run(m_world); // may delete this sink
    }
    return 0;
}

void LogSink::OnAdvise(EventSource*) {
    m_world.notices.push_back("+" + m_name);
}

void LogSink::OnUnadvise(EventSource*) {
    m_world.notices.push_back("-" + m_name);
}

using Names = std::vector<std::string>;

// One row of the table: how to arm the sinks, the names expected from two fires in a row, and the
// links left at the end.
struct FireCase {
    const char* name;
    std::function<void(World&)> arrange; // called with sinks A, B, C advised in order
    Names first;
    Names second;
    // Counts links, not sinks: A advised a second time beside B and C gives 4.
    int sinksLeft;
};

// Found by GoogleTest through the argument's namespace, so that a failure prints the case name
// rather than the bytes of the struct.
void PrintTo(const FireCase& c, std::ostream* os) {
    *os << c.name;
}

class EventFireTest : public ::testing::TestWithParam<FireCase> {};

TEST_P(EventFireTest, CallsTheRightSinksInOrder) {
    const FireCase& c = GetParam();
    World w;
    for (const char* n : {"A", "B", "C"})
        w.source->Advise(w.Add(n));
    c.arrange(w);

    // The order matters: the first fire uses up the one-shot hooks, and the second sees only their
    // lasting effect.
    EXPECT_EQ(w.Fire(), c.first);
    EXPECT_EQ(w.Fire(), c.second);
    EXPECT_EQ(w.source->SinkCount(), c.sinksLeft);
    // Both sides of every link are in step.
    std::size_t links = 0;
    // Destroyed sinks are null here. A sink advised twice lists its source twice, so the sum
    // matches the source's own count.
    for (auto& sink : w.sinks) {
        if (sink)
            links += sink->Sources().size();
    }
    EXPECT_EQ(links, static_cast<std::size_t>(c.sinksLeft));
}

// A: sink 0, B: sink 1, C: sink 2.
const FireCase kFireCases[] = {
        {"PlainOrder", [](World&) {}, {"A", "B", "C"}, {"A", "B", "C"}, 3},
        {"EarlierUnadvisesLater",
         [](World& w) { w.Sink(0)->hook = [](World& w) { EXPECT_TRUE(w.source->Unadvise(w.Sink(1))); }; },
         {"A", "C"},
         {"A", "C"},
         2},
        {"LaterUnadvisesEarlier",
         [](World& w) { w.Sink(1)->hook = [](World& w) { EXPECT_TRUE(w.source->Unadvise(w.Sink(0))); }; },
         {"A", "B", "C"},
         {"B", "C"},
         2},
        {"SinkUnadvisesItself",
         [](World& w) { w.Sink(1)->hook = [](World& w) { EXPECT_TRUE(w.source->Unadvise(w.Sink(1))); }; },
         {"A", "B", "C"},
         {"A", "C"},
         2},
        {"AdvisedDuringFireIsReached",
         [](World& w) { w.Sink(0)->hook = [](World& w) { w.source->Advise(w.Add("D")); }; },
         {"A", "B", "C", "D"},
         {"A", "B", "C", "D"},
         4},
        {"NestedFireRunsOverAllSinks",
         [](World& w) {
             // Outer A and B, then the inner fire gives A, B, C, then the outer one resumes with
             // C: A B A B C C. B's hook is already cleared when the inner fire reaches it.
             w.Sink(1)->hook = [](World& w) {
                 Event inner;
                 w.source->Fire(&inner);
             };
         },
         {"A", "B", "A", "B", "C", "C"},
         {"A", "B", "C"},
         3},
        {"SlotNulledInNestedFireStaysUntilOuterEnds",
         [](World& w) {
             // B's hook arms C and fires again; C, reached by the inner fire, removes A. If the
             // list were closed up at that point, C would move from slot 2 to slot 1 and an outer
             // fire stepping on to slot 2 would miss it. The last C in the first log shows that it
             // does not.
             w.Sink(1)->hook = [](World& w) {
                 w.Sink(2)->hook = [](World& w) { EXPECT_TRUE(w.source->Unadvise(w.Sink(0))); };
                 Event inner;
                 w.source->Fire(&inner);
             };
         },
         {"A", "B", "A", "B", "C", "C"},
         {"B", "C"},
         2},
        {"ThrowingSinksDoNotStopTheOthers",
         [](World& w) {
             // The hooks stay armed, so the second fire throws as well. One throws a standard
             // exception and the other an int, so catching std::exception alone would not be
             // enough.
             w.Sink(0)->hookEveryTime = true;
             w.Sink(0)->hook = [](World&) { throw std::runtime_error("boom"); };
             w.Sink(1)->hookEveryTime = true;
             w.Sink(1)->hook = [](World&) { throw 42; };
         },
         {"A", "B", "C"},
         {"A", "B", "C"},
         3},
        {"SinkDestroyedByAnEarlierSink",
         [](World& w) { w.Sink(0)->hook = [](World& w) { w.sinks[1].reset(); }; },
         {"A", "C"},
         {"A", "C"},
         2},
        {"SinkDestroysItself",
         [](World& w) { w.Sink(1)->hook = [](World& w) { w.sinks[1].reset(); }; },
         {"A", "B", "C"},
         {"A", "C"},
         2},
        {"SinkAdvisedTwiceIsCalledTwice",
         [](World& w) { w.source->Advise(w.Sink(0)); },
         {"A", "B", "C", "A"},
         {"A", "B", "C", "A"},
         4},
};

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EventFireTest, ::testing::ValuesIn(kFireCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EventBusTest, AdviseAndUnadviseNotifyAndKeepBothSidesInStep) {
    World w;
    LogSink* a = w.Add("A");
    LogSink* b = w.Add("B");
    w.source->Advise(a);
    w.source->Advise(b);
    w.source->Advise(a);
    EXPECT_EQ(w.notices, (Names{"+A", "+B", "+A"}));
    EXPECT_EQ(a->Sources().size(), 2u);

    EXPECT_FALSE(w.source->Unadvise(nullptr));
    // Never advised, so removing it must fail and leave the count at 3.
    LogSink stranger(w, "X");
    EXPECT_FALSE(w.source->Unadvise(&stranger));
    EXPECT_EQ(w.source->SinkCount(), 3);

    EXPECT_TRUE(w.source->Unadvise(a));
    // Of A's two links the earlier one goes: A, B, A becomes B, A.
    EXPECT_EQ(w.Fire(), (Names{"B", "A"}));
    EXPECT_TRUE(w.source->Unadvise(a));
    EXPECT_FALSE(w.source->Unadvise(a));
    EXPECT_TRUE(a->Sources().empty());
    // The refused calls, with null, with the stranger and with A once too often, leave no notice.
    EXPECT_EQ(w.notices, (Names{"+A", "+B", "+A", "-A", "-A"}));
    EXPECT_EQ(w.Fire(), (Names{"B"}));

    EXPECT_THROW(w.source->Advise(nullptr), CMyException);
}

TEST(EventBusTest, DestroyingTheSourceUnlinksEverySink) {
    World w;
    for (const char* n : {"A", "B"})
        w.source->Advise(w.Add(n));
    w.notices.clear();
    w.source.reset();
    // A dying source does notify its sinks, in the order in which they were advised.
    EXPECT_EQ(w.notices, (Names{"-A", "-B"}));
    EXPECT_TRUE(w.Sink(0)->Sources().empty());
    EXPECT_TRUE(w.Sink(1)->Sources().empty());
}

TEST(EventBusTest, DestroyingASinkCallsNoHandlerAndUnlinksIt) {
    World w;
    for (const char* n : {"A", "B"})
        w.source->Advise(w.Add(n));
    w.notices.clear();
    // LogSink has no destructor of its own, so the unlinking happens in the base class, when the
    // overrides that write notices can no longer be reached.
    w.sinks[0].reset();
    EXPECT_TRUE(w.notices.empty());
    EXPECT_EQ(w.source->SinkCount(), 1);
    EXPECT_EQ(w.Fire(), (Names{"B"}));
}

TEST(EventBusTest, SourceDestroyedWhileFiringFinishesSafely) {
    // Destroyed in the outer fire and, separately, inside a nested fire: the
    // running fires stop calling sinks and release the storage at the end.
    for (bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "nested" : "outer");
        World w;
        for (const char* n : {"A", "B", "C"})
            w.source->Advise(w.Add(n));
        auto destroy = [](World& w) { w.source.reset(); };
        if (nested) {
            // In the nested run A arms B and fires again: outer A, inner A, inner B, which
            // destroys the source. Neither fire goes on to another sink, hence A, A, B.
            w.Sink(0)->hook = [destroy](World& w) {
                w.Sink(1)->hook = destroy;
                Event inner;
                w.source->Fire(&inner);
            };
        } else {
            w.Sink(1)->hook = destroy;
        }
        w.notices.clear();
        w.log.clear();
        Event e;
        EventSource* raw = w.source.get();
        // The source is destroyed during this call, so raw must not be used afterwards.
        raw->Fire(&e);
        EXPECT_EQ(w.log, nested ? (Names{"A", "A", "B"}) : (Names{"A", "B"}));
        EXPECT_EQ(w.notices, (Names{"-A", "-B", "-C"}));
        for (auto& sink : w.sinks)
            EXPECT_TRUE(sink->Sources().empty());
    }
}

TEST(EventBusTest, CopiedSourceAndSinkStartUnlinked) {
    World w;
    LogSink* a = w.Add("A");
    w.source->Advise(a);
    // Links belong to the object, not to its value: the copy starts with none and the original
    // keeps its own.
    EventSource copy(*w.source);
    EXPECT_EQ(copy.SinkCount(), 0);
    LogSink sinkCopy(*a);
    EXPECT_TRUE(sinkCopy.Sources().empty());
    EXPECT_EQ(a->Sources().size(), 1u);
}

struct BaseEvent : Event {};
struct DerivedEvent : BaseEvent {
    int payload = 7;
};

// A DerivedEvent is not taken for a BaseEvent, although it inherits from it, so code that handles
// a base class does not pick up its subclasses. Null matches nothing and is allowed.
TEST(EventBusTest, EventsAreMatchedByExactClass) {
    DerivedEvent derived;
    BaseEvent base;
    Event* asEvent = &derived;
    EXPECT_TRUE(EventIs<DerivedEvent>(asEvent));
    EXPECT_FALSE(EventIs<BaseEvent>(asEvent));
    EXPECT_FALSE(EventIs<DerivedEvent>(&base));
    EXPECT_FALSE(EventIs<DerivedEvent>(nullptr));
    ASSERT_NE(EventAs<DerivedEvent>(asEvent), nullptr);
    EXPECT_EQ(EventAs<DerivedEvent>(asEvent)->payload, 7);
    EXPECT_EQ(EventAs<BaseEvent>(asEvent), nullptr);
}

} // namespace
