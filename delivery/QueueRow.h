#pragma once
// delivery::QueueRow: a row of the delivery queue model. The rows say what
// each column shows; the model (DigitalDeliveryQueueModel) owns the root row
// and sends the notifications. The tree is a QueueRootRow holding one
// QueuedOrderRow per queued order, each holding one ComponentRow per digital
// component once the order's details were read.
#include <QString>
#include <QVariant>

#include <algorithm>

// What a row's background says.
enum DeliveryHighlight : int { HighlightNone = 0, HighlightError = 1, HighlightHeld = 2 };

// The model's columns.
enum DeliveryColumn : int {
    ColumnName = 0,
    ColumnKey = 1,
    ColumnStatusCode = 2,
    ColumnSpare = 3,
    ColumnQueued = 4,
    ColumnStatus = 5,
    ColumnProgress = 6,
    DeliveryColumnCount = 7,
};

// The seconds a failed order and a failed component wait before a retry.
constexpr int kOrderRetrySeconds = 120;
constexpr int kComponentRetrySeconds = 300;

// "57%", or nothing when there is no progress text or no percentage.
QVariant DeliveryPercentage(const QString& progressText, float progress);
// The translated text of the queue's words.
QString DeliveryText(const char* text);

namespace delivery {

class QueueRow {
public:
    QueueRow() = default;
    QueueRow(const QueueRow&) = delete;
    QueueRow& operator=(const QueueRow&) = delete;
    virtual ~QueueRow();

    virtual QueueRow* child(int index) const;
    virtual int childCount() const;
    int columnCount() const { return DeliveryColumnCount; }
    virtual QVariant data(int column, int role) const;
    virtual int highlight() const { return HighlightNone; }
    virtual int indexOf(const QueueRow* child) const;
    virtual QueueRow* parent() const { return nullptr; }
    virtual int row() const { return 0; }
};

// The highlight of an order's or a component's status.
int StatusHighlight(int status);

// The place of child among rows (a vector of unique pointers), -1 when absent.
template <class Rows>
int RowPosition(const Rows& rows, const QueueRow* child) {
    const auto it = std::find_if(rows.begin(), rows.end(), [child](const auto& row) { return row.get() == child; });
    return it == rows.end() ? -1 : int(it - rows.begin());
}

} // namespace delivery
