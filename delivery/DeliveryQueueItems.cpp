/*
 * Turns queued orders and their components into tree rows: it answers what each column shows and
 * merges newly read entries into the rows that exist. The displayed words and percentages are
 * worked out from an item's fields at each data() call. OrderItem::Update carries an entry into an
 * existing order: components are merged first, then the order's own fields, and the changed
 * columns are reported through the model. NextComponent has two uses: with a real time it picks
 * the unit of work that is due, and with the zero date it tells the order's texts whether a failed
 * component is all that remains.
 */
#include "delivery/DeliveryQueueItems.h"

#include "delivery/DeliveryDates.h"
#include "delivery/DeliveryMerge.h"
#include "delivery/DigitalDeliveryQueueModel.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

namespace {

// Rows do not store their number, so it is found by comparing addresses from the front. The result
// is -1 for an item that is not in the list.
template <class Items>
int PositionOf(const Items& items, const FooItem* child) {
    const auto it = std::find_if(items.begin(), items.end(), [child](const auto& item) { return item.get() == child; });
    return it == items.end() ? -1 : int(it - items.begin());
}

QString ComponentStatusWord(int status) {
    switch (status) {
    case DeliveryHeld:
        return DeliveryText("Held: Requires Retouching");
    case DeliveryFailed:
        return DeliveryText("Error");
    case DeliveryFinished:
        return DeliveryText("Finished OK");
    case DeliveryNotProcessed:
        return DeliveryText("Not Processed");
    default:
        return QStringLiteral("???");
    }
}

// Only held and failed rows stand out; finished, waiting and unknown ones share HighlightNone.
int HighlightOf(int status) {
    switch (status) {
    case DeliveryHeld:
        return HighlightHeld;
    case DeliveryFailed:
        return HighlightError;
    default:
        return HighlightNone;
    }
}

// The first and last column of the changes of one row.
struct ChangedColumns {
    // The range starts inverted so that the first Add sets both ends. Adding ColumnQueued (4) and
    // then ColumnKey (1) gives 1 to 4, so columns 2 and 3 are notified as well, changed or not.
    int first = INT_MAX;
    int last = -1;
    void Add(int column) {
        first = std::min(first, column);
        last = std::max(last, column);
    }
    bool Any() const { return last >= 0; }
};

} // namespace

// The translation context is the model's class name, so the texts must be listed under that name
// to be found.
QString DeliveryText(const char* text) {
    return QCoreApplication::translate("DigitalDeliveryQueueModel", text);
}

// The value is already a percentage: 56.7 gives "57%". Writing the test as !(progress > 0) turns
// away the -1 default, zero and NaN alike.
QVariant DeliveryPercentage(const QString& progressText, float progress) {
    if (progressText.isEmpty() || !(progress > 0.0f))
        return QVariant();
    return QString::number(double(progress), 'f', 0) + QLatin1Char('%');
}

FooItem::~FooItem() = default;

// The defaults here and below describe a row without children; ComponentItem relies on them for
// child, childCount and indexOf.
FooItem* FooItem::child(int) const {
    return nullptr;
}

int FooItem::childCount() const {
    return 0;
}

QVariant FooItem::data(int, int) const {
    return QVariant();
}

int FooItem::indexOf(const FooItem*) const {
    return -1;
}

FooItem* FooRootItem::child(int index) const {
    return orders[std::size_t(index)].get();
}

int FooRootItem::indexOf(const FooItem* child) const {
    return PositionOf(orders, child);
}

// Progress text stays empty and progress stays -1, so a new row shows its status word. The parent
// is kept as a plain pointer and must outlive the component, which holds because the order owns
// it.
ComponentItem::ComponentItem(OrderItem* parent, const DeliveryComponentEntry& entry)
    : componentId(entry.componentId), status(entry.status), statusTime(entry.statusDate),
      description(entry.description), errorText(entry.errorLog), m_parent(parent) {}

QVariant ComponentItem::data(int column, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (column) {
    case ColumnName:
        return description.isEmpty() ? DeliveryText("Component %1").arg(componentId) : description;
    case ColumnStatus:
        return progressText.isEmpty() ? ComponentStatusWord(status) : progressText;
    case ColumnProgress:
        // An error text takes the place of the percentage in this column.
        return errorText.isEmpty() ? DeliveryPercentage(progressText, progress) : QVariant(errorText);
    default:
        return QVariant();
    }
}

int ComponentItem::highlight() const {
    return HighlightOf(status);
}

FooItem* ComponentItem::parent() const {
    return m_parent;
}

// Looked up at each call, because a merge that inserts or removes rows shifts the ones behind
// them.
int ComponentItem::row() const {
    return m_parent->indexOf(this);
}

// Components carried by the entry are not taken here; they become rows through Update. Until then
// detailsLoaded is false.
OrderItem::OrderItem(FooRootItem* parent, const DeliveryOrderEntry& entry)
    : sequence(entry.sequence), orderId(entry.orderId), orderKey(entry.orderKey), jobKey(entry.jobKey),
      jobName(entry.jobName), status(entry.status), statusTime(DeliveryZeroDate()), queued(entry.queued),
      m_parent(parent) {}

