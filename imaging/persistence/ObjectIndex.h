#pragma once
// The table index of every object a document writer has met, by address:
// open addressing in one array, so that meeting an object costs a probe or
// two and no allocation of its own.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pmvImage {

class ObjectIndex {
public:
    static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

    // The index stored for `object`, else kAbsent.
    std::uint32_t find(const void* object) const;
    // `object` must not be stored yet.
    void insert(const void* object, std::uint32_t index);
    void clear();

private:
    struct Slot {
        const void* object = nullptr;
        std::uint32_t index = 0;
    };
    std::size_t slotOf(const void* object) const;
    void grow();

    std::vector<Slot> m_slots; // a power of two, at most half full
    std::size_t m_count = 0;
};

} // namespace pmvImage
