// The dialog's item list: loading, filters, the text search, navigation and
// the selection.
#include "base/errors/ErrorReport.h"
#include "base/ui/Beep.h"
#include "orders/identify/IdentifyFilter.h"
#include "orders/ui/identify/IdentifyDlgEvents.h"
#include "orders/ui/identify/IdentifyTableItems.h"
#include "orders/ui/identify/OrdersItemsIdentifyDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QSet>
#include <QTableWidget>

// Rebuilds the table from the document. The old rows go first, then each loaded row gets its four
// cells, and finally a SuggestStep event is posted instead of being run here. When exec makes the
// call, that event waits for the event loop, so the filters are already applied by then. No row is
// hidden here; the caller has to refilter.
void OrdersItemsIdentifyDlg::LoadItems() {
    m_items->setRowCount(0);
    m_suggestCursor = 0;
    const std::vector<IdentifyRow> rows = LoadIdentifyRows(m_document); // in order-cell order
    // With sorting on, setting a cell in the sort column could move the row at once, and the
    // remaining cells for the same index would land in another row.
    m_items->setSortingEnabled(false);
    m_items->setRowCount(static_cast<int>(rows.size()));
    int at = 0;
    for (const IdentifyRow& row : rows) {
        m_items->setItem(at, ColumnOrder, new OrderTableWidgetItem(row));
        m_items->setItem(at, ColumnContact, new ContactTableWidgetItem(row.contact));
        m_items->setItem(at, ColumnSupplied, new ObjectTableWidgetItem(row.supplied));
        m_items->setItem(at, ColumnIdentified, new IdentifiedTableWidgetItem(row));
        ++at;
    }
    m_items->resizeRowsToContents();
    Post(identifyevents::SuggestStep());
}

// Gives null both for a row without that cell and for a cell of another type, as dynamic_cast
// passes a null pointer through. Callers that cannot be sure of the row test this before they use
// RowAt.
OrdersItemsIdentifyDlg::IdentifiedTableWidgetItem* OrdersItemsIdentifyDlg::Identified(int row) const {
    return dynamic_cast<IdentifiedTableWidgetItem*>(m_items->item(row, ColumnIdentified));
}

// Needs a row whose Identified cell is already set, since the pointer is not tested here. The
// reference points into the cell and lasts only as long as the cell does.
const IdentifyRow& OrdersItemsIdentifyDlg::RowAt(int row) const {
    return Identified(row)->row;
}

IdentifyFilter OrdersItemsIdentifyDlg::CurrentFilter() const {
    // The state boxes are passed by position, in the order BuildItemsPanel makes them:
    // unidentified, deferred, voided, identified. The last value, 0, is the kind and stays when no
    // kind box is checked.
    IdentifyFilter filter{m_states[0]->isChecked(), m_states[1]->isChecked(), m_states[2]->isChecked(),
                          m_states[3]->isChecked(), 0};
    if (m_subjectsOnly->isChecked())
        filter.onlyKind = ObjectKindSubject;
    else if (m_familiesOnly->isChecked())
        filter.onlyKind = ObjectKindFamily;
    else if (m_foldersOnly->isChecked())
        filter.onlyKind = ObjectKindFolder;
    return filter;
}

void OrdersItemsIdentifyDlg::refilterItem(int row) {
    RefilterRow(row, CurrentFilter());
}

void OrdersItemsIdentifyDlg::RefilterRow(int row, const IdentifyFilter& filter) {
    // A row index outside the table, or a row that has no Identified cell yet, is left as it is.
    if (row < 0 || row >= m_items->rowCount() || !Identified(row))
        return;
    // The supplied kind is the cell's own (the row keeps a clone).
    m_items->setRowHidden(row, !PassesFilter(Identified(row)->row, filter));
}

void OrdersItemsIdentifyDlg::refilterItems() {
    // While there is search text, searchItems alone decides which rows are hidden. Filtering here
    // would bring back rows that the text does not match.
    if (m_searching)
        return;
    const IdentifyFilter filter = CurrentFilter();
    for (int row = 0; row < m_items->rowCount(); ++row)
        RefilterRow(row, filter);
    PostRefresh();
}

// Keeps at most one of the three kind boxes checked. Checking one clears the other two; unchecking
// one touches no other box, so having none checked is allowed and means no limit by kind.
void OrdersItemsIdentifyDlg::KindOnly(QCheckBox* changed) {
    if (changed->isChecked()) {
        for (QCheckBox* other : {m_subjectsOnly, m_familiesOnly, m_foldersOnly}) {
            if (other != changed) {
                // Without the blocker, clearing the other box would emit stateChanged, enter
                // KindOnly again for that box and refilter the whole table once more. Blocked, one
                // click costs one pass.
                const QSignalBlocker block(other);
                other->setChecked(false);
            }
        }
    }
    if (!m_searching)
        refilterItems();
}

void OrdersItemsIdentifyDlg::subjectItemsOnly() {
    KindOnly(m_subjectsOnly);
}
void OrdersItemsIdentifyDlg::familyItemsOnly() {
    KindOnly(m_familiesOnly);
}
void OrdersItemsIdentifyDlg::folderItemsOnly() {
    KindOnly(m_foldersOnly);
}

