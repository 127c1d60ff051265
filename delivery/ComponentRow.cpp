/*
 * Supplies the display text of one component's line in the queue. The constructor copies the
 * entry's stored values, while progressText and progress start at their defaults, and data puts
 * live progress text ahead of the stored status. Position and parent come from the owning
 * QueuedOrderRow.
 */
#include "delivery/ComponentRow.h"

#include "delivery/QueuedOrderRow.h"

namespace delivery {
namespace {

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

} // namespace

ComponentRow::ComponentRow(QueuedOrderRow* parent, const DeliveryComponentEntry& entry)
    : componentId(entry.componentId), status(entry.status), statusTime(entry.statusDate),
      description(entry.description), errorText(entry.errorLog), m_parent(parent) {}

QVariant ComponentRow::data(int column, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (column) {
    case ColumnName:
        return description.isEmpty() ? DeliveryText("Component %1").arg(componentId) : description;
    case ColumnStatus:
        return progressText.isEmpty() ? ComponentStatusWord(status) : progressText;
    case ColumnProgress:
        // An error text takes the place of the percentage, so a component with an error shows the
        // reason in this column.
        return errorText.isEmpty() ? DeliveryPercentage(progressText, progress) : QVariant(errorText);
    default:
        return QVariant();
    }
}

int ComponentRow::highlight() const {
    return StatusHighlight(status);
}

QueueRow* ComponentRow::parent() const {
    return m_parent;
}

int ComponentRow::row() const {
    // Asked of the parent each time, so the number stays right when rows before this one come or
    // go.
    return m_parent->indexOf(this);
}

} // namespace delivery
