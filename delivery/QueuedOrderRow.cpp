/*
 * Turns one order's state and its component rows into what the queue's columns show, and decides
 * which component is due. Fresh entries come in through Update: it merges the components first,
 * then takes the order's own fields, and last notifies one range of columns through the model. The
 * status and progress columns are not stored but worked out on each read, partly by asking
 * NextComponent under the zero date, so a change to that method also changes what is displayed.
 * Update leaves the progress and error texts alone.
 */
#include "delivery/QueuedOrderRow.h"

#include "delivery/DeliveryClock.h"
#include "delivery/DigitalDeliveryQueueModel.h"
#include "delivery/MergeSortedRuns.h"
#include "delivery/QueueRootRow.h"

#include <algorithm>
#include <climits>

namespace delivery {
namespace {

// The first and last column of the changes of one row.
struct ChangedColumns {
    // The empty range starts inverted, so the first column added becomes both ends.
    int first = INT_MAX;
    int last = -1;
    void Add(int column) {
        first = std::min(first, column);
        last = std::max(last, column);
    }
    bool Any() const { return last >= 0; }
};

} // namespace

// The row starts under the zero date and without component rows, even when the entry carries
// components; those come in with Update.
QueuedOrderRow::QueuedOrderRow(QueueRootRow* parent, const DeliveryOrderEntry& entry)
    : sequence(entry.sequence), orderId(entry.orderId), orderKey(entry.orderKey), jobKey(entry.jobKey),
      jobName(entry.jobName), status(entry.status), statusTime(DeliveryZeroDate()), queued(entry.queued),
      m_parent(parent) {}

QueueRow* QueuedOrderRow::child(int index) const {
    return components[std::size_t(index)].get();
}

int QueuedOrderRow::indexOf(const QueueRow* child) const {
    return RowPosition(components, child);
}

QueueRow* QueuedOrderRow::parent() const {
    return m_parent;
}

// Searches the root's rows on each call, so the cost grows with the queue; Update takes the number
// from its caller instead.
int QueuedOrderRow::row() const {
    return m_parent->indexOf(this);
}

int QueuedOrderRow::highlight() const {
    return StatusHighlight(status);
}

QVariant QueuedOrderRow::data(int column, int role) const {
    if (role == Qt::ToolTipRole && column == ColumnName)
        return DeliveryText("Job #%1: %2").arg(jobKey, jobName);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (column) {
    case ColumnName:
        return DeliveryText("Order #%1").arg(orderKey);
    case ColumnKey:
        return orderKey;
    case ColumnStatusCode:
        return status;
    case ColumnQueued:
        return queued;
    case ColumnStatus:
        return StatusText();
    case ColumnProgress:
        return ProgressColumn();
    default:
        return QVariant();
    }
}

QString QueuedOrderRow::StatusText() const {
    // The order of the tests matters: a running progress text hides the rest, and a held order
    // says so even when a component has failed.
    if (!progressText.isEmpty())
        return progressText;
    if (status == DeliveryHeld)
        return DeliveryText("Held: Requires Retouching");
    // Under the zero date -1 means that a component failed and none is fresh. Failed and finished
    // components thus show "Error" though the order itself is "not processed", while a failed and
    // a fresh one fall through to the order's own status.
    if (NextComponent(DeliveryZeroDate()) == -1)
        return DeliveryText("Error");
    switch (status) {
    case DeliveryNotProcessed:
        return queued ? DeliveryText("Waiting in queue") : DeliveryText("Not Processed");
    case DeliveryFailed:
        return DeliveryText("Error");
    case DeliveryFinished:
        return DeliveryText("Finished OK");
    default:
        return QStringLiteral("???");
    }
}

QVariant QueuedOrderRow::ProgressColumn() const {
    // An error text takes the place of the percentage in this column.
    if (!errorText.isEmpty())
        return errorText;
    if (NextComponent(DeliveryZeroDate()) == -1)
        return QVariant();
    return DeliveryPercentage(progressText, progress);
}

int QueuedOrderRow::NextComponent(const QDateTime& time) const {
    const bool noTime = IsDeliveryZeroDate(time);
    bool deferred = false;
    for (const auto& component : components) {
        // A fresh component is returned at once, so an earlier failed one that still waits does
        // not hold it up. The first due row wins: under a real time, a failed component whose wait
        // is over goes before a fresh one behind it.
        if (component->status == DeliveryNotProcessed)
            return component->componentId;
        if (component->status != DeliveryFailed)
            continue;
        if (noTime) {
            deferred = true;
            continue;
        }
        const QDateTime& failed = component->statusTime;
        // A failure under the zero date has no wait and is due at once. Otherwise a component that
        // failed at 12:00:00 still waits at 12:04:59 (299 s) and is due at 12:05:00 (300 s).
        if ((failed.isValid() && IsDeliveryZeroDate(failed)) ||
            DeliverySecondsBetween(failed, time) >= kComponentRetrySeconds)
            return component->componentId;
        deferred = true;
    }
    // An order without component rows gives 0 too, so 0 says that all is done only once
    // detailsLoaded is set.
    return deferred ? -1 : 0;
}

ComponentRow* QueuedOrderRow::FindComponent(int componentId, int* row) const {
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (components[i]->componentId == componentId) {
            if (row)
                *row = int(i);
            return components[i].get();
        }
    }
    if (row)
        *row = -1;
    return nullptr;
}

