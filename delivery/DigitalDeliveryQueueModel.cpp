/*
 * Serves the delivery queue to Qt's views as a tree of orders with their components beneath them.
 * Each index carries the address of its row object, so parent, data and rowCount answer from the
 * row itself; the invalid index stands for m_root, which no view sees as an item. MergeOrders and
 * RemoveOrderRow change the set of orders inside Qt's begin and end calls. SetResult and
 * ShowProgress change values in place and announce them through NotifyColumns.
 */
#include "delivery/DigitalDeliveryQueueModel.h"

#include "delivery/DeliveryClock.h"
#include "delivery/MergeSortedRuns.h"

#include <QColor>

#include <utility>

namespace {

// Pairs compare by sequence first and order id second, so (2, 9) comes before (3, 1). Rows and
// entries both go through this key, which keeps the two sides of the merge comparable.
std::pair<int, int> KeyOf(int sequence, int orderId) {
    return {sequence, orderId};
}

} // namespace

// The clock is kept by reference, so it must outlive the model.
DigitalDeliveryQueueModel::DigitalDeliveryQueueModel(const DeliveryClock& clock, QObject* parent)
    : QAbstractItemModel(parent), m_clock(clock) {}

DigitalDeliveryQueueModel::~DigitalDeliveryQueueModel() = default;

QModelIndex DigitalDeliveryQueueModel::index(int row, int column, const QModelIndex& parent) const {
    const delivery::QueueRow* parentItem =
            parent.isValid() ? static_cast<const delivery::QueueRow*>(parent.internalPointer()) : &m_root;
    if (row < 0 || column < 0 || column >= DeliveryColumnCount || row >= parentItem->childCount())
        return QModelIndex();
    // The index holds a plain pointer to the child and does not own it: once the row is erased, an
    // index kept from before must not be used.
    return createIndex(row, column, parentItem->child(row));
}

QModelIndex DigitalDeliveryQueueModel::parent(const QModelIndex& index) const {
    if (!index.isValid())
        return QModelIndex();
    delivery::QueueRow* parentItem = static_cast<const delivery::QueueRow*>(index.internalPointer())->parent();
    // An order's parent is m_root, which has no index of its own, so orders report the invalid
    // index and appear at the top level.
    if (!parentItem || parentItem == &m_root)
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int DigitalDeliveryQueueModel::rowCount(const QModelIndex& parent) const {
    // By Qt's convention only column 0 has children; the other cells of an order answer 0, so its
    // components hang under one cell only.
    if (parent.column() > 0)
        return 0;
    const delivery::QueueRow* parentItem =
            parent.isValid() ? static_cast<const delivery::QueueRow*>(parent.internalPointer()) : &m_root;
    return parentItem->childCount();
}

int DigitalDeliveryQueueModel::columnCount(const QModelIndex&) const {
    return DeliveryColumnCount;
}

QVariant DigitalDeliveryQueueModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return QVariant();
    const delivery::QueueRow* item = static_cast<const delivery::QueueRow*>(index.internalPointer());
    // Only the two highlights answer here. A row without one falls through to its own data, as do
    // all other roles.
    if (role == Qt::BackgroundRole) {
        switch (item->highlight()) {
        case HighlightError:
            return QColor(255, 128, 128);
        case HighlightHeld:
            return QColor(255, 220, 0);
        default:
            break;
        }
    }
    return item->data(index.column(), role);
}

Qt::ItemFlags DigitalDeliveryQueueModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant DigitalDeliveryQueueModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ColumnName:
        return DeliveryText("Order/Product");
    case ColumnKey:
        return DeliveryText("Key");
    case ColumnStatusCode:
    case ColumnStatus:
        return DeliveryText("Status");
    case ColumnQueued:
        return DeliveryText("Queued");
    case ColumnProgress:
        return DeliveryText("Progress");
    default:
        return QVariant();
    }
}

// A linear search by order id, since the rows are sorted by sequence. The row stays owned by the
// model, so the pointer holds only until that row is removed.
delivery::QueuedOrderRow* DigitalDeliveryQueueModel::FindOrderRow(int orderId, int* row) const {
    for (std::size_t i = 0; i < m_root.orders.size(); ++i) {
        if (m_root.orders[i]->orderId == orderId) {
            if (row)
                *row = int(i);
            return m_root.orders[i].get();
        }
    }
    if (row)
        *row = -1;
    return nullptr;
}

