#include "base/ui/WindowDisabler.h"

WindowDisabler::WindowDisabler(QWidget* window) : m_window(window) {
    if (!window)
        return;
    m_wasDisabled = !window->isEnabled();
    window->setEnabled(false);
}

void WindowDisabler::Restore() {
    if (m_restored)
        return;
    m_restored = true;
    if (m_window && !m_wasDisabled)
        m_window->setEnabled(true);
}
