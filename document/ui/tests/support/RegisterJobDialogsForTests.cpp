// The document's tests run the built-in dialogs as the program does: they
// are installed before main.
#include "document/ui/JobDialogs.h"

namespace {

const bool jobDialogsRegistered = (RegisterJobDialogs(), true);

} // namespace
