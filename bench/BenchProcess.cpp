// The process settings every benchmark program starts with, as the
// workstation's own main makes them: linked into each bench_ program, so
// the timed code runs under the heap settings it runs under in production.
// Settings and data go to a private folder, never into the user's home, as
// in the tests.
#include "bench/BenchWorkload.h"
#include "platform/HeapSettings.h"
#include "tests/support/PrivateUserFolders.h"

#include <cstdlib>
#include <cstring>

namespace {

const bool heapSettingsMade = [] {
    KeepFreedHeapMemory();
    return true;
}();

// Before main(): every program reads its settings' folder after this.
const PrivateUserFolders userFolders;

} // namespace

bool SmallBenchWorkloads() {
    static const bool small = [] {
        const char* value = std::getenv("QUENVAR_BENCH_SMALL");
        return value && *value && std::strcmp(value, "0") != 0;
    }();
    return small;
}

int BenchSize(int full, int small) {
    return SmallBenchWorkloads() ? small : full;
}
