#include "base/archive/Archive.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

constexpr HRESULT kInvalidUserBuffer = static_cast<HRESULT>(0x800706F8u);  // nothing to read from
constexpr HRESULT kInsufficientBuffer = static_cast<HRESULT>(0x8007007Au); // a fixed block is full

} // namespace

ArchiveMemory::ArchiveMemory(std::uint32_t granularity)
    : m_granularity(granularity == 0 ? 1 : granularity) // a zero step could never grow the block
{}

ArchiveMemory::ArchiveMemory(void* data, std::uint32_t length)
    : m_fixed(true), m_data(static_cast<unsigned char*>(data)), m_capacity(length), m_length(length),
      m_granularity(0xFFFFFFFFu) {}

ArchiveMemory::ArchiveMemory(const ArchiveMemory& other)
    : Archive(other), m_fixed(other.m_fixed), m_capacity(other.m_capacity), m_length(other.m_length),
      m_position(other.m_position), m_granularity(other.m_granularity) {
    if (other.m_fixed || !other.m_data) {
        m_data = other.m_data;
        return;
    }
    m_data = static_cast<unsigned char*>(std::malloc(other.m_capacity ? other.m_capacity : 1));
    if (!m_data)
        throw std::bad_alloc();
    std::memcpy(m_data, other.m_data, other.m_capacity);
}

ArchiveMemory& ArchiveMemory::operator=(const ArchiveMemory& other) {
    if (this == &other)
        return *this;
    ArchiveMemory copy(other); // may throw: this archive is untouched then
    if (!m_fixed)
        std::free(m_data);
    m_fixed = copy.m_fixed;
    m_data = copy.m_data;
    m_capacity = copy.m_capacity;
    m_length = copy.m_length;
    m_position = copy.m_position;
    m_granularity = copy.m_granularity;
    copy.m_data = nullptr; // ownership moved here
    return *this;
}

ArchiveMemory::~ArchiveMemory() {
    if (!m_fixed)
        std::free(m_data);
}

std::uint32_t ArchiveMemory::RoundUp(std::uint64_t size) const {
    const std::uint64_t rounded = (size + m_granularity - 1) / m_granularity * m_granularity;
    if (rounded > 0xFFFFFFFFu)
        throw std::bad_alloc();
    return static_cast<std::uint32_t>(rounded);
}

void ArchiveMemory::Reallocate(std::uint32_t capacity) {
    void* block = std::realloc(m_data, capacity ? capacity : 1);
    if (!block)
        throw std::bad_alloc();
    m_data = static_cast<unsigned char*>(block);
    m_capacity = capacity;
}

std::uint32_t ArchiveMemory::Read(void* buffer, std::uint32_t count) {
    if (!m_data)
        throw Exception(kInvalidUserBuffer, __FILE__, __LINE__);
    if (count == 0 || m_position >= m_length)
        return 0;
    const std::uint32_t n = std::min(m_length - m_position, count);
    std::memcpy(buffer, m_data + m_position, n);
    m_position += n;
    return n;
}

std::uint32_t ArchiveMemory::Write(const void* buffer, std::uint32_t count) {
    if (count == 0)
        return 0;
    const std::uint64_t end = std::uint64_t(m_position) + count;
    if (end > m_capacity) {
        if (m_fixed)
            throw Exception(kInsufficientBuffer, __FILE__, __LINE__);
        Reallocate(RoundUp(end)); // past 32 bits: bad_alloc, nothing changed
    }
    if (m_position > m_length)
        std::memset(m_data + m_length, 0, m_position - m_length);
    std::memcpy(m_data + m_position, buffer, count);
    m_position = static_cast<std::uint32_t>(end);
    m_length = std::max(m_length, m_position);
    return count;
}

std::uint32_t ArchiveMemory::Seek(std::int32_t offset, int origin) {
    // 32-bit arithmetic, as the position is a 32-bit offset.
    const auto move = static_cast<std::uint32_t>(offset);
    switch (origin) {
    case 0:
        m_position = move;
        break;
    case 1:
        m_position += move;
        break;
    case 2:
        m_position = m_length + move;
        break;
    default:
        throw std::invalid_argument("Archive Origin");
    }
    return m_position;
}

std::uint32_t ArchiveMemory::SetSize(std::uint32_t size) {
    if (m_fixed)
        throw Exception(E_UNEXPECTED, __FILE__, __LINE__);
    const std::uint32_t capacity = RoundUp(size);
    // An emptied archive keeps its block, so that it stays readable.
    if (capacity != 0 && (!m_data || capacity != m_capacity))
        Reallocate(capacity);
    else if (!m_data)
        Reallocate(0);
    if (size > m_length)
        std::memset(m_data + m_length, 0, size - m_length); // no stale heap bytes in the data
    m_length = size;
    return size;
}
