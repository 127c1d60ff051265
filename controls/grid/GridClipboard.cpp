// The clipboard: the selected cells as tab-separated text, cutting and
// emptying editable cells, pasting text into the cells from a target on,
// Select All, and whether each command is available.
#include "controls/grid/GridCtrl.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

std::unique_ptr<QMimeData> CGridCtrl::CopyTextFromGrid() const {
    GridCellRange range = GetSelectedCellRange();
    if (m_selectedCells.empty() || range.minRow > range.maxRow || range.minColumn > range.maxColumn)
        range = GridCellRange{m_focus.row, m_focus.column, m_focus.row, m_focus.column};
    if (!IsValid(range.minRow, range.minColumn) || !IsValid(range.maxRow, range.maxColumn))
        return nullptr;
    const bool oneCell = range.minRow == range.maxRow && range.minColumn == range.maxColumn;
    QString text;
    for (int row = range.minRow; row <= range.maxRow; ++row) {
        if (row > range.minRow)
            text += QLatin1Char('\n');
        for (int column = range.minColumn; column <= range.maxColumn; ++column) {
            if (column > range.minColumn)
                text += QLatin1Char('\t');
            if (oneCell || IsCellSelected(row, column))
                text += GetItemTextEx(row, column, false);
        }
    }
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

void CGridCtrl::OnEditCopy() {
    if (std::unique_ptr<QMimeData> data = CopyTextFromGrid())
        QApplication::clipboard()->setMimeData(data.release());
}

void CGridCtrl::OnEditCut() {
    if (!m_editable)
        return;
    OnEditCopy();
    ClearSelectedText();
}

void CGridCtrl::ClearSelectedText() {
    if (!m_editable)
        return;
    std::vector<std::pair<int, int>> cells(m_selectedCells.begin(), m_selectedCells.end());
    if (cells.empty())
        cells.emplace_back(m_focus.row, m_focus.column);
    for (const auto& [row, column] : cells) {
        if (!IsValid(row, column) || !IsCellEditable(row, column))
            continue;
        SendGridNotify(GRIDN_BEGINEDIT, row, column);
        EmptyCell(*GetCell(row, column), row, column);
        SetModified(true, row, column);
        SendGridNotify(GRIDN_ENDEDIT, row, column);
    }
    viewport()->update();
}

void CGridCtrl::OnEditPaste() {
    if (!m_editable)
        return;
    GridCellId target = m_focus;
    if (!m_selectedCells.empty()) {
        const GridCellRange range = GetSelectedCellRange();
        target = GridCellId{range.minRow, range.minColumn};
    } else if (!IsValid(m_focus)) {
        target = GetTopLeftNonFixedCell();
    }
    PasteTextToGrid(target.row, target.column, QApplication::clipboard()->mimeData());
}

bool CGridCtrl::PasteTextToGrid(int row, int column, const QMimeData* data) {
    if (!IsValid(row, column) || !IsCellEditable(row, column) || !data || !data->hasText())
        return false;
    const QString text = data->text();
    const bool redraw = SetRedraw(false);
    const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'));
    for (int line = 0; line < lines.size() && row + line < GetRowCount(); ++line) {
        const QStringRef& fields = lines[line];
        // An empty line between others empties the cell under the target.
        if (fields.isEmpty()) {
            if (line + 1 < lines.size())
                PasteCell(row + line, column, QString());
            continue;
        }
        // Fields end at tabs and commas; runs of them count as one.
        int token = 0;
        int start = 0;
        for (int i = 0; i <= fields.size(); ++i) {
            if (i < fields.size() && fields.at(i) != QLatin1Char('\t') && fields.at(i) != QLatin1Char(','))
                continue;
            if (i > start)
                PasteCell(row + line, column + token++, fields.mid(start, i - start).trimmed().toString());
            start = i + 1;
        }
    }
    SetRedraw(redraw); // one repaint for the whole block
    return true;
}

void CGridCtrl::PasteCell(int row, int column, const QString& text) {
    // Read-only cells of the block keep their text, without notifications.
    const CGridCell* target = GetCell(row, column);
    if (!target || !m_editable || (target->state & GRID_STATE_READONLY))
        return;
    SendGridNotify(GRIDN_BEGINEDIT, row, column);
    SetItemText(row, column, text);
    SetModified(true, row, column);
    SendGridNotify(GRIDN_ENDEDIT, row, column);
    // The owner may have changed the grid while it was told: the cell is
    // looked up again.
    if (CGridCell* cell = GetCell(row, column); cell && (cell->state & GRID_STATE_SELECTED))
        SetCellState(*cell, row, column, cell->state & ~GRID_STATE_SELECTED);
}

void CGridCtrl::OnEditSelectAll() {
    if (!m_enableSelection)
        return;
    if (!m_listMode) {
        SelectAllCells();
        return;
    }
    if (m_singleRowSelection)
        return;
    const int first = m_fixedRows;
    const int last = GetRowCount() - 1;
    const bool all = static_cast<int>(m_selectedRows.size()) == last - first + 1 &&
                     (m_selectedRows.empty() || (*m_selectedRows.begin() == first && *m_selectedRows.rbegin() == last));
    if (!all)
        SetSelectedRows(first, last);
}

bool CGridCtrl::OnUpdateEditCopy() const {
    return !m_selectedCells.empty();
}

bool CGridCtrl::OnUpdateEditCut() const {
    return m_editable && !m_selectedCells.empty();
}

bool CGridCtrl::OnUpdateEditSelectAll() const {
    return m_enableSelection;
}

bool CGridCtrl::OnUpdateEditPaste() const {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return IsValid(m_focus) && IsCellEditable(m_focus.row, m_focus.column) && data && data->hasText();
}
