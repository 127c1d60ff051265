// The grid's options that no screen switches on: sorting by a click on a
// heading, the trailing new row, dropping text on cells and offering the
// selection for dragging.
#include "controls/grid/GridConversions.h"
#include "controls/grid/GridCtrl.h"

#include <QApplication>
#include <QBitmap>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cwchar>

// ---- options ----

void CGridCtrl::SetSortOnHeaderClick(bool on) {
    m_sortOnHeaderClick = on;
    if (m_redraw)
        viewport()->update();
}

void CGridCtrl::SetNewRow(bool on) {
    if (on == m_newRow)
        return;
    const int realRows = GetRowCount(false);
    if (on) {
        m_newRow = true;
        SetTotalRowCount(realRows + 1);
    } else {
        SetTotalRowCount(realRows);
        m_newRow = false;
    }
}

void CGridCtrl::SetAllowDragDrop(bool on) {
    m_allowDragDrop = on;
    viewport()->setAcceptDrops(on);
}

void CGridCtrl::SetColumnFlags(int column, std::uint32_t flags) {
    if (column >= 0 && column < GetColumnCount())
        m_columnRecords[column].flags = flags;
}

// ---- sorting ----

void CGridCtrl::SetSortKeys(const GridSortKeys& keys) {
    m_sortKeys = keys;
    if (m_redraw)
        viewport()->update();
}

QString CGridCtrl::NumericPrefixKey(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("_");
    static const QRegularExpression leadingDigits(QStringLiteral("^(\\d+)"));
    const QRegularExpressionMatch match = leadingDigits.match(text);
    if (!match.hasMatch())
        return QStringLiteral("?");
    bool fits = false;
    const int value = match.captured(1).toInt(&fits);
    return QStringLiteral("%1").arg(fits ? value : 0, 10);
}

