#pragma once
// Runs a dialog modally only where someone can answer it. On the "offscreen"
// and "minimal" platforms (tests, runs without a display) a modal dialog
// would wait for nobody: it is not opened, the refusal is reported and the
// dialog counts as cancelled. A test that answers the dialog itself (from a
// timer) allows it with ScopedAnsweredModalDialogs.
#include <QDialog>

// QDialog::Accepted or QDialog::Rejected.
int RunModalDialog(QDialog& dialog);

// Lets RunModalDialog open dialogs on any platform for its lifetime.
class ScopedAnsweredModalDialogs {
public:
    ScopedAnsweredModalDialogs();
    ~ScopedAnsweredModalDialogs();
    ScopedAnsweredModalDialogs(const ScopedAnsweredModalDialogs&) = delete;
    ScopedAnsweredModalDialogs& operator=(const ScopedAnsweredModalDialogs&) = delete;
};
