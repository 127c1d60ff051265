#pragma once
// What the print driver asks of the main window: the queue view, background
// printing, enabling the window, the progress display and the pause between
// attempts to take the engine. The main window registers its own at
// start-up; until then a window that does nothing answers.
#include "print/PrintProgress.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

class CTheDocument;

class PrintWindow {
public:
    virtual ~PrintWindow() = default;
    virtual void EnableQueueView(bool /*on*/) {}
    // The queue view on again, whatever the command's outcome.
    virtual void RestoreQueueView() {}
    virtual bool IsBackgroundPrinting() { return false; }
    // Starts or stops the background-printing timer; whether it ran.
    virtual bool EnableBackgroundPrinting(bool /*on*/) { return false; }
    // Enables or disables the main window; whether it was enabled.
    virtual bool EnableMainWindow(bool /*on*/) { return true; }
    // The progress of a run, still hidden.
    virtual std::unique_ptr<PrintProgress> CreateProgress() { return std::make_unique<PrintProgress>(); }
    // The pause after a failed attempt to take the engine.
    virtual void WaitBeforeRetry(int milliseconds);
};

std::shared_ptr<PrintWindow> CurrentPrintWindow();
// Null puts the window that does nothing back.
void SetPrintWindow(std::shared_ptr<PrintWindow> window);

// The copies of the pages ticked in the print dialog, by component key.
using SelectedPages = std::map<QString, int>;

enum class PrintDialogMode { Print, Background };

// The print dialog: true when the operator confirmed; it may change the
// print settings and the selected pages. In background mode, `running` is
// whether background printing ran. Replaceable; until the dialog comes, the
// current settings are accepted.
using PrintDialogRunner =
        std::function<bool(CTheDocument& document, PrintDialogMode mode, SelectedPages& pages, bool running)>;
PrintDialogRunner SetPrintDialogRunner(PrintDialogRunner runner);
bool RunPrintDialog(CTheDocument& document, PrintDialogMode mode, SelectedPages& pages, bool running);
