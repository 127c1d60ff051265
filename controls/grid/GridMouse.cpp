// The mouse: a click moves the focus and selects (Ctrl adds or removes a
// row, Shift extends from the anchor), a second click on the focus cell or a
// double click edits it, dragging a heading's divider resizes a column (a
// divider in the fixed columns a row), a click on the selection may start
// dragging it, the auto-scroll timer moves on while the button is held
// outside the rows, and the title tip shows texts that do not fit their
// cells.
#include "controls/grid/GridCtrl.h"

#include "controls/grid/TitleTip.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTimerEvent>

namespace {

// How close to a column's edge the pointer is over its divider.
constexpr int kResizeTolerance = 3;
constexpr int kAutoScrollMilliseconds = 25;
constexpr int kSizingLineWidth = 2;

} // namespace

void CGridCtrl::OnFixedColumnClick(const GridCellId& cell) {
    m_mouseMode = GRID_MOUSE_SELECT_ROWS;
    OnSelecting(cell);
    m_mouseMode = GRID_MOUSE_NOTHING;
}

int CGridCtrl::ColumnDividerAt(const QPoint& point) const {
    if (!m_allowColumnResize || point.y() >= GetFixedRowHeight())
        return -1;
    const GridCellId cell = GetCellFromPt(point);
    QPoint origin;
    if (cell.row < 0 || cell.column < 0 || !GetCellOrigin(cell.row, cell.column, origin))
        return -1;
    const int width = m_columnRecords[cell.column].size;
    // Near a column's left edge the divider is its left neighbour's.
    if (point.x() < origin.x() + kResizeTolerance && width != 0)
        return cell.column - 1;
    return point.x() >= origin.x() + width - kResizeTolerance ? cell.column : -1;
}

int CGridCtrl::RowDividerAt(const QPoint& point) const {
    if (!m_allowRowResize || point.x() >= GetFixedColumnWidth())
        return -1;
    const GridCellId cell = GetCellFromPt(point);
    QPoint origin;
    if (cell.row < 0 || cell.column < 0 || !GetCellOrigin(cell.row, cell.column, origin))
        return -1;
    const int height = m_rowRecords[cell.row].size;
    // Near a row's top edge the divider is the row above's; the top edge of
    // the first row below the headings is theirs and is not one.
    if (point.y() < origin.y() + kResizeTolerance && height != 0) {
        const bool belowHeadings = cell.row >= m_fixedRows && cell.row == GetTopLeftNonFixedCell().row;
        if (cell.row > 0 && !belowHeadings)
            return cell.row - 1;
    }
    return point.y() >= origin.y() + height - kResizeTolerance ? cell.row : -1;
}

bool CGridCtrl::TrackDivider(const QPoint& point) {
    if (ColumnDividerAt(point) >= 0) {
        viewport()->setCursor(Qt::SplitHCursor);
        m_mouseMode = GRID_MOUSE_OVER_COLUMN_DIVIDER;
        return true;
    }
    if (RowDividerAt(point) >= 0) {
        viewport()->setCursor(Qt::SplitVCursor);
        m_mouseMode = GRID_MOUSE_OVER_ROW_DIVIDER;
        return true;
    }
    viewport()->unsetCursor();
    m_mouseMode = GRID_MOUSE_NOTHING;
    return false;
}

void CGridCtrl::ShowSizingLine(const QRect& line) {
    if (!m_sizingLine) {
        m_sizingLine = new QWidget(viewport());
        m_sizingLine->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_sizingLine->setAutoFillBackground(true);
        QPalette colours = m_sizingLine->palette();
        colours.setColor(QPalette::Window, palette().color(QPalette::WindowText));
        m_sizingLine->setPalette(colours);
    }
    m_sizingLine->setGeometry(line);
    m_sizingLine->show();
}

void CGridCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    HideTitleTip();
    const QPoint point = event->pos();
    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const GridCellId cell = GetCellFromPt(point);
    m_buttonDownCell = cell;
    m_buttonDownPoint = point;
    m_lastMovePoint = point;
    SendGridNotify(NM_CLICK, cell.row, cell.column);

    const bool valid = IsValid(cell);
    const bool editorHadFocus = EditorHasFocus();
    const bool hadFocus = hasFocus() && !m_focusFromClick;
    m_focusFromClick = false;
    const QScopedValueRollback<bool> inPress(m_inMousePress, true);
    if (valid) {
        if (!shift)
            m_anchor = cell;
        if (editorHadFocus)
            EndEditing();
        setFocus(Qt::MouseFocusReason);
    }
    if (valid && GetItemKind(cell.row, cell.column) == GRID_KIND_BUTTON)
        return;
    if (valid && cell == m_focus && (!control || !m_listMode)) {
        if (!editorHadFocus)
            m_mouseMode = GRID_MOUSE_EDIT_ON_RELEASE;
        return;
    }
    const bool fixedRow = cell.row >= 0 && cell.row < m_fixedRows;
    const bool overDivider =
            m_mouseMode == GRID_MOUSE_OVER_COLUMN_DIVIDER || m_mouseMode == GRID_MOUSE_OVER_ROW_DIVIDER;
    if (!overDivider) {
        // Headings do nothing more unless they sort.
        if (fixedRow && !m_sortOnHeaderClick)
            return;
        if (control && m_listMode && !m_singleRowSelection && IsRowSelected(cell.row)) {
            DeselectRow(cell.row);
            m_mouseMode = GRID_MOUSE_NOTHING;
            return;
        }
        const bool fixedColumn = cell.column >= 0 && cell.column < m_fixedColumns;
        if (fixedRow)
            SetFocusCell(-1, -1);
        else
            SetFocusCell(cell.row, fixedColumn ? -1 : cell.column);
        // A click on the selection of a grid that had the focus may start
        // dragging it: the selection stays until the button goes up.
        const bool selected = IsRowSelected(cell.row) || IsCellSelected(cell.row, cell.column);
        if (m_allowDragDrop && hadFocus && valid && !fixedRow && selected &&
            !(GetItemState(cell.row, cell.column) & GRID_STATE_EDITONCLICK)) {
            m_mouseMode = GRID_MOUSE_LEFT_WINDOW;
            return;
        }
    }

    if (StartSizingAtDivider(point))
        return;
    SelectOnPress(cell, event->modifiers());

    const bool nonFixed = valid && cell.row >= m_fixedRows && cell.column >= m_fixedColumns;
    if (nonFixed && (m_editOnClick || (GetItemState(cell.row, cell.column) & GRID_STATE_EDITONCLICK)))
        EditCell(cell.row, cell.column, GRID_KEY_MOUSE);
    else
        m_autoScroll.start(kAutoScrollMilliseconds, this);
}

// A press over a column or row divider starts sizing it (over one whose
// size cannot change, nothing happens); false when the mouse is over none.
bool CGridCtrl::StartSizingAtDivider(const QPoint& point) {
    if (m_mouseMode == GRID_MOUSE_OVER_COLUMN_DIVIDER) {
        m_sizingColumn = ColumnDividerAt(point);
        if (m_sizingColumn < 0) {
            m_mouseMode = GRID_MOUSE_NOTHING;
            return true;
        }
        m_mouseMode = GRID_MOUSE_SIZING_COLUMN;
        ShowSizingLine(QRect(point.x(), 0, kSizingLineWidth, viewport()->height()));
        return true;
    }
    if (m_mouseMode == GRID_MOUSE_OVER_ROW_DIVIDER) {
        m_sizingRow = RowDividerAt(point);
        if (m_sizingRow < 0) {
            m_mouseMode = GRID_MOUSE_NOTHING;
            return true;
        }
        m_mouseMode = GRID_MOUSE_SIZING_ROW;
        ShowSizingLine(QRect(0, point.y(), viewport()->width(), kSizingLineWidth));
        return true;
    }
    return false;
}

// A press off the focus cell: a heading, a fixed column or a cell selects as
// it and the modifiers say (with Ctrl, the selection before the press is
// kept for the selecting to add to).
void CGridCtrl::SelectOnPress(const GridCellId& cell, Qt::KeyboardModifiers modifiers) {
    const bool control = modifiers & Qt::ControlModifier;
    const bool fixedRow = cell.row >= 0 && cell.row < m_fixedRows;
    if (control) {
        m_savedSelectedCells = m_selectedCells;
        m_savedSelectedRows = m_selectedRows;
    }
    if (fixedRow) {
        m_clickModifiers = modifiers;
        OnFixedRowClick(cell);
    } else if (cell.row >= m_fixedRows && cell.column >= 0 && cell.column < m_fixedColumns) {
        OnFixedColumnClick(cell);
    } else {
        m_mouseMode = m_listMode ? GRID_MOUSE_SELECT_ROWS : GRID_MOUSE_SELECT_CELLS;
        OnSelecting(cell);
        m_mouseMode = GRID_MOUSE_NOTHING;
    }
    m_savedSelectedCells.clear();
    m_savedSelectedRows.clear();
}

void CGridCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->pos();
    m_lastMovePoint = point;
    const bool buttonDown = event->buttons() & Qt::LeftButton;
    if (m_mouseMode == GRID_MOUSE_SIZING_COLUMN) {
        QPoint origin;
        const int left = GetCellOrigin(0, m_sizingColumn, origin) ? origin.x() : 0;
        m_sizingLine->move(std::max(left, point.x()), 0);
        return;
    }
    if (m_mouseMode == GRID_MOUSE_SIZING_ROW) {
        QPoint origin;
        const int top = GetCellOrigin(m_sizingRow, 0, origin) ? origin.y() : 0;
        m_sizingLine->move(0, std::max(top, point.y()));
        return;
    }
    // Moving off the focus cell clicked again may start a drag instead.
    if (buttonDown && m_allowDragDrop && m_mouseMode == GRID_MOUSE_EDIT_ON_RELEASE && GetCellFromPt(point) != m_focus)
        m_mouseMode = GRID_MOUSE_LEFT_WINDOW;
    if (buttonDown && (m_mouseMode == GRID_MOUSE_LEFT_WINDOW || !viewport()->rect().contains(point))) {
        m_mouseMode = GRID_MOUSE_LEFT_WINDOW;
        if (m_allowDragDrop)
            BeginDrag();
        return;
    }
    if (!buttonDown || m_mouseMode == GRID_MOUSE_NOTHING) {
        TrackDivider(point);
        OfferTitleTip(point);
    }
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->pos();
    m_autoScroll.stop();
    switch (m_mouseMode) {
    case GRID_MOUSE_EDIT_ON_RELEASE:
        if (IsValid(m_focus) && IsCellEditable(m_focus.row, m_focus.column)) {
            EditCell(m_focus.row, m_focus.column, GRID_KEY_MOUSE);
        } else {
            m_mouseMode = GRID_MOUSE_SELECT_ROWS;
            OnSelecting(m_focus);
        }
        break;
    case GRID_MOUSE_LEFT_WINDOW:
        m_buttonDownCell = GetCellFromPt(point);
        if (IsValid(m_buttonDownCell)) {
            m_mouseMode = GRID_MOUSE_SELECT_ROWS;
            OnSelecting(m_buttonDownCell);
        }
        break;
    case GRID_MOUSE_SIZING_COLUMN: {
        m_sizingLine->hide();
        QPoint origin;
        if (point != m_buttonDownPoint && GetCellOrigin(0, m_sizingColumn, origin)) {
            SetColumnWidth(m_sizingColumn, std::max(0, point.x() - origin.x()));
            ApplyColumnFit();
            ResetScrollBars();
            viewport()->update();
        }
        break;
    }
    case GRID_MOUSE_SIZING_ROW: {
        m_sizingLine->hide();
        QPoint origin;
        if (point != m_buttonDownPoint && GetCellOrigin(m_sizingRow, 0, origin)) {
            SetRowHeight(m_sizingRow, std::max(0, point.y() - origin.y()));
            ResetScrollBars();
            viewport()->update();
        }
        break;
    }
    default:
        break;
    }
    // Still over a divider, a double click may follow there.
    TrackDivider(point);
    if (IsValid(m_buttonDownCell))
        QMetaObject::invokeMethod(this, &CGridCtrl::clicked, Qt::QueuedConnection);
}

void CGridCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    HideTitleTip();
    const QPoint point = event->pos();
    const GridCellId cell = GetCellFromPt(point);
    SendGridNotify(NM_DBLCLK, cell.row, cell.column);
    if (m_mouseMode == GRID_MOUSE_OVER_COLUMN_DIVIDER) {
        const int column = ColumnDividerAt(point);
        if (column >= 0) {
            AutoSizeColumn(column, 0);
            viewport()->update();
        }
    } else if (m_mouseMode == GRID_MOUSE_OVER_ROW_DIVIDER) {
        const int row = RowDividerAt(point);
        if (row >= 0) {
            AutoSizeRow(row, 0);
            ResetScrollBars();
            viewport()->update();
        }
    } else if (m_mouseMode == GRID_MOUSE_NOTHING && IsValid(m_buttonDownCell) && m_buttonDownCell.row >= m_fixedRows &&
               m_buttonDownCell.column >= m_fixedColumns) {
        EditCell(m_focus.row, m_focus.column, GRID_KEY_MOUSE);
    }
}

void CGridCtrl::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_autoScroll.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    // The button went up elsewhere (another window took the mouse): stop.
    if (!(QApplication::mouseButtons() & Qt::LeftButton)) {
        m_autoScroll.stop();
        return;
    }
    // Held outside the rows, the button moves the focus as the keys do.
    const QPoint point = m_lastMovePoint;
    const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
    if (point.y() > viewport()->height())
        OnKeyDown(Qt::Key_Down, modifiers);
    else if (point.y() < GetFixedRowHeight())
        OnKeyDown(Qt::Key_Up, modifiers);
    if (!m_listMode) {
        if (point.x() > viewport()->width())
            OnKeyDown(Qt::Key_Right, modifiers);
        else if (point.x() < GetFixedColumnWidth())
            OnKeyDown(Qt::Key_Left, modifiers);
    }
}

void CGridCtrl::OfferTitleTip(const QPoint& point) {
    if (!m_titleTips)
        return;
    const GridCellId cell = GetCellFromPt(point);
    QRect cellRect;
    QRect textRect;
    if (!IsValid(cell) || !window()->isActiveWindow() || !GetCellRect(cell.row, cell.column, cellRect) ||
        !GetTextRect(cell.row, cell.column, textRect)) {
        HideTitleTip();
        return;
    }
    if (!m_titleTip)
        m_titleTip = new CTitleTip(viewport());
    const CGridCell* data = GetCell(cell.row, cell.column);
    m_titleTip->Show(textRect.adjusted(m_margin, 0, -m_margin, 0), data->text, CellFont(*data), cellRect);
}

void CGridCtrl::HideTitleTip() {
    if (m_titleTip)
        m_titleTip->hide();
}
