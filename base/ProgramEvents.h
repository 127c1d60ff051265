#pragma once
// The program-wide event source (the application's): barcode input, the
// options' change and the other application-wide happenings. Main thread
// only.
#include "base/Event.h"

EventSource& ProgramEventSource();
