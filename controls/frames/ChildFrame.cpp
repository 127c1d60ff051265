#include "controls/frames/ChildFrame.h"

CChildFrame::CChildFrame(QWidget* parent) : QMainWindow(parent) {
    // Filled: where a screen's contents leave a gap, nothing of the screen
    // shown before it stays visible.
    setAutoFillBackground(true);
}

bool CChildFrame::Create(QWidget* parentFrame, const QRect& rect, int id) {
    setParent(parentFrame, Qt::Widget);
    setGeometry(rect);
    m_id = id;
    hide(); // explicitly, so that showing the parent leaves it hidden
    return true;
}

void CChildFrame::Show() {
    if (m_shown)
        return;
    m_shown = true;
    show();
    OnScreenShown();
}

void CChildFrame::Hide() {
    if (!m_shown)
        return;
    m_shown = false;
    hide();
    OnScreenHidden();
}
