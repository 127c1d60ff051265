#pragma once
// The resident memory of the benchmark's process, from /proc/self/status:
// a figure, and the peak a piece of work adds over what the process held
// before it.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <malloc.h>

// A /proc/self/status figure in megabytes ("VmRSS:", "VmHWM:").
inline double StatusMegabytes(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(int(qstrlen(name)) + 1).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

// The peak resident memory the work adds over what the process holds before
// it: the peak is reset first (Linux's clear_refs "5"); -1 when it could not
// be.
template <class Work>
double AddedPeakMegabytes(Work&& work) {
    // Large blocks mapped and unmapped at once, and the heap's free pages
    // given back, so that neither side counts what the other left cached.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return -1;
    clear.close();
    const double before = StatusMegabytes("VmRSS:");
    work();
    return StatusMegabytes("VmHWM:") - before;
}
