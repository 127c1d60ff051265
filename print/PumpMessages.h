#pragma once
// Keeps the user interface alive between pages: runs the waiting events,
// then the main window's idle pass (a hook the main window installs; none
// until it does).
#include <functional>

void PumpMessages();

// The main window's idle pass; returns the previous one.
using IdlePass = std::function<void()>;
IdlePass SetIdlePass(IdlePass pass);
