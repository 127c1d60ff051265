// The arena of an undo state: its blocks go back when the owner has let go
// and the last object allocated from it is gone, on whichever thread.
#include "designer/UndoStateArena.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Counts the bytes an arena holds of it.
class CountingUpstream final : public std::pmr::memory_resource {
public:
    long Held() const { return m_held; }

private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        m_held += long(bytes);
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override {
        m_held -= long(bytes);
        std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    std::atomic<long> m_held{0};
};

struct ArenaProbe {
    explicit ArenaProbe(int value) : value(value) {}
    int value;
    std::vector<int> payload = std::vector<int>(8, value); // a member that owns memory of its own
};

enum class Outliving { None, DroppedHere, DroppedOnAnotherThread };

TEST(UndoStateArena, GivesItsBlocksBackOnlyWhenTheOwnerAndEveryObjectAreGone) {
    for (const Outliving outliving : {Outliving::None, Outliving::DroppedHere, Outliving::DroppedOnAnotherThread}) {
        SCOPED_TRACE(int(outliving));
        CountingUpstream upstream;
        UndoStateArena* arena = UndoStateArena::Make(256, &upstream);
        std::vector<std::shared_ptr<ArenaProbe>> objects;
        for (int i = 0; i < 20; ++i) // more than the first block holds
            objects.push_back(std::allocate_shared<ArenaProbe>(std::pmr::polymorphic_allocator<ArenaProbe>(arena), i));
        EXPECT_GT(arena->UsedBytes(), 256u);
        ASSERT_GT(upstream.Held(), 0);

        std::shared_ptr<ArenaProbe> kept;
        if (outliving != Outliving::None)
            kept = objects[7];
        arena->Release([&] { objects.clear(); });
        if (outliving == Outliving::None) {
            EXPECT_EQ(upstream.Held(), 0);
            continue;
        }
        EXPECT_GT(upstream.Held(), 0) << "an object still lives in the arena";
        EXPECT_EQ(kept->value, 7);
        EXPECT_EQ(kept->payload.back(), 7);
        if (outliving == Outliving::DroppedHere)
            kept.reset();
        else
            std::thread([object = std::move(kept)]() mutable { object.reset(); }).join();
        EXPECT_EQ(upstream.Held(), 0);
    }
}

} // namespace
