#pragma once
// Waiting for state that another process or thread reaches in its own time:
// a CUPS queue's jobs, a row another connection writes, an object in the
// storage stand-in, a worker's or child's effect. A test never reads such
// state once: it waits, with a bound, for the state it means. The bound is
// generous, as a loaded two-core machine is slow; a wait whose state comes
// returns as soon as it is seen, so only a failing test waits it out.
#include <functional>

namespace testsupport {

// The bound of a wait that names none.
inline constexpr int kWaitMs = 60000;

// Polls the condition every stepMs, running the event loop in between, until
// it holds or timeoutMs have passed; whether it held.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = kWaitMs, int stepMs = 20);

} // namespace testsupport
