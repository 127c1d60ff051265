#pragma once
// Our code and its lower bound timed in the same iterations, one after the
// other, so both see the same machine load. The benchmark reports the
// median time of each side and their ratio as counters; the time Google
// Benchmark shows is ours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

class SideBySide {
public:
    // What each side is timed by: the wall clock, or the CPU time of the
    // calling thread (for work that waits on another process, such as a
    // database server, whose share is the same on both sides and would
    // hide the difference between them).
    enum class Clock { Wall, ThreadCpu };

    explicit SideBySide(benchmark::State& state, Clock clock = Clock::Wall) : m_state(state), m_clock(clock) {}

    template <class F>
    void Ours(F&& work) {
        const double seconds = Time(work);
        m_ours.push_back(seconds);
        m_state.SetIterationTime(seconds);
    }
    template <class F>
    void Bound(F&& work) {
        m_bound.push_back(Time(work));
    }

    ~SideBySide() {
        if (m_ours.empty() || m_bound.empty())
            return;
        const double ours = Median(m_ours);
        const double bound = Median(m_bound);
        m_state.counters["ours_ms"] = ours * 1e3;
        m_state.counters["bound_ms"] = bound * 1e3;
        m_state.counters["ratio"] = bound > 0 ? ours / bound : 0;
    }

private:
    template <class F>
    double Time(F& work) const {
        if (m_clock == Clock::ThreadCpu) {
            const double start = ThreadCpuSeconds();
            work();
            return ThreadCpuSeconds() - start;
        }
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    static double ThreadCpuSeconds() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    }
    static double Median(std::vector<double> values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    }

    benchmark::State& m_state;
    Clock m_clock;
    std::vector<double> m_ours;
    std::vector<double> m_bound;
};
