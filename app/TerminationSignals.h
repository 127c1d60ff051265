#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C in the starting terminal, a
// stop by the session) end the program as File > Exit does: the handler runs
// on the UI thread's event loop, never inside the signal.
#include <functional>

void InstallTerminationHandler(std::function<void()> handler);
