// Fire cost of the event bus: per sink call, and with sinks unadvising
// themselves during the fire (null slots plus one compaction at the end).
#include "base/Event.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class CountingSink : public EventSink {
public:
    long OnEvent(EventSource* source, Event*) override {
        ++calls;
        if (leaveOnEvent)
            source->Unadvise(this);
        return 0;
    }
    long calls = 0;
    bool leaveOnEvent = false;
};

void BM_Fire(benchmark::State& state) {
    EventSource source;
    std::vector<std::unique_ptr<CountingSink>> sinks(static_cast<std::size_t>(state.range(0)));
    for (auto& sink : sinks) {
        sink = std::make_unique<CountingSink>();
        source.Advise(sink.get());
    }
    Event event;
    for (auto _ : state)
        source.Fire(&event);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Fire)->Arg(1)->Arg(16)->Arg(256);

void BM_FireWhileHalfTheSinksLeave(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<std::unique_ptr<CountingSink>> sinks(count);
    for (auto& sink : sinks)
        sink = std::make_unique<CountingSink>();
    Event event;
    for (auto _ : state) {
        state.PauseTiming();
        auto source = std::make_unique<EventSource>();
        for (std::size_t i = 0; i < count; ++i) {
            sinks[i]->leaveOnEvent = i % 2 == 0;
            source->Advise(sinks[i].get());
        }
        state.ResumeTiming();
        source->Fire(&event);
        state.PauseTiming();
        source.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FireWhileHalfTheSinksLeave)->Arg(256);

} // namespace

BENCHMARK_MAIN();
