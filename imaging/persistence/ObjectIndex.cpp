#include "imaging/persistence/ObjectIndex.h"

#include <algorithm>

namespace pmvImage {

// Fibonacci hashing of the address: objects are heap blocks whose low bits
// say little, the multiplication spreads the rest over the top bits.
std::size_t ObjectIndex::slotOf(const void* object) const {
    const std::uint64_t mixed = std::uint64_t(reinterpret_cast<std::uintptr_t>(object)) * 0x9E3779B97F4A7C15ull;
    return std::size_t(mixed >> 32) & (m_slots.size() - 1);
}

std::uint32_t ObjectIndex::find(const void* object) const {
    if (m_slots.empty())
        return kAbsent;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = slotOf(object);; at = (at + 1) & mask) {
        const Slot& slot = m_slots[at];
        if (slot.object == object)
            return slot.index;
        if (!slot.object)
            return kAbsent;
    }
}

void ObjectIndex::insert(const void* object, std::uint32_t index) {
    if (2 * (m_count + 1) > m_slots.size())
        grow();
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = slotOf(object);
    while (m_slots[at].object)
        at = (at + 1) & mask;
    m_slots[at] = Slot{object, index};
    ++m_count;
}

// Keeps the slots, for a writer that saves again.
void ObjectIndex::clear() {
    if (m_count > 0)
        std::fill(m_slots.begin(), m_slots.end(), Slot());
    m_count = 0;
}

void ObjectIndex::grow() {
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.resize(old.empty() ? 64 : old.size() * 2);
    m_count = 0;
    for (const Slot& slot : old)
        if (slot.object)
            insert(slot.object, slot.index);
}

} // namespace pmvImage
