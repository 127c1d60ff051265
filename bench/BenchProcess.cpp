// The process settings every benchmark program starts with, as the
// workstation's own main makes them: linked into each bench_ program, so
// the timed code runs under the heap settings it runs under in production.
// Settings and data go to a private folder, never into the user's home, as
// in the tests. The build's type and options enter every program's context
// ("quenvar_build").
#include "bench/BenchWorkload.h"
#include "platform/HeapSettings.h"
#include "tests/support/PrivateUserFolders.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

namespace {

const bool heapSettingsMade = [] {
    KeepFreedHeapMemory();
    return true;
}();

// Before main(): every program reads its settings' folder after this.
const PrivateUserFolders userFolders;

// A figure says little without the build that made it: a build at another
// optimisation, or with each source compiled apart, times other code.
const bool buildNamed = [] {
    benchmark::AddCustomContext("quenvar_build", QUENVAR_BENCH_BUILD);
    return true;
}();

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
