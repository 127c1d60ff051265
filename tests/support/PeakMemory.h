#pragma once
// How far the process's resident memory rose at its peak while a test ran a
// piece of code: the kernel's high-water mark (VmHWM) is reset when the
// object is made, and compared with the resident memory (VmRSS) of then,
// once the allocator has given back what it kept of freed memory.
#include <QtGlobal>

namespace testsupport {

// False under AddressSanitizer: its quarantine keeps freed blocks resident
// and it adds shadow and guard bytes to every block, so the high-water mark
// tells the sanitizer's memory rather than the program's.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPeakMemoryIsTheProgramsOwn = false;
#else
inline constexpr bool kPeakMemoryIsTheProgramsOwn = true;
#endif

class PeakMemoryGrowth {
public:
    PeakMemoryGrowth();
    // False when the system cannot reset or tell the mark.
    bool IsValid() const { return m_start >= 0; }
    // The peak since the object was made less the resident memory then.
    qint64 Bytes() const;

private:
    qint64 m_start = -1;
};

} // namespace testsupport
