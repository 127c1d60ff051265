// The pick list's mouse, keys and focus: a click selects a row, a double
// click reports the selection's row, hot tracking selects the row under the
// mouse, the size grip resizes, the keys page and step the selection.
#include "controls/lists/PickList.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

int CPickList::RowAt(const QPoint& point) const {
    const int y = point.y() - contentsRect().top();
    return y < 0 ? -1 : m_top + y / GetItemHeight();
}

void CPickList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if ((m_style & PLS_SIZEGRIP) && GripRect().contains(event->pos())) {
        m_tracking = true;
        m_trackStart = event->pos();
        m_trackGeometry = geometry();
        return;
    }
    const int row = RowAt(event->pos());
    if (!IsSelectable(row))
        return;
    SetCurSel(row);
    OnItemClick(row);
    SendNotify(NM_CLICK);
}

void CPickList::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    int row = RowAt(event->pos());
    if (row >= GetCount())
        row = -1;
    if (row == m_selection) {
        OnItemDblClick(row);
        SendNotify(NM_DBLCLK);
    }
}

void CPickList::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->pos();
    if (m_tracking) {
        resize(std::max(m_grip.width(), m_trackGeometry.width() + point.x() - m_trackStart.x()),
               std::max(m_grip.height(), m_trackGeometry.height() + point.y() - m_trackStart.y()));
        setCursor(Qt::SizeFDiagCursor);
        return;
    }
    if ((m_style & PLS_SIZEGRIP) && GripRect().contains(point)) {
        setCursor(Qt::SizeFDiagCursor);
        return;
    }
    setCursor(Qt::ArrowCursor);
    if ((m_style & PLS_HOTTRACK) && IsSelectable(RowAt(point)))
        SetCurSel(RowAt(point));
}

void CPickList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_tracking = false;
}

void CPickList::wheelEvent(QWheelEvent* event) {
    event->accept(); // the wheel scrolls nothing
}

// ---- keys and focus ----

void CPickList::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageUp:
        ScrollPageUp();
        break;
    case Qt::Key_PageDown:
        ScrollPageDown();
        break;
    case Qt::Key_Up:
        SelectPrevious();
        break;
    case Qt::Key_Down:
        SelectNext();
        break;
    case Qt::Key_Escape:
        if (!m_tracking) {
            event->ignore();
            return;
        }
        setGeometry(m_trackGeometry);
        m_tracking = false;
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
}

void CPickList::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    SendNotify(NM_SETFOCUS);
    update();
}

void CPickList::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    SendNotify(NM_KILLFOCUS);
    update();
}