// Search text replaces the filters instead of adding to them, so the state boxes are disabled
// while there is any. The kind boxes stay enabled, but a change to them shows only when the text
// is emptied, because that path goes back to refilterItems.
void OrdersItemsIdentifyDlg::searchItems(const QString& text) {
    m_searching = !text.isEmpty();
    for (QCheckBox* box : m_states)
        box->setEnabled(!m_searching);
    if (!m_searching) {
        refilterItems();
        return;
    }
    for (int row = 0; row < m_items->rowCount(); ++row) {
        QStringList texts;
        // Hidden columns count too, so a row can match by its order or contact text although
        // neither column is shown in the table.
        for (int column = 0; column < m_items->columnCount(); ++column) {
            if (const QTableWidgetItem* cell = m_items->item(row, column))
                texts << cell->text();
        }
        m_items->setRowHidden(row, !MatchesSearch(texts, text));
    }
    PostRefresh();
}

void OrdersItemsIdentifyDlg::searchItemsClear() {
    searchItems(QString());
}

// Replaces the whole selection with this one row. The current cell is put in the Supplied column
// because BuildItemsPanel hides the two columns before it.
void OrdersItemsIdentifyDlg::SelectRow(int row) {
    m_items->setCurrentCell(row, ColumnSupplied, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_items->scrollToItem(m_items->item(row, ColumnSupplied));
}

bool OrdersItemsIdentifyDlg::GoTo(WalkDirection direction, bool unidentifiedOnly) {
    // Rows hidden by the filters or the search are passed over. RowAt is reached only when
    // unidentifiedOnly is set, so a plain walk does not look at the row's state. A negative result
    // means no row qualified: the user hears a beep and the selection stays.
    const int row = FindRow(m_items->rowCount(), m_items->currentRow(), direction, [&](int r) {
        return !m_items->isRowHidden(r) && !(unidentifiedOnly && RowAt(r).IsIdentified());
    });
    if (row < 0) {
        Beep();
        return false;
    }
    SelectRow(row);
    return true;
}

void OrdersItemsIdentifyDlg::gotoNextItem() {
    GoTo(WalkDirection::Forward, false);
    PostRefresh();
}
void OrdersItemsIdentifyDlg::gotoPreviousItem() {
    GoTo(WalkDirection::Backward, false);
    PostRefresh();
}
void OrdersItemsIdentifyDlg::gotoNextUnidentifiedItem() {
    GoTo(WalkDirection::Forward, true);
    PostRefresh();
}
void OrdersItemsIdentifyDlg::gotoPreviousUnidentifiedItem() {
    GoTo(WalkDirection::Backward, true);
    PostRefresh();
}

void OrdersItemsIdentifyDlg::StepFound(bool forward) {
    // The found list belongs to a single order item. With none or several selected, the key does
    // nothing, not even a beep.
    if (SelectedRows().size() != 1)
        return;
    const int row = FindRow(m_found->rowCount(), m_found->currentRow(),
                            forward ? WalkDirection::Forward : WalkDirection::Backward,
                            [this](int r) { return !m_found->isRowHidden(r); });
    if (row < 0) {
        Beep();
        return;
    }
    m_found->setCurrentCell(row, 0);
}

void OrdersItemsIdentifyDlg::nextFound() {
    StepFound(true);
}
void OrdersItemsIdentifyDlg::previousFound() {
    StepFound(false);
}

// Follows the table's current cell. A new row fills the two labels and the find fields and starts
// a candidate search; the loss of the current row, as when LoadItems empties the table, clears the
// labels and drops the running search. A move between columns of one row is ignored, so it does
// not restart the search.
void OrdersItemsIdentifyDlg::itemSelected(int row, int, int previousRow, int) {
    if (row == previousRow || (row >= 0 && !Identified(row)))
        return; // unchanged, or a row still being filled
    if (row < 0) {
        m_contactLabel->clear();
        m_orderLabel->clear();
        m_candidates.reset();
    } else {
        m_contactLabel->setText(m_items->item(row, ColumnContact)->text());
        m_orderLabel->setText(m_items->item(row, ColumnOrder)->text());
        FillFindFields(*RowAt(row).supplied);
        // Comes after FillFindFields, so that the search starts with the find fields already set
        // for the new row.
        RunReported([this] { StartCandidateSearch(); });
    }
    PostRefresh();
}

void OrdersItemsIdentifyDlg::resetState() {
    PostRefresh();
}

QList<int> OrdersItemsIdentifyDlg::SelectedRows() const {
    // Every selected cell of a row names the row: each row once, in the
    // order the selection reaches it.
    QList<int> rows;
    // The set only answers whether a row was met before; the list carries the order, which need
    // not be ascending.
    QSet<int> seen;
    for (const QModelIndex& index : m_items->selectionModel()->selectedIndexes()) {
        if (!seen.contains(index.row())) {
            seen.insert(index.row());
            rows << index.row();
        }
    }
    return rows;
}

// Picks the one row that a single-row action can apply to. The current row counts only if it is
// selected too, since Ctrl+click can deselect it while it stays current. With current row 4
// unselected, a selection of just row 2 gives 2, while rows 2 and 6 give -1.
int OrdersItemsIdentifyDlg::CurrentItemRow() const {
    const int current = m_items->currentRow();
    if (current >= 0 && m_items->selectionModel()->isRowSelected(current, QModelIndex()))
        return current;
    const QList<int> rows = SelectedRows();
    return rows.size() == 1 ? rows.front() : -1;
}
