#pragma once
// Disables a window for the length of a wait (an external editor, a print
// run, an identification dialog) and enables it again when the scope ends,
// also when an exception leaves it, unless it was disabled before.
#include <QPointer>
#include <QWidget>

class WindowDisabler {
public:
    // Null: nothing is done.
    explicit WindowDisabler(QWidget* window);
    ~WindowDisabler() { Restore(); }
    WindowDisabler(const WindowDisabler&) = delete;
    WindowDisabler& operator=(const WindowDisabler&) = delete;

    // Enables the window now, unless it was disabled before; once.
    void Restore();

private:
    QPointer<QWidget> m_window;
    bool m_wasDisabled = false;
    bool m_restored = false;
};
