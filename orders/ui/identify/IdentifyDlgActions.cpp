// The dialog's decisions. Each row's decision is written first; the row
// shows it only when the write succeeded. A failed write is reported (one
// box) and the remaining rows go on.
#include "base/errors/ErrorReport.h"
#include "base/errors/OperatorQuestion.h"
#include "document/TheDocument.h"
#include "orders/identify/CreateEntity.h"
#include "orders/identify/IdentifyButtons.h"
#include "orders/ui/identify/IdentifyTableItems.h"
#include "orders/ui/identify/OrdersItemsIdentifyDlg.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedLayout>

namespace {

bool Ask(QWidget* parent, const QString& text) {
    OperatorQuestion question;
    question.parent = parent;
    question.text = text;
    return AskOperator(question);
}

} // namespace

// Stores the decision for one row and, if that succeeded, applies update to the row's data and
// redraws its cell. On a failed write the row keeps its old state, so the table doesn't show a
// decision that was not stored. Returns false for a failed write and for a row without an
// identified cell.
bool OrdersItemsIdentifyDlg::Write(int row, int status, const ObjectRef& target,
                                   const std::function<void(IdentifyRow&)>& update) {
    IdentifiedTableWidgetItem* cell = Identified(row);
    if (!cell)
        return false;
    // The item's key is kept in the cell of the order column, not in the identified cell.
    const QString itemKey = static_cast<OrderTableWidgetItem*>(m_items->item(row, ColumnOrder))->itemKey;
    const bool written = RunReported([&] { m_document.IdentifyOrderItem(itemKey, status, target); });
    if (written) {
        update(cell->row);
        cell->Show();
    }
    return written;
}

// Shared end of the actions that work on several rows: it moves on from the handled rows, has the
// buttons brought up to date and gives the focus back to the item table.
void OrdersItemsIdentifyDlg::CommonEnding() {
    GoTo(WalkDirection::Forward, true);
    PostRefresh();
    m_items->setFocus();
}

void OrdersItemsIdentifyDlg::confirm() {
    // Read once, so all handled rows are tested against the same filter.
    const IdentifyFilter filter = CurrentFilter();
    // The list of rows is fetched once, before the loop. Rows that the refiltering hides or
    // deselects on the way don't disturb it.
    for (int row : SelectedRows()) {
        const IdentifyRow& r = RowAt(row);
        if (!r.HasSuggestion())
            continue;
        Write(row, IdentifyStatusIdentified, r.entity, [](IdentifyRow& w) { w.MarkIdentified(); });
        RefilterRow(row, filter);
    }
    CommonEnding();
}

// Walks the whole table and not just the selection, rows hidden by the filter included. Rows
// already identified or deferred keep their decision, and rows without a suggestion are passed
// over. The filter is applied once at the end instead of row by row.
void OrdersItemsIdentifyDlg::confirmAll() {
    if (!Ask(this, tr("Are you sure you want to confirm all?")))
        return;
    for (int row = 0; row < m_items->rowCount(); ++row) {
        const IdentifyRow& r = RowAt(row);
        if (r.state == IdentifyStatusIdentified || r.state == IdentifyStatusDeferred || !r.HasSuggestion())
            continue;
        Write(row, IdentifyStatusIdentified, r.entity, [](IdentifyRow& w) { w.MarkIdentified(); });
    }
    refilterItems();
    CommonEnding();
}

// Gives an empty reference when the found list has no current row, so callers need no row check of
// their own.
ObjectRef OrdersItemsIdentifyDlg::FoundObject() const {
    return m_found->currentRow() >= 0 ? m_found->CurrentObject() : ObjectRef();
}

void OrdersItemsIdentifyDlg::accept() {
    const int row = CurrentItemRow();
    const ObjectRef found = FoundObject();
    if (row < 0 || found.kind == ObjectKindNone)
        return;
    QString text;
    // The text is fetched before the write: if that fails, nothing has been stored and the row is
    // unchanged.
    if (!RunReported([&] { text = m_document.GetObjectText(found); }))
        return;
    Write(row, IdentifyStatusIdentified, found, [&](IdentifyRow& w) { w.SetIdentified(found, text); });
    refilterItem(row);
    // Unlike the actions on several rows, this one goes straight to the next unidentified item and
    // not through CommonEnding.
    gotoNextUnidentifiedItem();
    m_items->setFocus();
}

// Picks between accept and confirm. A found entity is accepted if the row has no suggestion or
// suggests the same entity; if the two differ, the operator is told and nothing is written. With
// nothing found, a suggestion on the current row leads to confirm, which handles the whole
// selection.
void OrdersItemsIdentifyDlg::identify() {
    const int row = CurrentItemRow();
    if (row < 0)
        return;
    const IdentifyRow& r = RowAt(row);
    if (m_found->currentRow() >= 0) {
        if (r.HasSuggestion() && r.entity != FoundObject()) {
            ShowMessage(tr("The entity you have found does not match what has been selected.") +
                                QStringLiteral("\n\n") +
                                tr("Click on Confirm to identify with the suggested entity or Accept for the found "
                                   "entity."),
                        ReportIcon::Information);
            return;
        }
        accept();
    } else if (r.HasSuggestion()) {
        confirm();
    }
}

