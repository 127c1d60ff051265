#pragma once
// How far the process's resident memory rose at its peak while a test ran a
// piece of code: the kernel's high-water mark (VmHWM) is reset when the
// object is made, and compared with the resident memory (VmRSS) of then,
// once the allocator has given back what it kept of freed memory.
#include <QtGlobal>

namespace testsupport {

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
