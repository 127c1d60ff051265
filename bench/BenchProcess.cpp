// The process settings every benchmark program starts with, as the
// workstation's own main makes them: linked into each bench_ program, so
// the timed code runs under the heap settings it runs under in production.
// Settings and data go to a private folder, never into the user's home, as
// in the tests.
#include "platform/HeapSettings.h"
#include "tests/support/PrivateUserFolders.h"

namespace {

const bool heapSettingsMade = [] {
    KeepFreedHeapMemory();
    return true;
}();

// Before main(): every program reads its settings' folder after this.
const PrivateUserFolders userFolders;

} // namespace
