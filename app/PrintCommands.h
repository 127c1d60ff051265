#pragma once
// The print commands of the main window: "&Print" (Ctrl+P) and "&Background
// printing" (Shift+Ctrl+P), both disabled while no production engine is
// registered, "Print set&up ..." (not while a background run goes), and the background-printing timer, which runs a print without
// the dialog 60 seconds after the end of the last. The window's side of the
// print driver (enabling the window, the queue view, the timer) is
// registered with print output while the window lives.
#include <QObject>

#include <functional>

class CTheDocument;
class QMainWindow;
class QTimer;

constexpr int ID_PRINT = 32822;
constexpr int ID_BACKGROUND_PRINTING = 32847;
constexpr int ID_FILE_PRINT_SETUP = 0xE106;
constexpr int kBackgroundPrintingIntervalMs = 60000;

class PrintCommands : public QObject {
public:
    // Adds the commands to the document's table and registers the window
    // and its idle pass (run between pages).
    PrintCommands(CTheDocument& document, QMainWindow* window, std::function<void()> idlePass);
    // Takes the commands out again and unregisters the window.
    ~PrintCommands() override;

    bool IsBackgroundPrinting() const;
    // Starts or stops the timer; whether it ran.
    bool EnableBackgroundPrinting(bool on);

private:
    void OnTick();

    CTheDocument& m_document;
    QTimer* m_timer;
    bool m_enabled = false; // background printing is on
    bool m_ticking = false; // a background run is going
};
