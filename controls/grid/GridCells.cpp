// The cells of the grid: making and destroying them, their fields, and their
// text and value by kind.
#include "controls/grid/GridCtrl.h"

#include "controls/grid/GridConversions.h"

bool CGridCtrl::IsValid(int row, int column) const {
    return row >= 0 && column >= 0 && row < GetRowCount() && column < GetColumnCount();
}

CGridCell* CGridCtrl::GetCell(int row, int column) const {
    return IsValid(row, column) ? const_cast<CGridCell*>(&m_cells[row][column]) : nullptr;
}

void CGridCtrl::InitCell(CGridCell& cell, int row, int column) {
    if (row > 0) {
        // The format of the cell above; none there gives 0.
        const bool above =
                row - 1 < static_cast<int>(m_cells.size()) && column < static_cast<int>(m_cells[row - 1].size());
        cell.format = above ? m_cells[row - 1][column].format : 0;
    }
    if (column >= 0 && column < GetColumnCount())
        ApplyItem(cell, m_columnRecords[column].defaultItem);
}

void CGridCtrl::DestroyCell(CGridCell& cell, int row, int column) {
    SendGridNotify(GRIDN_DELETECELL, row, column);
    EmptyCell(cell, row, column);
}

void CGridCtrl::EmptyCell(CGridCell& cell, int row, int column) {
    SetCellState(cell, row, column, 0);
    cell.text.clear();
    cell.textWidth = -1;
}

void CGridCtrl::OnRowDeleting(int) {}

void CGridCtrl::SetCellState(CGridCell& cell, int row, int column, std::uint32_t state) {
    const bool wasSelected = cell.state & GRID_STATE_SELECTED;
    cell.state = state;
    if ((state & GRID_STATE_SELECTED) && !wasSelected)
        m_selectedCells.insert({row, column});
    else if (!(state & GRID_STATE_SELECTED) && wasSelected)
        m_selectedCells.erase({row, column});
    InvalidateCell(row, column);
}

bool CGridCtrl::SetItem(const GRID_ITEM& item) {
    CGridCell* cell = GetCell(item.row, item.column);
    if (!cell)
        return false;
    const std::uint32_t state = cell->state;
    ApplyItem(*cell, item);
    if (item.mask & GRID_MASK_STATE) {
        // The selected-cell set follows the state bit.
        const std::uint32_t newState = cell->state;
        cell->state = state;
        SetCellState(*cell, item.row, item.column, newState);
    }
    return true;
}

bool CGridCtrl::GetItem(GRID_ITEM& item, bool restoreBreaks) const {
    const CGridCell* cell = GetCell(item.row, item.column);
    if (!cell)
        return false;
    ReadItem(*cell, item, restoreBreaks);
    if ((item.mask & GRID_MASK_FONT) && !cell->font)
        item.font = font();
    return true;
}

bool CGridCtrl::SetItemText(int row, int column, const QString* text) {
    CGridCell* cell = GetCell(row, column);
    if (!cell)
        return false;
    if (!KindKeepsValue(cell->kind))
        cell->value = ValueFromText(cell->kind, text ? *text : QString());
    cell->text = text ? WithPilcrows(*text) : QString();
    cell->textUnset = text == nullptr;
    cell->textWidth = -1;
    InvalidateCell(row, column);
    return true;
}

QString CGridCtrl::GetItemText(int row, int column) const {
    return GetItemTextEx(row, column, true);
}

QString CGridCtrl::GetItemTextEx(int row, int column, bool restoreBreaks) const {
    const CGridCell* cell = GetCell(row, column);
    if (!cell)
        return QString();
    return restoreBreaks ? WithCarriageReturns(cell->text) : cell->text;
}

QString CGridCtrl::GetItemSortText(int row, int column) const {
    return GetItemText(row, column).toUpper();
}

bool CGridCtrl::SetItemVariant(int row, int column, const Variant& value) {
    CGridCell* cell = GetCell(row, column);
    if (!cell)
        return false;
    cell->value = value;
    if (cell->kind == GRID_KIND_TEXT)
        return true;
    if (!KindKeepsText(cell->kind)) {
        cell->text = WithPilcrows(TextFromValue(cell->kind, value, cell->decimals, m_columnRecords[column].choices));
        cell->textUnset = false;
        cell->textWidth = -1;
    }
    InvalidateCell(row, column);
    return true;
}

Variant CGridCtrl::GetItemVariant(int row, int column) const {
    const CGridCell* cell = GetCell(row, column);
    return cell ? cell->value : Variant();
}

