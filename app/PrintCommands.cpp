/*
 * Adds the print, background printing and print setup commands to the document's table and runs
 * background prints from a timer. An adapter registered as the print window lets the print driver
 * disable the main window, show progress and switch background printing, passing the last back to
 * the object that owns the timer. The destructor undoes each registration, as the handlers and the
 * adapter hold plain pointers.
 */
#include "app/PrintCommands.h"

#include "app/MainFrame.h"

#include "document/TheDocument.h"
#include "print/PrintDriver.h"
#include "print/PrintWindow.h"
#include "print/PumpMessages.h"
#include "print/ui/PrintSetupDlg.h"
#include "print/ui/PrintingDlg.h"

#include <QMainWindow>
#include <QTimer>

namespace {

// The main window as the print driver sees it.
class MainWindowForPrint : public PrintWindow {
public:
    MainWindowForPrint(QMainWindow* window, PrintCommands* commands) : m_window(window), m_commands(commands) {}

    bool IsBackgroundPrinting() override { return m_commands->IsBackgroundPrinting(); }
    bool EnableBackgroundPrinting(bool on) override { return m_commands->EnableBackgroundPrinting(on); }
    bool EnableMainWindow(bool on) override {
        // Read before the change, so that the caller can put the earlier state back.
        const bool was = m_window->isEnabled();
        m_window->setEnabled(on);
        return was;
    }
    std::unique_ptr<PrintProgress> CreateProgress() override { return std::make_unique<CPrintingDlg>(m_window); }
    void EnableQueueView(bool on) override {
        // Only a WorkstationFrame has this gate; with another main window the call does nothing.
        if (auto* frame = dynamic_cast<WorkstationFrame*>(m_window))
            frame->EnableQueueView(on);
    }
    void RestoreQueueView() override { EnableQueueView(true); }

private:
    QMainWindow* m_window;
    PrintCommands* m_commands;
};

} // namespace

PrintCommands::PrintCommands(CTheDocument& document, QMainWindow* window, std::function<void()> idlePass)
    : QObject(window), m_document(document), m_timer(new QTimer(this)) {
    // A single shot makes the interval count from the end of a run: started at 0 s, a run that
    // begins at 60 s and lasts 90 s is followed by the next at 210 s.
    m_timer->setSingleShot(true);
    m_timer->setInterval(kBackgroundPrintingIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &PrintCommands::OnTick);
    SetPrintWindow(std::make_shared<MainWindowForPrint>(window, this));
    SetIdlePass(std::move(idlePass));

    // Print stays disabled for as long as background printing is on, also while it waits between
    // runs; print setup is blocked only during a run.
    m_document.Commands().Add(
            ID_PRINT, [this] { OnPrintCommand(m_document); },
            [this](CommandTable::State& state) { state.enabled = CanPrint() && !IsBackgroundPrinting(); });
    m_document.Commands().Add(
            ID_BACKGROUND_PRINTING, [this] { OnBackgroundPrintingCommand(m_document); },
            [this](CommandTable::State& state) {
                state.enabled = CanPrint();
                state.checked = IsBackgroundPrinting();
            });
    m_document.Commands().Add(
            ID_FILE_PRINT_SETUP, [window] { RunPrintSetupDialog(window); },
            [this](CommandTable::State& state) { state.enabled = !m_ticking; });
}

PrintCommands::~PrintCommands() {
    m_document.Commands().Remove(ID_PRINT);
    m_document.Commands().Remove(ID_BACKGROUND_PRINTING);
    m_document.Commands().Remove(ID_FILE_PRINT_SETUP);
    SetPrintWindow(nullptr);
    SetIdlePass(nullptr);
}

bool PrintCommands::IsBackgroundPrinting() const {
    // The single-shot timer is inactive during a run, so m_ticking covers that time.
    return m_timer->isActive() || m_ticking;
}

bool PrintCommands::EnableBackgroundPrinting(bool on) {
    const bool was = IsBackgroundPrinting();
    m_enabled = on;
    // During a run the timer is left alone, and OnTick starts it afterwards if m_enabled still
    // holds. Switching off during a run does not stop that run, but no other follows.
    if (on && !m_timer->isActive() && !m_ticking)
        m_timer->start();
    else if (!on)
        m_timer->stop();
    return was;
}

// Runs never overlap: the timer is stopped while a run goes and started
// again after it.
void PrintCommands::OnTick() {
    m_ticking = true;
    OnBackgroundPrintingTick(m_document);
    m_ticking = false;
    if (m_enabled)
        m_timer->start();
}
