// The engine, the main window and the print dialog as registered.
#include "print/PrintEngine.h"
#include "print/PrintWindow.h"

#include <QThread>

#include <mutex>

namespace {

// Guards all three registrations below. Getters copy the shared pointer under the lock, so an
// object a caller holds outlives its replacement.
std::mutex g_registrationsMutex;
std::shared_ptr<PrintEngine> g_engine;
std::shared_ptr<PrintWindow> g_window;
PrintDialogRunner g_dialog;

} // namespace

std::shared_ptr<PrintEngine> CurrentPrintEngine() {
    std::lock_guard<std::mutex> lock(g_registrationsMutex);
    return g_engine;
}

void SetPrintEngine(std::shared_ptr<PrintEngine> engine) {
    std::lock_guard<std::mutex> lock(g_registrationsMutex);
    g_engine = std::move(engine);
}

// Blocks the calling thread. The value must not be negative, as the unsigned cast would make it a
// huge wait.
void PrintWindow::WaitBeforeRetry(int milliseconds) {
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

std::shared_ptr<PrintWindow> CurrentPrintWindow() {
    // One shared plain window stands in while none is registered, so callers never get null.
    static const std::shared_ptr<PrintWindow> none = std::make_shared<PrintWindow>();
    std::lock_guard<std::mutex> lock(g_registrationsMutex);
    return g_window ? g_window : none;
}

void SetPrintWindow(std::shared_ptr<PrintWindow> window) {
    std::lock_guard<std::mutex> lock(g_registrationsMutex);
    g_window = std::move(window);
}

// The former runner is returned so that the caller can put it back.
PrintDialogRunner SetPrintDialogRunner(PrintDialogRunner runner) {
    std::lock_guard<std::mutex> lock(g_registrationsMutex);
    PrintDialogRunner previous = std::move(g_dialog);
    g_dialog = std::move(runner);
    return previous;
}

bool RunPrintDialog(CTheDocument& document, PrintDialogMode mode, SelectedPages& pages, bool running) {
    // The runner is copied and called after the lock is released: one that used these
    // registrations itself would otherwise deadlock. Without a runner the answer is true.
    PrintDialogRunner runner;
    {
        std::lock_guard<std::mutex> lock(g_registrationsMutex);
        runner = g_dialog;
    }
    return runner ? runner(document, mode, pages, running) : true;
}
