#include "document/job/BarcodeEvents.h"

EventSource& ProgramEventSource() {
    static EventSource source;
    return source;
}
