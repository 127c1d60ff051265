#include "base/ProgramEvents.h"

EventSource& ProgramEventSource() {
    static EventSource source;
    return source;
}
