// The process settings every benchmark program starts with, as the
// workstation's own main makes them: linked into each bench_ program, so
// the timed code runs under the heap settings it runs under in production.
#include "platform/HeapSettings.h"

namespace {

const bool heapSettingsMade = [] {
    KeepFreedHeapMemory();
    return true;
}();

} // namespace