void QueuedOrderRow::Update(DigitalDeliveryQueueModel& model, int row, const DeliveryOrderEntry& entry) {
    // An entry without components leaves the existing rows in place rather than emptying them.
    if (!entry.components.empty())
        MergeComponents(model, row, entry.components);
    ChangedColumns changed;
    if (orderKey != entry.orderKey) {
        orderKey = entry.orderKey;
        changed.Add(ColumnKey);
    }
    // Only "not processed" is held off; any other status in the entry replaces the failure.
    const bool keepFailure = status == DeliveryFailed && entry.status == DeliveryNotProcessed;
    const int newStatus = keepFailure ? int(DeliveryFailed) : entry.status;
    const bool statusChanged = status != newStatus;
    if (statusChanged) {
        status = newStatus;
        changed.Add(ColumnStatusCode);
    }
    const bool queuedChanged = queued != entry.queued;
    if (queuedChanged) {
        queued = entry.queued;
        changed.Add(ColumnQueued);
    }
    detailsLoaded = true;
    heldElsewhere = false;
    // While there is a progress text the status column shows that, whatever the status or the
    // queued flag, so it has not changed.
    if ((statusChanged || queuedChanged) && progressText.isEmpty())
        changed.Add(ColumnStatus);
    // The order's status and progress texts also follow its components.
    if (!entry.components.empty()) {
        changed.Add(ColumnStatus);
        changed.Add(ColumnProgress);
    }
    // One notification spans the lowest to the highest changed column: a new key (1) and a new
    // queued flag (4) notify columns 1 to 4, the unchanged ones between included.
    if (changed.Any())
        model.NotifyColumns(this, row, changed.first, changed.last);
}

void QueuedOrderRow::MergeComponents(DigitalDeliveryQueueModel& model, int row,
                                     const std::vector<DeliveryComponentEntry>& entries) {
    // The changes below touch only this order's children, not its place under the root, so one
    // parent index serves them all.
    const QModelIndex parentIndex = model.RowIndex(this, row);
    // Rows and entries are matched by component id. The row count and ids are read through
    // callbacks because the removals and inserts change the vector during the merge.
    MergeSortedRuns(
            entries.size(), [this] { return components.size(); },
            [this](std::size_t i) { return components[i]->componentId; },
            [&entries](std::size_t i) { return entries[i].componentId; },
            [&](std::size_t first, std::size_t count) {
                // Qt wants the last row included, while erase wants the end past it: first 2 and
                // count 3 announce rows 2 to 4 and erase up to 5. The vector may change only
                // between the begin and end calls, or the views lose step with it.
                model.beginRemoveRows(parentIndex, int(first), int(first + count - 1));
                components.erase(components.begin() + long(first), components.begin() + long(first + count));
                model.endRemoveRows();
            },
            [&](std::size_t at, std::size_t entry, std::size_t count) {
                model.beginInsertRows(parentIndex, int(at), int(at + count - 1));
                // Each insert goes one place further, which keeps the entries' order.
                for (std::size_t i = 0; i < count; ++i)
                    components.insert(components.begin() + long(at + i),
                                      std::make_unique<ComponentRow>(this, entries[entry + i]));
                model.endInsertRows();
            },
            [&](std::size_t i, std::size_t entry) {
                // A component present on both sides keeps its row object, and with it its status
                // time, so a retry's wait is not restarted by a reload.
                ComponentRow& component = *components[i];
                if (component.description != entries[entry].description) {
                    component.description = entries[entry].description;
                    model.NotifyColumns(&component, int(i), ColumnName, ColumnName);
                }
                if (component.status != entries[entry].status) {
                    component.status = entries[entry].status;
                    model.NotifyColumns(&component, int(i), ColumnStatus, ColumnStatus);
                }
            });
}

} // namespace delivery
