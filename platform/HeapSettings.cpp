#include "platform/HeapSettings.h"

#include <cstddef> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The largest block the heap serves (larger ones are mapped on their own),
// and the free heap memory kept from the system before it is given back:
// where glibc's thresholds rise to when left alone.
constexpr std::size_t kHeapLargestBlock = std::size_t(32) << 20;
constexpr std::size_t kHeapKeptFree = std::size_t(64) << 20;

} // namespace

void KeepFreedHeapMemory() {
#if defined(__GLIBC__)
    // Setting either turns glibc's own rising thresholds off, so both are
    // set where those end.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapLargestBlock));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kHeapKeptFree));
#endif
}
