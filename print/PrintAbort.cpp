/*
 * One process-wide atomic holds the abort flag, which starts as false.
 */
#include "print/PrintAbort.h"

#include <atomic>

namespace {
std::atomic<bool> g_aborted{false};
} // namespace

bool IsPrintAborted() {
    return g_aborted.load();
}

void SetPrintAborted(bool aborted) {
    g_aborted.store(aborted);
}