// Unchecked like the root's: the index must lie between 0 and childCount() - 1.
FooItem* OrderItem::child(int index) const {
    return components[std::size_t(index)].get();
}

int OrderItem::indexOf(const FooItem* child) const {
    return PositionOf(components, child);
}

FooItem* OrderItem::parent() const {
    return m_parent;
}

int OrderItem::row() const {
    return m_parent->indexOf(this);
}

int OrderItem::highlight() const {
    return HighlightOf(status);
}

QVariant OrderItem::data(int column, int role) const {
    // Both values go into one arg call, so a "%1" inside a job key or name is not taken for a
    // placeholder.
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

// The order of the tests is the precedence: a progress text hides everything else, then held, then
// a failed component, and only then the order's own status.
QString OrderItem::StatusText() const {
    if (!progressText.isEmpty())
        return progressText;
    if (status == DeliveryHeld)
        return DeliveryText("Held: Requires Retouching");
    // Under the zero date -1 means that some component failed and none is unprocessed. Failed and
    // Finished together show "Error"; Failed and Not Processed together fall through to the
    // order's status.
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

QVariant OrderItem::ProgressColumn() const {
    if (!errorText.isEmpty())
        return errorText;
    if (NextComponent(DeliveryZeroDate()) == -1)
        return QVariant();
    return DeliveryPercentage(progressText, progress);
}

// Goes through the components in order and returns the first that is unprocessed or whose failure
// is old enough. Held, finished and Other components are passed over, and an order without
// components gives 0.
int OrderItem::NextComponent(const QDateTime& time) const {
    const bool noTime = IsDeliveryZeroDate(time);
    bool deferred = false;
    for (const auto& component : components) {
        if (component->status == DeliveryNotProcessed)
            return component->componentId;
        if (component->status != DeliveryFailed)
            continue;
        if (noTime) {
            deferred = true;
            continue;
        }
        const QDateTime& failed = component->statusTime;
        // A failure stamped with the zero date is due at once. Otherwise a difference of 299
        // seconds still waits and 300 is due.
        if ((failed.isValid() && IsDeliveryZeroDate(failed)) ||
            DeliverySecondsBetween(failed, time) >= kComponentRetrySeconds)
            return component->componentId;
        deferred = true;
    }
    return deferred ? -1 : 0;
}

// When row is given it is written on a miss too, as -1. The returned pointer belongs to the order
// and ends when a merge removes that component.
ComponentItem* OrderItem::FindComponent(int componentId, int* row) const {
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

void OrderItem::Update(DigitalDeliveryQueueModel& model, int row, const DeliveryOrderEntry& entry) {
    // An empty list means that the entry came from the queue reload, not that the components are
    // gone, so the existing rows stay.
    if (!entry.components.empty())
        MergeComponents(model, row, entry.components);
    ChangedColumns changed;
    if (orderKey != entry.orderKey) {
        orderKey = entry.orderKey;
        changed.Add(ColumnKey);
    }
    // With status Failed (1), an entry saying -1 leaves it at 1 and counts as no change, while an
    // entry saying Held (0) replaces it.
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
    // While a progress text is set, the status column shows that text and a new status does not
    // alter it.
    if ((statusChanged || queuedChanged) && progressText.isEmpty())
        changed.Add(ColumnStatus);
    // The order's status and progress texts also follow its components.
    if (!entry.components.empty()) {
        changed.Add(ColumnStatus);
        changed.Add(ColumnProgress);
    }
    if (changed.Any())
        model.NotifyColumns(this, row, changed.first, changed.last);
}

void OrderItem::MergeComponents(DigitalDeliveryQueueModel& model, int row,
                                const std::vector<DeliveryComponentEntry>& entries) {
    // Merging changes only the rows below this order, so its index can be taken once and used for
    // every step.
    const QModelIndex parentIndex = model.ItemIndex(this, row);
    MergeSortedRuns(
            entries.size(), [this] { return components.size(); },
            [this](std::size_t i) { return components[i]->componentId; },
            [&entries](std::size_t i) { return entries[i].componentId; },
            [&](std::size_t first, std::size_t count) {
                // Qt wants the announcement before the rows change, with an inclusive last row.
                // For first 2 and count 3 it names rows 2 to 4, while the erase ends before 5.
                model.beginRemoveRows(parentIndex, int(first), int(first + count - 1));
                components.erase(components.begin() + long(first), components.begin() + long(first + count));
                model.endRemoveRows();
            },
            [&](std::size_t at, std::size_t entry, std::size_t count) {
                model.beginInsertRows(parentIndex, int(at), int(at + count - 1));
                // Inserting at the growing position at + i keeps the entries' order by component
                // id, on which the next merge depends.
                for (std::size_t i = 0; i < count; ++i)
                    components.insert(components.begin() + long(at + i),
                                      std::make_unique<ComponentItem>(this, entries[entry + i]));
                model.endInsertRows();
            },
            [&](std::size_t i, std::size_t entry) {
                // A component found on both sides keeps its item, and so its progress. A column is
                // notified only when its value differs.
                ComponentItem& component = *components[i];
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
