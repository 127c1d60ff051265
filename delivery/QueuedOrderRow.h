#pragma once
// delivery::QueuedOrderRow: one queued order of the delivery queue model, a
// child of the QueueRootRow, holding a ComponentRow per digital component
// once the order's details were read.
#include "delivery/ComponentRow.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class DigitalDeliveryQueueModel;

namespace delivery {

class QueueRootRow;

class QueuedOrderRow : public QueueRow {
public:
    QueuedOrderRow(QueueRootRow* parent, const DeliveryOrderEntry& entry);

    QueueRow* child(int index) const override;
    int childCount() const override { return int(components.size()); }
    QVariant data(int column, int role) const override;
    int highlight() const override;
    int indexOf(const QueueRow* child) const override;
    QueueRow* parent() const override;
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

    ComponentRow* FindComponent(int componentId, int* row = nullptr) const;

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
    std::vector<std::unique_ptr<ComponentRow>> components;

private:
    void MergeComponents(DigitalDeliveryQueueModel& model, int row, const std::vector<DeliveryComponentEntry>& entries);
    QString StatusText() const;
    QVariant ProgressColumn() const;

    QueueRootRow* m_parent;
};

} // namespace delivery