void DigitalDeliveryQueueModel::MergeOrders(const std::vector<DeliveryOrderEntry>& entries) {
    auto& orders = m_root.orders;
    // The row count is passed as a function because the remove and insert callbacks change it
    // during the merge. The entries must already be sorted by the same key.
    MergeSortedRuns(
            entries.size(), [&orders] { return orders.size(); },
            [&orders](std::size_t i) { return KeyOf(orders[i]->sequence, orders[i]->orderId); },
            [&entries](std::size_t i) { return KeyOf(entries[i].sequence, entries[i].orderId); },
            [&](std::size_t first, std::size_t count) {
                // Qt wants the last row inclusive, erase wants the end exclusive: first 2 and
                // count 3 announce rows 2 to 4 and erase up to, but not including, 5.
                beginRemoveRows(QModelIndex(), int(first), int(first + count - 1));
                orders.erase(orders.begin() + long(first), orders.begin() + long(first + count));
                endRemoveRows();
            },
            [&](std::size_t at, std::size_t entry, std::size_t count) {
                beginInsertRows(QModelIndex(), int(at), int(at + count - 1));
                for (std::size_t i = 0; i < count; ++i) {
                    DeliveryOrderEntry fresh = entries[entry + i];
                    fresh.components.clear(); // details come with the order's own reload
                    // Adding i keeps the run in entry order; inserting each one at the same place
                    // would reverse it.
                    orders.insert(orders.begin() + long(at + i),
                                  std::make_unique<delivery::QueuedOrderRow>(&m_root, fresh));
                }
                endInsertRows();
            },
            [&](std::size_t i, std::size_t entry) { orders[i]->Update(*this, int(i), entries[entry]); });
}

void DigitalDeliveryQueueModel::RemoveOrderRow(int row) {
    // Also covers the -1 that FindOrderRow gives for an order it did not find.
    if (row < 0 || row >= int(m_root.orders.size()))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_root.orders.erase(m_root.orders.begin() + row);
    endRemoveRows();
}

void DigitalDeliveryQueueModel::SetResult(int orderId, int componentId, bool ok, const QString& text) {
    int row = -1;
    delivery::QueuedOrderRow* order = FindOrderRow(orderId, &row);
    // The order may have left the queue while its task ran; its result then has no row to go to
    // and is dropped.
    if (!order)
        return;
    int componentRow = -1;
    delivery::ComponentRow* component = order->FindComponent(componentId, &componentRow);
    const int status = ok ? DeliveryFinished : DeliveryFailed;
    // Without a matching component row the result goes on the order row.
    if (component) {
        component->status = status;
        component->errorText = text;
        component->statusTime = m_clock.CurrentUtc();
        NotifyColumns(component, componentRow, ColumnStatus, ColumnProgress);
    } else {
        order->status = status;
        order->errorText = text;
        order->statusTime = m_clock.CurrentUtc();
        NotifyColumns(order, row, ColumnStatus, ColumnProgress);
    }
}

void DigitalDeliveryQueueModel::ShowProgress(delivery::QueuedOrderRow* order, int row, int componentId,
                                             const QString& text, float percent) {
    if (componentId != 0 && !text.isEmpty()) {
        int componentRow = -1;
        if (delivery::ComponentRow* component = order->FindComponent(componentId, &componentRow)) {
            // Views are told only of a real change: the same text at 40 percent reported twice
            // emits one signal.
            if (component->progressText != text || component->progress != percent) {
                component->progressText = text;
                component->progress = percent;
                NotifyColumns(component, componentRow, ColumnStatus, ColumnProgress);
            }
        }
    }
    // The order row mirrors the progress of whichever unit reports. An empty text reaches it too,
    // while the component keeps its last text.
    if (order->progressText != text || order->progress != percent) {
        order->progressText = text;
        order->progress = percent;
        NotifyColumns(order, row, ColumnStatus, ColumnProgress);
    }
}

QModelIndex DigitalDeliveryQueueModel::RowIndex(const delivery::QueueRow* item, int row) const {
    // A null item or the root gives the invalid index, Qt's way to name the top level as a parent.
    if (!item || item == &m_root)
        return QModelIndex();
    return createIndex(row, 0, const_cast<delivery::QueueRow*>(item));
}

void DigitalDeliveryQueueModel::NotifyColumns(const delivery::QueueRow* item, int row, int first, int last) {
    auto* target = const_cast<delivery::QueueRow*>(item);
    // No roles are listed, which tells views that every role may have changed, so the background
    // colour is read again along with the text.
    emit dataChanged(createIndex(row, first, target), createIndex(row, last, target));
}
