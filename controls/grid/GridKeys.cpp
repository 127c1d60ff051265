// The keyboard: every key reaches the owner as GRIDN_KEYDOWN; then the
// clipboard keys, the moves of the focus cell (which select its row) and
// typing, which starts editing the focus cell.
#include "controls/grid/GridCtrl.h"

#include "controls/grid/TitleTip.h"

#include <QDialog>
#include <QKeyEvent>

namespace {

// The keys a dialog keeps for its buttons.
bool IsDialogKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// The grid's own keys with Ctrl or Shift: no shortcut of the window takes them.
bool IsGridShortcut(const QKeyEvent& event) {
    // The keypad flag is dropped so that Ctrl with the keypad's plus or Insert compares equal to
    // plain Ctrl.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    switch (event.key()) {
    case Qt::Key_C:
    case Qt::Key_A:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_Plus:
        return modifiers == Qt::ControlModifier;
    case Qt::Key_Insert:
        return modifiers == Qt::ControlModifier || modifiers == Qt::ShiftModifier;
    default:
        return false;
    }
}

} // namespace

// The top-level window is tested, so a grid nested inside other widgets of a dialog counts too.
bool CGridCtrl::InDialog() const {
    return qobject_cast<const QDialog*>(window()) != nullptr;
}

bool CGridCtrl::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Tab moves between cells, not along the dialog; with Ctrl, or when
        // the grid leaves Tab to the dialog, it is not taken here.
        auto* key = static_cast<QKeyEvent*>(event);
        // Handled here because QWidget's own event handling would use Tab to move the focus to
        // another widget before keyPressEvent saw it.
        if (m_handleTabKey && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            if (key->modifiers() & Qt::ControlModifier)
                key->ignore();
            else
                keyPressEvent(key);
            return true;
        }
    } else if (event->type() == QEvent::ShortcutOverride && IsGridShortcut(*static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes Qt deliver the key as an ordinary key press instead of
        // running a shortcut.
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void CGridCtrl::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    Qt::KeyboardModifiers modifiers = event->modifiers();
    // Qt reports Shift+Tab as a key of its own; as Tab with Shift, the code below needs to know
    // one key.
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    // Ignored, the key goes on to the dialog; it returns before NotifyKeyDown, so the owner gets
    // no GRIDN_KEYDOWN for it.
    if (IsDialogKey(key) && InDialog()) {
        event->ignore();
        return;
    }
    event->accept();
    HideTitleTip();
    // A Tab the grid leaves to the dialog is only a character when it comes.
    const bool tabMoves = key == Qt::Key_Tab && m_handleTabKey;
    if (key == Qt::Key_Tab && !tabMoves)
        NotifyKeyDown(key, modifiers);
    else
        OnKeyDown(key, modifiers);
    // The character the key types starts editing the focus cell.
    QVector<uint> typed = event->text().toUcs4();
    if (key == Qt::Key_Tab && !tabMoves)
        typed = {uint(GRID_KEY_TAB)};
    // Delete and keys with Ctrl may carry a control character as their text, which must not open
    // an editor. A Tab that moved the focus has done its work already.
    if (typed.isEmpty() || tabMoves || key == Qt::Key_Delete || (modifiers & Qt::ControlModifier) ||
        m_mouseMode != GRID_MOUSE_NOTHING || !m_editOnTyping)
        return;
    // OnKeyDown has run by now, so this is the focus after any move; EditCell itself turns away an
    // invalid or read-only cell.
    EditCell(m_focus.row, m_focus.column, static_cast<int>(typed.front()));
}

void CGridCtrl::NotifyKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    GRID_KEY_NOTIFY record;
    record.key = key;
    record.flags = static_cast<std::uint32_t>(modifiers);
    SendNotify(record, GRIDN_KEYDOWN, true);
}

