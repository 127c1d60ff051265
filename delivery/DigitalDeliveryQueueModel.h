#pragma once
// DigitalDeliveryQueueModel: the delivery queue as a tree, one row per
// queued order in (sequence, order id) order, with one child row per
// digital component once the order's details were read. The controller
// feeds it from the database reloads and the tasks' progress; the model
// decides what each row says and which rows are coloured (held orders
// yellow, failures red). Main thread only.
#include "delivery/QueueRootRow.h"

#include <QAbstractItemModel>

class DeliveryClock;

class DigitalDeliveryQueueModel : public QAbstractItemModel {
    Q_OBJECT

public:
    explicit DigitalDeliveryQueueModel(const DeliveryClock& clock, QObject* parent = nullptr);
    ~DigitalDeliveryQueueModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The order's row, and its number (-1 when not found).
    delivery::QueuedOrderRow* FindOrderRow(int orderId, int* row = nullptr) const;
    const delivery::QueueRootRow& Root() const { return m_root; }

    // Merges the queue's orders, ordered by (sequence, order id): rows gone
    // are removed and new ones inserted, in runs; kept ones are updated. A
    // row whose sequence changed is removed and inserted again.
    void MergeOrders(const std::vector<DeliveryOrderEntry>& entries);
    void RemoveOrderRow(int row);

    // A task's result: the component of that id, or the order row itself
    // (component id 0), takes status 2 (ok) or 1, the text as its error
    // text and the current time as its status time.
    void SetResult(int orderId, int componentId, bool ok, const QString& text);
    // A task's status word and percentage: on its component's row (when the
    // id is not 0 and the text not empty), then on the order row.
    void ShowProgress(delivery::QueuedOrderRow* order, int row, int componentId, const QString& text, float percent);

private:
    friend class delivery::QueuedOrderRow;

    void NotifyColumns(const delivery::QueueRow* item, int row, int first, int last);
    QModelIndex RowIndex(const delivery::QueueRow* item, int row) const;

    const DeliveryClock& m_clock;
    delivery::QueueRootRow m_root;
};
