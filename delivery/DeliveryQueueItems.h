#pragma once
// The rows of the delivery queue model: a root holding one OrderItem per
// queued order, each holding one ComponentItem per digital component once
// the order's details were read. The items say what each column shows; the
// model (DigitalDeliveryQueueModel) owns the root and sends the
// notifications.
#include "delivery/DeliveryQueueEntries.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class DigitalDeliveryQueueModel;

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

class FooItem {
public:
    FooItem() = default;
    FooItem(const FooItem&) = delete;
    FooItem& operator=(const FooItem&) = delete;
    virtual ~FooItem();

    virtual FooItem* child(int index) const;
    virtual int childCount() const;
    int columnCount() const { return DeliveryColumnCount; }
    virtual QVariant data(int column, int role) const;
    virtual int highlight() const { return HighlightNone; }
    virtual int indexOf(const FooItem* child) const;
    virtual FooItem* parent() const { return nullptr; }
    virtual int row() const { return 0; }
};

class ComponentItem;
class OrderItem;

class FooRootItem : public FooItem {
public:
    // No bounds check: the model checks first.
    FooItem* child(int index) const override;
    int childCount() const override { return int(orders.size()); }
    int indexOf(const FooItem* child) const override;

    std::vector<std::unique_ptr<OrderItem>> orders;
};

class ComponentItem : public FooItem {
public:
    ComponentItem(OrderItem* parent, const DeliveryComponentEntry& entry);

    QVariant data(int column, int role) const override;
    int highlight() const override;
    FooItem* parent() const override;
    int row() const override;

    int componentId = 0;
    int status = DeliveryNotProcessed;
    QDateTime statusTime;
    QString description;
    QString progressText;
    float progress = -1.0f;
    QString errorText;

private:
    OrderItem* m_parent;
};

class OrderItem : public FooItem {
public:
    OrderItem(FooRootItem* parent, const DeliveryOrderEntry& entry);

    FooItem* child(int index) const override;
    int childCount() const override { return int(components.size()); }
    QVariant data(int column, int role) const override;
    int highlight() const override;
    int indexOf(const FooItem* child) const override;
    FooItem* parent() const override;
    int row() const override;

    // Takes the entry (the row's number under the root is row): merges its
    // components when it carries any, takes its key, status and queued flag,
    // marks the details loaded and notifies the changed columns. A failed
    // order keeps its status against the entry's "not processed": the
    // database cannot tell a failed e-mail request, and its retry waits.
    // The order may be tried again (heldElsewhere is cleared).
    void Update(DigitalDeliveryQueueModel& model, int row, const DeliveryOrderEntry& entry);

    // The component due next under the time: its id; 0 when every
    // component is done (the order's e-mail is due); -1 when a failed one
    // must still wait. Under the zero date no failed component is due.
    int NextComponent(const QDateTime& time) const;

    ComponentItem* FindComponent(int componentId, int* row = nullptr) const;

    int sequence = 0;
    int orderId = 0;
    QString orderKey;
    QString jobKey;
    QString jobName;
    int status = DeliveryNotProcessed;
    QDateTime statusTime;
    bool queued = true;
    bool detailsLoaded = false;
    // Another workstation held the order when a task of this one tried it:
    // the walk passes it over until the next update of the row.
    bool heldElsewhere = false;
    QString progressText;
    float progress = -1.0f;
    QString errorText;
    std::vector<std::unique_ptr<ComponentItem>> components;

private:
    void MergeComponents(DigitalDeliveryQueueModel& model, int row, const std::vector<DeliveryComponentEntry>& entries);
    QString StatusText() const;
    QVariant ProgressColumn() const;

    FooRootItem* m_parent;
};

// The seconds a failed order and a failed component wait before a retry.
constexpr int kOrderRetrySeconds = 120;
constexpr int kComponentRetrySeconds = 300;

// "57%", or nothing when there is no progress text or no percentage.
QVariant DeliveryPercentage(const QString& progressText, float progress);
// The translated text of the queue's words.
QString DeliveryText(const char* text);