void CGridCtrl::OnKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    NotifyKeyDown(key, modifiers);
    // The owner has been told by now even if there is no focus. A focus with a row but no column
    // is enough when single rows are selected.
    if (m_focus.row < 0 || (m_focus.column < 0 && !m_singleRowSelection))
        return;
    const bool control = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    if (control) {
        // The clipboard keys do not return here: KeyTarget leaves the cell as it is for them, and
        // the comparison with m_focus below ends the call.
        if (key == Qt::Key_C || key == Qt::Key_Insert)
            OnEditCopy();
        else if (key == Qt::Key_A)
            OnEditSelectAll();
        else if (key == Qt::Key_V)
            OnEditPaste();
        else if (key == Qt::Key_X)
            OnEditCut();
        else if (key == Qt::Key_Plus && (modifiers & Qt::KeypadModifier)) {
            AutoSizeColumns();
            viewport()->update();
        }
    } else if (shift && key == Qt::Key_Insert) {
        OnEditPaste();
    }
    if (key == Qt::Key_F2) {
        // F2 is passed as Space, so it toggles a check box or expander and drops a list, besides
        // opening an editor on other cells.
        if (m_focus.column >= 0)
            EditCell(m_focus.row, m_focus.column, GRID_KEY_SPACE);
        return;
    }

    GridCellId target = KeyTarget(m_focus, key, modifiers);
    // Closed rows and columns are passed over by the same move.
    const auto closed = [this](const GridCellId& cell) {
        return (cell.row >= 0 && cell.row < GetRowCount() && m_rowRecords[cell.row].size == 0) ||
               (cell.column >= 0 && cell.column < GetColumnCount() && m_columnRecords[cell.column].size == 0);
    };
    // If column 3 is closed, Right from 2 gives 3 and then 4. Where the same move leads no
    // further, as at the last column, the search stops on the closed cell rather than looping.
    while (closed(target)) {
        const GridCellId next = KeyTarget(target, key, modifiers);
        if (next == target)
            break;
        target = next;
    }
    if (target == m_focus)
        return;
    SetFocusCell(target.row, target.column);
    if (m_mouseMode == GRID_MOUSE_NOTHING) {
        m_savedSelectedCells.clear();
        m_savedSelectedRows.clear();
        // The anchor stays put under Shift, so the selection extends from it. Tab is excepted
        // because its Shift means going back, not extending.
        if (!shift || key == Qt::Key_Tab)
            m_anchor = target;
        // The mouse mode is lent to OnSelecting for this call and must be reset after it, or the
        // next key press would skip the selecting.
        m_mouseMode = m_listMode ? GRID_MOUSE_SELECT_ROWS : GRID_MOUSE_SELECT_CELLS;
        OnSelecting(target);
        m_mouseMode = GRID_MOUSE_NOTHING;
    }
    EnsureVisible(target.row, target.column);
}

// Finds where a key leads from a cell without setting the focus, though the page keys and Ctrl
// with Home or End scroll the grid on the way. At an edge it returns the cell it was given, which
// OnKeyDown relies on to stop.
GridCellId CGridCtrl::KeyTarget(const GridCellId& from, int key, Qt::KeyboardModifiers modifiers) {
    const bool control = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const int firstColumn = m_fixedColumns;
    const int lastColumn = GetColumnCount() - 1;
    const int firstRow = m_fixedRows;
    const int lastRow = GetRowCount() - 1;
    GridCellId target = from;
    switch (key) {
    case Qt::Key_Tab:
        // Tab wraps between rows: with columns 1 to 4 past the fixed one, Tab from row 2, column 4
        // goes to row 3, column 1, and Shift+Tab leads back. On the very last or first cell it
        // stays.
        if (shift) {
            if (from.column < 0)
                target.column = lastColumn;
            else if (from.column > firstColumn)
                target.column = from.column - 1;
            else if (from.row > firstRow)
                target = GridCellId{from.row - 1, lastColumn};
        } else {
            if (from.column < 0)
                target.column = firstColumn;
            else if (from.column < lastColumn)
                target.column = from.column + 1;
            else if (from.row < lastRow)
                target = GridCellId{from.row + 1, firstColumn};
        }
        break;
    case GRID_KEY_LINEFEED:
        if (from.row < lastRow)
            target = GridCellId{from.row + 1, firstColumn};
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const bool up = key == Qt::Key_PageUp;
        const int topBefore = GetTopLeftNonFixedCell().row;
        OnVScroll(up ? SB_PAGEUP : SB_PAGEDOWN);
        // The focus moves by as many rows as the top row did: top 5 to 15 takes the focus from 7
        // to 17. If nothing scrolled, it goes to the first or last row. The upper limit is kept at
        // firstRow or above, as std::clamp needs when there are only fixed rows.
        const int moved = GetTopLeftNonFixedCell().row - topBefore;
        if (moved == 0)
            target.row = up ? firstRow : lastRow;
        else
            target.row = std::clamp(from.row + moved, firstRow, std::max(firstRow, lastRow));
        break;
    }
    case Qt::Key_End:
        if (control) {
            OnVScroll(SB_BOTTOM);
            target.row = lastRow;
            // Closed rows at the end are passed upwards here, because repeating End in OnKeyDown
            // would give the same row again.
            while (target.row > firstRow && m_rowRecords[target.row].size == 0)
                --target.row;
        } else {
            target.column = lastColumn;
        }
        break;
    case Qt::Key_Home:
        if (control) {
            OnVScroll(SB_TOP);
            target.row = firstRow;
        } else {
            target.column = firstColumn;
        }
        break;
    case Qt::Key_Left:
        // With no focus column, Left enters the row at its last column and Right at its first.
        // Otherwise both stop at the edge instead of going on to another row as Tab does.
        target.column = from.column < 0 ? lastColumn : std::max(firstColumn, from.column - 1);
        break;
    case Qt::Key_Right:
        target.column = from.column < 0 ? firstColumn : std::min(lastColumn, from.column + 1);
        break;
    case Qt::Key_Up:
        target.row = std::max(firstRow, from.row - 1);
        break;
    case Qt::Key_Down:
        target.row = std::min(lastRow, from.row + 1);
        break;
    default:
        break;
    }
    return target;
}
