#include "designer/UndoRing.h"

#include "base/errors/Exception.h"
#include "designer/UndoStateArena.h"

using pmvImage::Composite;

std::shared_ptr<Composite> CloneComposite(const Composite& image) {
    auto copy = std::dynamic_pointer_cast<Composite>(image.clone());
    if (!copy)
        THROW_HR(E_UNEXPECTED);
    return copy;
}

pmvImage::MeasuredSize CUndoRing::FreshSize() {
    pmvImage::MeasuredSize size;
    size.units = pmvImage::UnitsRelative;
    size.width = 1;
    size.height = 1;
    return size;
}

void CUndoRing::Reset(const Composite& edited) {
    State first = Capture(edited);
    m_entries.assign(kCapacity, State());
    m_oldest = m_newest = m_position = 0;
    m_entries[0] = std::move(first);
}

namespace {

// What a recorded state's image lives in: its objects are allocated from
// the arena, and given up before the arena's owner lets go of it.
struct UndoStateStorage {
    explicit UndoStateStorage(std::size_t bytes) : arena(UndoStateArena::Make(bytes)) {}
    ~UndoStateStorage() {
        arena->Release([this] { image.reset(); });
    }
    UndoStateStorage(const UndoStateStorage&) = delete;
    UndoStateStorage& operator=(const UndoStateStorage&) = delete;

    UndoStateArena* arena;
    std::shared_ptr<Composite> image;
};

} // namespace

CUndoRing::State CUndoRing::Capture(const Composite& edited) {
    State state;
    state.size = edited.size();
    auto storage = std::make_shared<UndoStateStorage>(m_arenaBytes);
    pmvImage::CloneContext context(storage->arena);
    storage->image = std::dynamic_pointer_cast<Composite>(edited.cloneWith(context));
    if (!storage->image)
        THROW_HR(E_UNEXPECTED);
    // The next state is much the same: one block of this one's size, with
    // room for the alignment and a few more objects, holds it.
    const std::size_t used = storage->arena->UsedBytes();
    m_arenaBytes = used + used / 8 + 512;
    // The state's image keeps the storage, and so its arena, alive.
    state.image = std::shared_ptr<Composite>(storage, storage->image.get());
    return state;
}

void CUndoRing::Record(const Composite& edited) {
    if (!HasEntries())
        return;
    // Captured first: a failing clone leaves the history as it was.
    State state = Capture(edited);
    const bool hadRedo = m_position != m_newest;
    const int oldNewest = m_newest;
    if (!hadRedo)
        m_newest = Next(m_newest);
    m_position = Next(m_position);
    if (m_position == m_oldest)
        m_oldest = Next(m_oldest);
    // The undone states after the new position can no longer be redone.
    if (hadRedo && m_position != oldNewest)
        for (int i = Next(m_position);; i = Next(i)) {
            m_entries[i] = State();
            if (i == oldNewest)
                break;
        }
    m_newest = m_position;
    m_entries[m_position] = std::move(state);
}

void CUndoRing::StoreSelection(ChildSelection selection) {
    if (HasEntries())
        m_entries[m_position].selection = std::move(selection);
}

int CUndoRing::UndoSteps() const {
    return HasEntries() ? (m_position - m_oldest + kCapacity) % kCapacity : 0;
}

ChildSelection CUndoRing::Undo(Composite& edited) {
    if (!HasEntries())
        return {};
    if (m_position != m_oldest) {
        const int target = Previous(m_position);
        const int was = m_position;
        m_position = target;
        try {
            restore(edited);
        } catch (...) {
            m_position = was;
            throw;
        }
    }
    return Current().selection;
}

ChildSelection CUndoRing::Redo(Composite& edited) {
    if (!HasEntries())
        return {};
    if (m_position != m_newest) {
        const int was = m_position;
        m_position = Next(m_position);
        try {
            restore(edited);
        } catch (...) {
            m_position = was;
            throw;
        }
    }
    return Current().selection;
}

void CUndoRing::restore(Composite& edited) const {
    const State& state = m_entries[m_position];
    if (!state.image)
        THROW_HR(E_POINTER);
    // One clone of the whole state keeps objects shared between children
    // shared, and is made before the edited image loses anything.
    const auto copy = CloneComposite(*state.image);
    edited.removeAll();
    for (int i = 0; i < copy->childCount(); ++i) {
        const pmvImage::CompositeChild& child = copy->childAt(i);
        edited.addChild(child.name, QString(), child.frame, child.placement, child.object);
    }
    edited.setSize(state.size);
}
