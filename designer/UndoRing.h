#pragma once
// The designer's history of the edited image: a ring of 32 states, each the
// image's size, a deep copy of its children and the selection of that
// moment, so at most 31 undo steps. A state is never the edited image's own
// objects: it is cloned when recorded and cloned again when restored, so
// later edits of either side never reach the other. The selection is kept
// as child indices (kPageSelected for the page), which stay valid for the
// state's children. A state's objects are allocated from an arena of its
// own (UndoStateArena), sized from the state before. Main thread only.
#include "imaging/design/Composite.h"

#include <memory>
#include <vector>

using ChildSelection = std::vector<int>;
constexpr int kPageSelected = -1;

class CUndoRing {
public:
    static constexpr int kCapacity = 32;

    struct State {
        pmvImage::MeasuredSize size = FreshSize();
        std::shared_ptr<pmvImage::Composite> image; // null in a fresh state
        ChildSelection selection;
    };

    // Empty until the first reset: nothing to undo, recording does nothing.
    bool HasEntries() const { return !m_entries.empty(); }
    // Drops the whole history and stores the image as the only state, with
    // an empty selection.
    void Reset(const pmvImage::Composite& edited);
    // After a change: a new state after the current one; the states that
    // were undone are given up, and the oldest when the ring is full.
    void Record(const pmvImage::Composite& edited);
    // The selection of the current state.
    void StoreSelection(ChildSelection selection);

    bool CanUndo() const { return HasEntries() && m_position != m_oldest; }
    bool CanRedo() const { return HasEntries() && m_position != m_newest; }
    // Steps back (forward) and rebuilds the edited image from that state;
    // returns the selection of the state now current, also when there was
    // no step to take.
    ChildSelection Undo(pmvImage::Composite& edited);
    ChildSelection Redo(pmvImage::Composite& edited);

    const State& Current() const { return m_entries.at(m_position); }
    int UndoSteps() const;

private:
    static pmvImage::MeasuredSize FreshSize();
    static int Next(int i) { return (i + 1) % kCapacity; }
    static int Previous(int i) { return (i + kCapacity - 1) % kCapacity; }
    // Copies the image into a state whose objects share one arena.
    State Capture(const pmvImage::Composite& edited);
    void restore(pmvImage::Composite& edited) const;

    std::vector<State> m_entries;
    int m_oldest = 0;
    int m_newest = 0;
    int m_position = 0;
    std::size_t m_arenaBytes = 16384; // the first state's arena; then the last one's use
};

// A deep copy of a composite: independent children, pixels shared
// copy-on-write.
std::shared_ptr<pmvImage::Composite> CloneComposite(const pmvImage::Composite& image);
