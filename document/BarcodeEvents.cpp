/*
 * Holds the program's one event source, built on the first call and shared by every caller.
 */
#include "document/BarcodeEvents.h"

EventSource& ProgramEventSource() {
    static EventSource source;
    return source;
}
