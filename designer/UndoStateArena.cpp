#include "designer/UndoStateArena.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {
// The arena whose owner is tearing it down on this thread, if any.
thread_local const UndoStateArena* t_undoArenaInTeardown = nullptr;
} // namespace

UndoStateArena* UndoStateArena::Make(std::size_t bytes, std::pmr::memory_resource* upstream) {
    // The first block follows the arena in its allocation.
    void* memory = ::operator new(sizeof(UndoStateArena) + bytes);
    return new (memory) UndoStateArena(static_cast<char*>(memory) + sizeof(UndoStateArena), bytes, upstream);
}

UndoStateArena::~UndoStateArena() {
    while (m_extraBlocks) {
        ExtraBlock* const block = m_extraBlocks;
        m_extraBlocks = block->previous;
        m_upstream->deallocate(block, block->bytes, block->alignment);
    }
}

void* UndoStateArena::do_allocate(std::size_t bytes, std::size_t alignment) {
    // Alignments are powers of two; an empty request still gets a pointer
    // of its own.
    bytes += bytes == 0;
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(m_next) + alignment - 1) & ~(alignment - 1);
    void* p;
    if (at <= std::uintptr_t(m_end) && bytes <= std::uintptr_t(m_end) - at) {
        p = reinterpret_cast<char*>(at);
        m_next = reinterpret_cast<char*>(at) + bytes;
    } else {
        p = AllocateInNewBlock(bytes, alignment);
    }
    m_used += bytes;
    m_live.store(m_live.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return p;
}

void* UndoStateArena::AllocateInNewBlock(std::size_t bytes, std::size_t alignment) {
    // Each block half as large again as the one before, and at least what
    // was asked.
    const std::size_t header = (sizeof(ExtraBlock) + alignment - 1) & ~(alignment - 1);
    const std::size_t size = std::max(m_blockBytes + m_blockBytes / 2, header + bytes);
    const std::size_t blockAlignment = std::max(alignment, alignof(ExtraBlock));
    auto* block = static_cast<ExtraBlock*>(m_upstream->allocate(size, blockAlignment));
    block->previous = m_extraBlocks;
    block->bytes = size;
    block->alignment = blockAlignment;
    m_extraBlocks = block;
    m_blockBytes = size;
    char* const p = reinterpret_cast<char*>(block) + header;
    m_next = p + bytes;
    m_end = reinterpret_cast<char*>(block) + size;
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
    if (m_live.fetch_sub(count, std::memory_order_acq_rel) == count) {
        this->~UndoStateArena();
        ::operator delete(this);
    }
}

UndoStateArena::Teardown::Teardown(UndoStateArena* arena) : m_arena(arena), m_outer(t_undoArenaInTeardown) {
    t_undoArenaInTeardown = arena;
}

UndoStateArena::Teardown::~Teardown() {
    t_undoArenaInTeardown = m_outer;
    m_arena->Drop(m_arena->m_freedInTeardown + 1);
}
