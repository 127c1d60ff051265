#pragma once
// Where an undo state's objects live: one block (or a few) from which its
// copies are allocated by bumping a pointer, given back whole. A state
// holds its objects until it is given up, but a copy handed out (a child
// read from a state) may outlive it: the arena is freed only when its owner
// has let go and every object allocated from it is gone. Objects freed
// while the owner tears the state down are counted without an atomic
// operation; any other free, on any thread, counts atomically.
#include <atomic>
#include <cstddef>
#include <memory_resource>

class UndoStateArena final : public std::pmr::memory_resource {
public:
    // Starts with one block of `bytes` (from the previous state's use),
    // allocated with the arena in one piece; the blocks that follow, if it
    // needs more, are taken from `upstream`.
    static UndoStateArena* Make(std::size_t bytes,
                                std::pmr::memory_resource* upstream = std::pmr::new_delete_resource());

    // The bytes allocated so far, to size the next state's arena.
    std::size_t UsedBytes() const { return m_used; }

    // The owner's end: runs `dropObjects` (which gives up the owner's
    // objects) with this thread's frees counted plainly, then frees the
    // arena unless an object allocated from it is still alive.
    template <class F>
    void Release(F&& dropObjects) {
        const Teardown scope(this);
        dropObjects();
    }

private:
    UndoStateArena(char* firstBlock, std::size_t bytes, std::pmr::memory_resource* upstream)
        : m_next(firstBlock), m_end(firstBlock + bytes), m_blockBytes(bytes), m_upstream(upstream) {}
    UndoStateArena(const UndoStateArena&) = delete;
    UndoStateArena& operator=(const UndoStateArena&) = delete;
    ~UndoStateArena() override;

    class Teardown {
    public:
        explicit Teardown(UndoStateArena* arena);
        ~Teardown();
        Teardown(const Teardown&) = delete;
        Teardown& operator=(const Teardown&) = delete;

    private:
        UndoStateArena* m_arena;
        const UndoStateArena* m_outer;
    };

    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
    // Counts `count` objects gone (and the owner's share, with the owner's
    // end); frees the arena with the last.
    void Drop(long count);
    // Moves on to a block from upstream that holds `bytes` at `alignment`.
    void* AllocateInNewBlock(std::size_t bytes, std::size_t alignment);

    // A block taken from upstream, at its start.
    struct ExtraBlock {
        ExtraBlock* previous;
        std::size_t bytes;
        std::size_t alignment;
    };

    char* m_next; // the free part of the current block
    char* m_end;
    std::size_t m_blockBytes; // the current block's size
    ExtraBlock* m_extraBlocks = nullptr;
    std::pmr::memory_resource* m_upstream;
    std::size_t m_used = 0;
    // Objects alive plus one for the owner. Allocation happens only while
    // the state is being made, on the thread making it, before anything
    // else can reach the arena: it counts without a locked instruction.
    std::atomic<long> m_live{1};
    long m_freedInTeardown = 0;
};