void OrdersItemsIdentifyDlg::defer() {
    const IdentifyFilter filter = CurrentFilter();
    for (int row : SelectedRows()) {
        // The empty target goes with the status: a deferred item points to no entity.
        Write(row, IdentifyStatusDeferred, ObjectRef(),
              [](IdentifyRow& w) { w.SetDeferredOrVoided(IdentifyStatusDeferred); });
        RefilterRow(row, filter);
    }
    CommonEnding();
}

// Runs the same steps as defer and differs in the status alone.
void OrdersItemsIdentifyDlg::voided() {
    const IdentifyFilter filter = CurrentFilter();
    for (int row : SelectedRows()) {
        Write(row, IdentifyStatusVoided, ObjectRef(),
              [](IdentifyRow& w) { w.SetDeferredOrVoided(IdentifyStatusVoided); });
        RefilterRow(row, filter);
    }
    CommonEnding();
}

void OrdersItemsIdentifyDlg::unidentify() {
    const IdentifyFilter filter = CurrentFilter();
    for (int row : SelectedRows()) {
        // A new suggestion is sought only after the write succeeded, because only then has the row
        // been cleared. An error in that search is reported by itself and doesn't undo the
        // clearing.
        if (Write(row, IdentifyStatusUnidentified, ObjectRef(), [](IdentifyRow& w) { w.Clear(); }))
            RunReported([&] { Suggest(row); });
        RefilterRow(row, filter);
    }
    CommonEnding();
}

// Makes an entity from a row's supplied data and gives it to the visible unidentified rows with
// the same signature, selected or not. If rows 2 and 5 are selected and share a signature, the
// entity made for row 2 also identifies row 5, which is then skipped at its turn.
void OrdersItemsIdentifyDlg::create() {
    const QList<int> selected = SelectedRows();
    if (selected.size() > 1 && !Ask(this, tr("Are you sure you want to create for all selected?")))
        return;
    for (int row : selected) {
        // Read at its turn: a row an earlier creation identified is skipped,
        // so no entity is made twice.
        if (m_items->isRowHidden(row) || RowAt(row).IsIdentified())
            continue;
        ObjectRef created;
        QString text;
        const bool made = RunReported([&] {
            created = CreateEntity(m_document, *RowAt(row).supplied);
            if (created.kind != ObjectKindNone && !created.key.isEmpty())
                text = m_document.GetObjectText(created);
        });
        // Three outcomes end the row's turn here: a reported error, a result of no kind and a
        // result without a key.
        if (!made || created.kind == ObjectKindNone || created.key.isEmpty())
            continue;
        const QString signature = RowAt(row).supplied->GetSignature();
        // The loop meets the row itself too, so it needs no separate write. A row whose write
        // fails stays unidentified and can be tried again.
        for (int other = 0; other < m_items->rowCount(); ++other) {
            const IdentifyRow& o = RowAt(other);
            if (m_items->isRowHidden(other) || o.IsIdentified() || o.supplied->GetSignature() != signature)
                continue;
            Write(other, IdentifyStatusIdentified, created, [&](IdentifyRow& w) { w.SetIdentified(created, text); });
        }
    }
    refilterItem(CurrentItemRow());
    CommonEnding();
}

// Collects the state of both tables into a plain struct and leaves the rules to
// ComputeIdentifyButtons. The details of the current row are read only when there is one.
void OrdersItemsIdentifyDlg::UpdateButtons() {
    IdentifySelection s;
    s.selectedRows = SelectedRows().size();
    const int current = CurrentItemRow();
    s.hasCurrentRow = current >= 0;
    if (s.hasCurrentRow) {
        s.currentSuggested = RowAt(current).HasSuggestion();
        s.currentIdentified = RowAt(current).IsIdentified();
    }
    s.foundHasCurrent = m_found->currentRow() >= 0;
    s.rowCount = m_items->rowCount();
    const IdentifyButtons b = ComputeIdentifyButtons(s);
    m_confirm->setEnabled(b.confirm);
    m_unidentify->setEnabled(b.unidentify);
    m_accept->setEnabled(b.accept);
    // These three share one condition, so they are switched together.
    for (QPushButton* button : {m_create, m_defer, m_void})
        button->setEnabled(b.createDeferVoid);
    m_next->setEnabled(b.nextPrevious);
    m_previous->setEnabled(b.nextPrevious);
    m_findPanel->setEnabled(b.find);
    m_found->setEnabled(b.find);
}
