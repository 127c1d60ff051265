#pragma once
// The program's message boxes behind the model's replaceable reporter and
// question handler (base/errors/ErrorReport.h, base/errors/OperatorQuestion.h). The
// program and the test main install them at start-up.
#include "base/errors/ErrorReport.h"
#include "base/errors/OperatorQuestion.h"

// A modal, top-most message box; where no box can be shown (no QApplication,
// the "offscreen" or "minimal" platform) the reporter's stderr fallback.
void ShowErrorBox(const ErrorReport& report);
// A modal Yes/No box with the application title; where no box can be shown,
// the question's fallback (a line on stderr and the answer no).
bool AskWithBox(const OperatorQuestion& question);
// The Yes/No/Cancel box; Escape and closing answer Cancel.
OperatorAnswer AskThreeWayWithBox(const OperatorQuestion& question);

// Installs both as the defaults.
void InstallMessageBoxes();
