#pragma once
// A replaceable function slot for the dialogs a model library asks for but
// cannot show itself: the program installs the built-in widget at start-up
// (SetDefault), tests and callers may put another in front of it (Set).
#include <utility>

template <typename Runner>
class ReplaceableRunner {
public:
    // Puts runner in front and returns the one it replaced; an empty runner
    // brings the default back.
    Runner Set(Runner runner) {
        Runner previous = std::move(m_runner);
        m_runner = std::move(runner);
        return previous;
    }
    void SetDefault(Runner runner) { m_default = std::move(runner); }

    // The runner to call; empty when neither is set.
    const Runner& Current() const { return m_runner ? m_runner : m_default; }

private:
    Runner m_runner;
    Runner m_default;
};
