#include "controls/grid/InPlaceList.h"

#include "base/archive/VariantChange.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QStyle>

#include <algorithm>

CInPlaceList::CInPlaceList(QAbstractScrollArea* grid, int row, int column, bool valueMode)
    : CPickList(grid->viewport(), PLS_HOTTRACK, Qt::Popup), m_grid(grid), m_row(row), m_column(column),
      m_valueMode(valueMode) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFont(grid->font());
}

CInPlaceList::CInPlaceList(QAbstractScrollArea* grid, const QRect& cell, int row, int column,
                           const GridChoices& choices, const Variant& value)
    : CInPlaceList(grid, row, column, true) {
    m_startValue = value;
    for (const GRID_CHOICE& choice : choices) {
        const int index = AddItem(choice.text);
        SetItemValue(index, choice.value);
        if (m_opening < 0 && IsSameVariantValue(choice.value, value))
            m_opening = index;
    }
    Place(cell);
}

CInPlaceList::CInPlaceList(QAbstractScrollArea* grid, const QRect& cell, int row, int column, const QStringList& texts,
                           const QString& text)
    : CInPlaceList(grid, row, column, false) {
    m_startText = text;
    for (const QString& choice : texts) {
        const int index = AddItem(choice);
        SetItemValue(index, Variant::FromBstr(choice));
        if (m_opening < 0 && choice == text)
            m_opening = index;
    }
    Place(cell);
}

void CInPlaceList::Place(const QRect& cell) {
    // As wide as the widest text with a blank either side and a scroll bar,
    // at least as wide as the cell, four cells high, under the cell.
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int i = 0; i < GetCount(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(GetItemText(i)));
    const int listWidth =
            widest + 2 * metrics.horizontalAdvance(QLatin1Char(' ')) + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QPoint topLeft = m_grid->viewport()->mapToGlobal(QPoint(cell.left(), cell.top() + cell.height()));
    setGeometry(QRect(topLeft, QSize(std::max(cell.width(), listWidth), 4 * cell.height())));
    SetCurSel(m_opening);
}

void CInPlaceList::Start() {
    show();
    setFocus(Qt::PopupFocusReason);
}

void CInPlaceList::OnItemClick(int) {
    EndWith(GRID_KEY_ENTER);
}

void CInPlaceList::EndWith(int key) {
    m_endKey = key;
    // The focus goes to the grid (the list's loss of it ends editing); then
    // the popup closes, leaving the focus where the grid put it.
    const QPointer<CInPlaceList> self(this);
    if (m_grid)
        m_grid->setFocus(Qt::OtherFocusReason);
    if (self)
        Finish();
    if (self)
        close();
}

void CInPlaceList::Finish() {
    if (m_finished)
        return;
    m_finished = true;
    const Variant value = m_escaped ? m_startValue : GetItemValue(GetCurSel());
    const std::uint32_t mask = (m_valueMode ? GRID_MASK_VALUE : GRID_MASK_TEXT) | GRID_MASK_TAG;
    GRID_EDIT_NOTIFY record = EndEditRecord(this, m_row, m_column, mask, m_endKey);
    if (m_valueMode) {
        record.item.value = value;
    } else if (m_escaped) {
        record.item.text = m_startText;
        record.item.textUnset = false;
    } else {
        Variant text;
        record.item.textUnset = !VariantChangeType(value, VT_BSTR, text);
        record.item.text = text.bstrVal;
    }
    deleteLater();
    emit endEdit(record);
}

bool CInPlaceList::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return CPickList::event(event);
}

void CInPlaceList::keyPressEvent(QKeyEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    event->accept();
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        EndWith(event->key());
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (control)
            EndWith(event->key());
        else
            CPickList::keyPressEvent(event);
        return;
    case Qt::Key_Escape:
        SetCurSel(m_opening);
        m_escaped = true;
        EndWith(GRID_KEY_ESCAPE);
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        EndWith(GRID_KEY_TAB);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        EndWith(control ? GRID_KEY_LINEFEED : GRID_KEY_ENTER);
        return;
    default:
        CPickList::keyPressEvent(event);
        return;
    }
}

// The list's own focus notifications are not sent.
void CInPlaceList::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    update();
}

void CInPlaceList::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    Finish();
}

void CInPlaceList::hideEvent(QHideEvent* event) {
    CPickList::hideEvent(event);
    Finish();
}
