/*
 * Compares and converts queue dates by their milliseconds from the zero date, and supplies the
 * current and elapsed time.
 */
#include "delivery/DeliveryClock.h"

#include <cmath>

namespace {

constexpr qint64 kHalfSecondMs = 500;

qint64 MsSinceZero(const QDateTime& date) {
    return date.isValid() ? DeliveryZeroDate().msecsTo(date) : 0;
}

} // namespace

QDateTime DeliveryZeroDate() {
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
}

bool DeliveryDatesEqual(const QDateTime& a, const QDateTime& b) {
    // 499 ms apart is equal, 500 ms is not.
    return std::llabs(MsSinceZero(b) - MsSinceZero(a)) < kHalfSecondMs;
}

bool IsDeliveryZeroDate(const QDateTime& date) {
    // The validity test is needed because an invalid date also counts as 0 and would compare
    // equal.
    return date.isValid() && DeliveryDatesEqual(date, DeliveryZeroDate());
}

qint64 DeliverySecondsBetween(const QDateTime& from, const QDateTime& to) {
    return qint64(std::round(double(MsSinceZero(to) - MsSinceZero(from)) / 1000.0));
}

QDateTime DeliveryDateFromStored(const QDateTime& stored) {
    if (!stored.isValid())
        return QDateTime();
    // Relabels the same date and time as UTC; a conversion would shift the hours by the local
    // offset.
    return QDateTime(stored.date(), stored.time(), Qt::UTC);
}

DeliveryClock::DeliveryClock() {
    m_started.start();
}

DeliveryClock::~DeliveryClock() = default;

QDateTime DeliveryClock::CurrentUtc() const {
    return QDateTime::currentDateTimeUtc();
}

qint64 DeliveryClock::MonotonicMs() const {
    // Counted from this object's construction, so values of two clocks cannot be compared.
    return m_started.elapsed();
}

const DeliveryClock& SystemDeliveryClock() {
    static const DeliveryClock clock;
    return clock;
}
