#include "tests/support/PeakMemory.h"

#include <QFile>
#include <QList>

#include <malloc.h>

namespace testsupport {

namespace {

// A field of /proc/self/status in bytes; -1 when it cannot be read.
qint64 StatusBytes(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

} // namespace

PeakMemoryGrowth::PeakMemoryGrowth() {
    // Memory freed before but kept by the allocator would hide growth that
    // reuses it.
    malloc_trim(0);
    // "5" resets the high-water mark to the present resident size.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1 && clearRefs.flush())
        m_start = StatusBytes("VmRSS");
}

qint64 PeakMemoryGrowth::Bytes() const {
    return StatusBytes("VmHWM") - m_start;
}

} // namespace testsupport