bool CGridCtrl::SetItemKind(int row, int column, int kind) {
    CGridCell* cell = GetCell(row, column);
    if (cell)
        cell->kind = kind;
    return cell != nullptr;
}

int CGridCtrl::GetItemKind(int row, int column) const {
    const CGridCell* cell = GetCell(row, column);
    return cell ? cell->kind : GRID_KIND_TEXT;
}

namespace {

// Sets one field of a valid cell and repaints it.
template <class Set>
bool SetField(CGridCtrl& grid, CGridCell* cell, int row, int column, Set set) {
    if (!cell)
        return false;
    set(*cell);
    grid.InvalidateCell(row, column);
    return true;
}

} // namespace

bool CGridCtrl::SetItemFormat(int row, int column, std::uint32_t format) {
    return SetField(*this, GetCell(row, column), row, column, [format](CGridCell& c) { c.format = format; });
}

std::uint32_t CGridCtrl::GetItemFormat(int row, int column) const {
    const CGridCell* cell = GetCell(row, column);
    return cell ? cell->format : 0;
}

bool CGridCtrl::SetItemEllipsis(int row, int column, int ellipsis) {
    return SetField(*this, GetCell(row, column), row, column, [ellipsis](CGridCell& c) { c.ellipsis = ellipsis; });
}

bool CGridCtrl::SetItemImage(int row, int column, int image) {
    return SetField(*this, GetCell(row, column), row, column, [image](CGridCell& c) { c.image = image; });
}

bool CGridCtrl::SetItemBkColour(int row, int column, COLORREF colour) {
    return SetField(*this, GetCell(row, column), row, column, [colour](CGridCell& c) { c.bkColour = colour; });
}

bool CGridCtrl::SetItemFgColour(int row, int column, COLORREF colour) {
    return SetField(*this, GetCell(row, column), row, column, [colour](CGridCell& c) { c.fgColour = colour; });
}

bool CGridCtrl::SetItemFont(int row, int column, const QFont& font) {
    return SetField(*this, GetCell(row, column), row, column, [&font](CGridCell& c) {
        c.font = font;
        c.textWidth = -1;
    });
}

QFont CGridCtrl::GetItemFont(int row, int column) const {
    const CGridCell* cell = GetCell(row, column);
    return cell ? CellFont(*cell) : font();
}

bool CGridCtrl::SetItemState(int row, int column, std::uint32_t state) {
    CGridCell* cell = GetCell(row, column);
    if (!cell)
        return false;
    SetCellState(*cell, row, column, state);
    return true;
}

std::uint32_t CGridCtrl::GetItemState(int row, int column) const {
    const CGridCell* cell = GetCell(row, column);
    return cell ? cell->state : 0;
}

bool CGridCtrl::SetItemValue(int row, int column, int tag) {
    CGridCell* cell = GetCell(row, column);
    if (cell)
        cell->tag = tag;
    return cell != nullptr;
}

int CGridCtrl::GetItemValue(int row, int column) const {
    const CGridCell* cell = GetCell(row, column);
    return cell ? cell->tag : 0;
}

bool CGridCtrl::SetItemReadOnly(int row, int column, bool readOnly) {
    const std::uint32_t state = GetItemState(row, column);
    return SetItemState(row, column, readOnly ? state | GRID_STATE_READONLY : state & ~GRID_STATE_READONLY);
}

bool CGridCtrl::IsItemReadOnly(int row, int column) const {
    return GetItemState(row, column) & GRID_STATE_READONLY;
}

void CGridCtrl::SetColumnItem(int column, const GRID_ITEM& item) {
    if (column >= 0 && column < GetColumnCount())
        m_columnRecords[column].defaultItem = item;
}

GridChoices& CGridCtrl::GetColumnChoices(int column) {
    if (column >= 0 && column < GetColumnCount())
        return m_columnRecords[column].choices;
    m_noChoices.clear();
    return m_noChoices;
}

std::uint32_t CGridCtrl::GetColumnFlags(int column) const {
    return column >= 0 && column < GetColumnCount() ? m_columnRecords[column].flags : 0;
}

void CGridCtrl::ModifyCellText(int row, int column, const QString& text) {
    if (text == GetItemText(row, column))
        return;
    SetModified(true, row, column);
    SetItemText(row, column, &text);
}

void CGridCtrl::ModifyCellValue(int row, int column, const Variant& value) {
    if (IsSameVariantValue(GetItemVariant(row, column), value))
        return;
    SetModified(true, row, column);
    SetItemVariant(row, column, value);
}
