#pragma once
// The cells of the identification dialog's two tables and the found list
// with its merge.
#include "orders/identify/FoundMerge.h"
#include "orders/identify/IdentifyRow.h"
#include "orders/ui/identify/OrdersItemsIdentifyDlg.h"

#include <QTableWidget>
#include <QTableWidgetItem>

class OrdersItemsIdentifyDlg::OrderTableWidgetItem : public QTableWidgetItem {
public:
    explicit OrderTableWidgetItem(const IdentifyRow& row);
    QString itemKey;
};

class OrdersItemsIdentifyDlg::ContactTableWidgetItem : public QTableWidgetItem {
public:
    explicit ContactTableWidgetItem(const OrderItemContactRecord& contact);
    OrderItemContactRecord contact;
};

class OrdersItemsIdentifyDlg::ObjectTableWidgetItem : public QTableWidgetItem {
public:
    explicit ObjectTableWidgetItem(std::shared_ptr<const COrderItemIdentifiyObject> supplied);
    std::shared_ptr<const COrderItemIdentifiyObject> supplied;
};

// The Identified cell keeps the whole row's state; Show puts it on screen.
class OrdersItemsIdentifyDlg::IdentifiedTableWidgetItem : public QTableWidgetItem {
public:
    explicit IdentifiedTableWidgetItem(IdentifyRow row);
    void Show();
    IdentifyRow row;
};

class OrdersItemsIdentifyDlg::FoundTableWidgetItem : public QTableWidgetItem {
public:
    explicit FoundTableWidgetItem(const FoundCandidate& candidate);
    bool operator<(const QTableWidgetItem& other) const override;
    FoundCandidate candidate;
};

class OrdersItemsIdentifyDlg::FoundTableWidget : public QTableWidget, private FoundRows {
public:
    explicit FoundTableWidget(QWidget* parent);
    // Starts a merge (sequence and merge position back to 0): the rows and
    // the selection stay. Not the view's reset, which would drop them.
    void StartMerge();
    void AddCandidate(COrderItemIdentifyIterator& candidates);
    // The search ended: rows not reached go; a lone row is selected.
    void FinishSearch();
    ObjectRef CurrentObject() const;

private:
    int Count() const override { return rowCount(); }
    FoundCandidate At(int row) const override;
    void RemoveAt(int row) override { removeRow(row); }
    void InsertAt(int row, const FoundCandidate& candidate) override;

    FoundMerge m_merge;
};

// The program's icon for a row state (loaded once).
QIcon IdentifyIconPicture(IdentifyIcon icon);
