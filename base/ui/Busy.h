#pragma once
// The busy state of the user-interface thread. A long operation creates a
// CBusyApp for its duration: the main window is disabled, its menus grayed and
// a window-modal progress dialog shows the operation's text. Busy states nest:
// an inner operation adds its line below the outer one, and when it ends the
// dialog shows again what the outer operation showed.
#include "base/Progress.h"

#include <QString>

#include <functional>

class QProgressDialog;
class QWidget;

class CBusyApp : public CProgress {
public:
    // The dialog appears once delaySeconds have passed and the event loop has
    // run; an empty text adds an empty line.
    explicit CBusyApp(const QString& text, int delaySeconds = 0);
    ~CBusyApp() override;
    CBusyApp(const CBusyApp&) = delete;
    CBusyApp& operator=(const CBusyApp&) = delete;

    // Replaces the text of the innermost level, whichever instance is called.
    void SetText(const QString& text) override;
    // A determinate bar: range 0..100, value percent.
    void SetPercent(int percent) override;
    // Whether the dialog's Cancel was pressed (or the dialog closed).
    bool IsCancelled() override;

    // Set by the application shell: the window disabled while busy, and the
    // hook that grays (true) or enables (false) its menus and screen frames.
    static void SetMainWindow(QWidget* window);
    static void SetGrayMenus(std::function<void(bool gray)> grayMenus);

    // The live dialog, none when idle (for the shell and tests).
    static QProgressDialog* Dialog();
    // The number of live instances.
    static int Level();
};

// Makes CBusyApp the busy state that model code begins (BeginBusy); the
// program calls it once at start-up.
void InstallBusyState();
