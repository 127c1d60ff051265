#include "designer/UndoStateArena.h"

namespace {
// The arena whose owner is tearing it down on this thread, if any.
thread_local const UndoStateArena* t_undoArenaInTeardown = nullptr;
} // namespace

void* UndoStateArena::do_allocate(std::size_t bytes, std::size_t alignment) {
    void* p = m_buffer.allocate(bytes, alignment);
    m_used += bytes;
    m_live.store(m_live.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return p;
}

void UndoStateArena::do_deallocate(void*, std::size_t, std::size_t) {
    // The memory comes back with the arena's end.
    if (t_undoArenaInTeardown == this)
        ++m_freedInTeardown;
    else
        Drop(1);
}

void UndoStateArena::Drop(long count) {
    if (m_live.fetch_sub(count, std::memory_order_acq_rel) == count)
        delete this;
}

UndoStateArena::Teardown::Teardown(UndoStateArena* arena) : m_arena(arena), m_outer(t_undoArenaInTeardown) {
    t_undoArenaInTeardown = arena;
}

UndoStateArena::Teardown::~Teardown() {
    t_undoArenaInTeardown = m_outer;
    m_arena->Drop(m_arena->m_freedInTeardown + 1);
}
