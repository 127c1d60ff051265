/*
 * Holds a component's stored values together with its live progress, and answers the QueueRow
 * questions from them. The public fields can be changed after construction; data reads them afresh
 * at each call.
 */
#pragma once
// delivery::ComponentRow: one digital component of a queued order, under its
// QueuedOrderRow.
#include "delivery/DeliveryOrderEntry.h"
#include "delivery/QueueRow.h"

#include <QDateTime>
#include <QString>

namespace delivery {

class QueuedOrderRow;

class ComponentRow : public QueueRow {
public:
    ComponentRow(QueuedOrderRow* parent, const DeliveryComponentEntry& entry);

    QVariant data(int column, int role) const override;
    int highlight() const override;
    QueueRow* parent() const override;
    int row() const override;

    int componentId = 0;
    int status = DeliveryNotProcessed;
    QDateTime statusTime;
    QString description;
    QString progressText;
    float progress = -1.0f;
    QString errorText;

private:
    // Not owned; row() dereferences it, so it must be non-null and outlive this row.
    QueuedOrderRow* m_parent;
};

} // namespace delivery