int CGridCtrl::CompareSortTexts(const QString& text1, const QString& text2, bool numericPrefix) {
    // The prefixes compare by character codes: a collation that passes over
    // blanks would put 10 before 9.
    if (numericPrefix) {
        const int order = NumericPrefixKey(text1).compare(NumericPrefixKey(text2));
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    const std::wstring a = text1.toStdWString();
    const std::wstring b = text2.toStdWString();
    const int order = std::wcscoll(a.c_str(), b.c_str());
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int CGridCtrl::CompareCells(int row1, int row2, int column) const {
    const GRID_ITEM& columnItem = m_columnRecords[column].defaultItem;
    const int kind = (columnItem.mask & GRID_MASK_KIND) ? columnItem.kind : GRID_KIND_TEXT;
    const bool numericPrefix = GetColumnFlags(column) & GRID_COLUMN_NUMERICPREFIX;
    switch (kind) {
    case GRID_KIND_TEXT:
    case GRID_KIND_MULTILINE:
        return CompareSortTexts(GetItemSortText(row1, column), GetItemSortText(row2, column), numericPrefix);
    case GRID_KIND_LIST: {
        const GridChoices& choices = m_columnRecords[column].choices;
        return CompareSortTexts(TextFromValue(kind, GetItemVariant(row1, column), 0, choices),
                                TextFromValue(kind, GetItemVariant(row2, column), 0, choices), numericPrefix);
    }
    case GRID_KIND_OWNERDRAW:
    case GRID_KIND_EXPANDER:
    case GRID_KIND_BUTTON:
    case GRID_KIND_CHECK: // its text reads as no value
        return 0;
    default:
        break;
    }
    const Variant first = ValueFromText(kind, GetItemText(row1, column));
    const Variant second = ValueFromText(kind, GetItemText(row2, column));
    const bool firstEmpty = first.vt == VT_EMPTY || first.vt == VT_NULL;
    const bool secondEmpty = second.vt == VT_EMPTY || second.vt == VT_NULL;
    if (firstEmpty || secondEmpty)
        return firstEmpty == secondEmpty ? 0 : firstEmpty ? -1 : 1;
    const auto order = [](auto a, auto b) { return a < b ? -1 : a > b ? 1 : 0; };
    switch (kind) {
    case GRID_KIND_INTEGER:
        return order(first.lVal, second.lVal);
    case GRID_KIND_CURRENCY:
        return order(first.cyVal.int64, second.cyVal.int64);
    case GRID_KIND_DATE:
        return order(first.date, second.date);
    default:
        return order(first.dblVal, second.dblVal);
    }
}

void CGridCtrl::SortRows(const GridSortKeys& keys, int firstRow, int endRow) {
    if (endRow < 0)
        endRow = GetRowCount(false);
    SendGridNotify(GRIDN_SORTBEGIN, -1, -1);
    // Ties: the non-fixed columns left to right, then the fixed ones.
    std::vector<int> tieColumns;
    for (int column = m_fixedColumns; column < GetColumnCount(); ++column)
        tieColumns.push_back(column);
    for (int column = 0; column < m_fixedColumns && column < GetColumnCount(); ++column)
        tieColumns.push_back(column);
    // Rows carry their original place so that full ties keep their order.
    std::vector<int> place(GetRowCount());
    for (int row = 0; row < GetRowCount(); ++row)
        place[row] = row;
    const auto compare = [&](int row1, int row2) {
        for (const GridSortKey& key : keys) {
            if (key.column < 0 || key.column >= GetColumnCount())
                continue;
            const int order = CompareCells(row1, row2, key.column);
            if (order != 0)
                return key.ascending ? order : -order;
        }
        for (const int column : tieColumns) {
            if (GetColumnFlags(column) & GRID_COLUMN_NOTIEBREAK)
                continue;
            const int order = CompareCells(row1, row2, column);
            if (order != 0)
                return order;
        }
        return place[row1] < place[row2] ? -1 : place[row1] > place[row2] ? 1 : 0;
    };
    const int count = endRow - firstRow;
    for (int gap = count / 2; gap > 0; gap /= 2)
        for (int i = firstRow; i + gap < endRow; ++i)
            for (int j = i; j >= firstRow; j -= gap) {
                if (compare(j, j + gap) <= 0)
                    break;
                std::swap(place[j], place[j + gap]);
                SwapRows(j, j + gap);
            }
    SendGridNotify(GRIDN_SORTEND, -1, -1);
}

void CGridCtrl::Resort() {
    SortRows(m_sortKeys, m_fixedRows);
    if (m_redraw)
        viewport()->update();
}

QString CGridCtrl::SortMarker(int column) const {
    if (!m_sortOnHeaderClick)
        return QString();
    for (std::size_t i = 0; i < m_sortKeys.size(); ++i) {
        if (m_sortKeys[i].column == column)
            return QStringLiteral(" %1%2")
                    .arg(m_sortKeys[i].ascending ? QLatin1Char('>') : QLatin1Char('<'))
                    .arg(i + 1);
    }
    return QString();
}

QString CGridCtrl::FixedCellText(int row, int column, const QString& text) const {
    return row < m_fixedRows ? text + SortMarker(column) : text;
}

void CGridCtrl::OnFixedRowClick(const GridCellId& cell) {
    if (!m_listMode) {
        // Outside list mode a heading selects its column, the corner everything.
        m_mouseMode = cell.column < m_fixedColumns ? GRID_MOUSE_SELECT_ALL : GRID_MOUSE_SELECT_COLUMNS;
        OnSelecting(cell);
        m_mouseMode = GRID_MOUSE_NOTHING;
        return;
    }
    if (!m_sortOnHeaderClick || cell.column < m_fixedColumns || cell.column >= GetColumnCount() ||
        (GetColumnFlags(cell.column) & GRID_COLUMN_NOSORT))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ascending = !(m_clickModifiers & Qt::ShiftModifier);
    GridSortKeys& keys = m_sortKeys;
    if (m_clickModifiers & Qt::ControlModifier) {
        if (keys.empty()) {
            keys.push_back({cell.column, ascending});
        } else if (keys.back().column == cell.column) {
            keys.back().ascending = !keys.back().ascending;
        } else {
            const auto own = std::find_if(keys.begin(), keys.end(),
                                          [&](const GridSortKey& key) { return key.column == cell.column; });
            keys.erase(own, keys.end());
            keys.push_back({cell.column, ascending});
        }
    } else if (keys.size() == 1 && keys.front().column == cell.column) {
        keys.front().ascending = !keys.front().ascending;
    } else {
        keys = {{cell.column, ascending}};
    }
    Resort();
    QApplication::restoreOverrideCursor();
}

// ---- drag and drop ----

void CGridCtrl::SetDropCell(const GridCellId& cell) {
    if (cell == m_dropCell)
        return;
    if (IsValid(m_dropCell)) {
        SetItemState(m_dropCell.row, m_dropCell.column,
                     GetItemState(m_dropCell.row, m_dropCell.column) & ~GRID_STATE_DROPHILITED);
        RedrawCell(m_dropCell.row, m_dropCell.column);
    }
    m_dropCell = cell;
    if (IsValid(m_dropCell)) {
        SetItemState(m_dropCell.row, m_dropCell.column,
                     GetItemState(m_dropCell.row, m_dropCell.column) | GRID_STATE_DROPHILITED);
        RedrawCell(m_dropCell.row, m_dropCell.column);
    }
}

Qt::DropAction CGridCtrl::OnDragEnter(const QMimeData* data, Qt::KeyboardModifiers keys, const QPoint& point) {
    return OnDragOver(data, keys, point);
}

Qt::DropAction CGridCtrl::OnDragOver(const QMimeData* data, Qt::KeyboardModifiers keys, const QPoint& point) {
    if (!m_allowDragDrop || !m_editable || !data || !data->hasText()) {
        SetDropCell(GridCellId());
        return Qt::IgnoreAction;
    }
    const GridCellId cell = GetCellFromPt(point, false);
    if (!IsValid(cell) || cell.row < m_fixedRows || cell.column < m_fixedColumns ||
        !IsCellEditable(cell.row, cell.column)) {
        SetDropCell(GridCellId());
        return Qt::IgnoreAction;
    }
    SetDropCell(cell);
    return (keys & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
}

void CGridCtrl::OnDragLeave() {
    SetDropCell(GridCellId());
}

bool CGridCtrl::OnDrop(const QMimeData* data, Qt::DropAction, const QPoint&) {
    const GridCellId cell = m_dropCell;
    SetDropCell(GridCellId());
    if (!m_allowDragDrop || !IsValid(cell) || !IsCellEditable(cell.row, cell.column))
        return false;
    m_mouseMode = GRID_MOUSE_NOTHING;
    return PasteTextToGrid(cell.row, cell.column, data);
}

void CGridCtrl::dragEnterEvent(QDragEnterEvent* event) {
    const Qt::DropAction action = OnDragEnter(event->mimeData(), event->keyboardModifiers(), event->pos());
    if (action == Qt::IgnoreAction) {
        // Entering is accepted so that moves over other cells are asked too.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void CGridCtrl::dragMoveEvent(QDragMoveEvent* event) {
    const Qt::DropAction action = OnDragOver(event->mimeData(), event->keyboardModifiers(), event->pos());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void CGridCtrl::dragLeaveEvent(QDragLeaveEvent*) {
    OnDragLeave();
}

void CGridCtrl::dropEvent(QDropEvent* event) {
    if (OnDrop(event->mimeData(), event->dropAction(), event->pos())) {
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

// ---- starting a drag ----

GridCellId CGridCtrl::SelectionTopLeft() const {
    // Selected cells outside list mode, whole rows in it (their first
    // non-fixed column); the focus cell when nothing is selected.
    GridCellId topLeft;
    const GridCellRange cells = GetSelectedCellRange();
    if (cells.maxRow >= 0)
        topLeft = GridCellId{cells.minRow, cells.minColumn};
    if (!m_selectedRows.empty() && (topLeft.row < 0 || *m_selectedRows.begin() < topLeft.row))
        topLeft = GridCellId{*m_selectedRows.begin(), topLeft.row < 0 ? m_fixedColumns : topLeft.column};
    return topLeft.row < 0 ? m_focus : topLeft;
}

void CGridCtrl::BeginDrag() {
    const GridCellId topLeft = SelectionTopLeft();
    SendGridNotify(GRIDN_BEGINDRAG, topLeft.row, topLeft.column);
}

QPixmap CGridCtrl::CreateDragImage(QSize* size) {
    if (!IsValid(m_focus))
        return QPixmap();
    const QSize cellSize(m_columnRecords[m_focus.column].size, m_rowRecords[m_focus.row].size);
    if (size)
        *size = cellSize;
    if (cellSize.isEmpty())
        return QPixmap();
    const QColor background = ColourFromColorRef(isEnabled() ? m_colours.background : m_colours.backgroundDisabled);
    QPixmap picture(cellSize);
    picture.fill(background);
    bool drawn = false;
    {
        QPainter painter(&picture);
        drawn = DrawCell(painter, m_focus.row, m_focus.column, QRect(QPoint(0, 0), cellSize), true);
    }
    if (!drawn)
        return QPixmap();
    // The background lets what lies under the drag show through.
    picture.setMask(picture.createMaskFromColor(background, Qt::MaskInColor));
    return picture;
}
