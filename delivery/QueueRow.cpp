/*
 * Supplies what a row without children or data answers, and the text, percentage and highlight
 * helpers that rows share.
 */
#include "delivery/QueueRow.h"

#include "delivery/DeliveryOrderEntry.h"

#include <QCoreApplication>

QString DeliveryText(const char* text) {
    return QCoreApplication::translate("DigitalDeliveryQueueModel", text);
}

QVariant DeliveryPercentage(const QString& progressText, float progress) {
    // Written as a negation so that a NaN shows nothing either, like 0 and the -1 an order row
    // starts with.
    if (progressText.isEmpty() || !(progress > 0.0f))
        return QVariant();
    // No decimals are kept, so 56.7 gives "57%" and 0.4 gives "0%".
    return QString::number(double(progress), 'f', 0) + QLatin1Char('%');
}

namespace delivery {

QueueRow::~QueueRow() = default;

QueueRow* QueueRow::child(int) const {
    return nullptr;
}

int QueueRow::childCount() const {
    return 0;
}

QVariant QueueRow::data(int, int) const {
    return QVariant();
}

int QueueRow::indexOf(const QueueRow*) const {
    return -1;
}

int StatusHighlight(int status) {
    switch (status) {
    case DeliveryHeld:
        return HighlightHeld;
    case DeliveryFailed:
        return HighlightError;
    default:
        return HighlightNone;
    }
}

} // namespace delivery
