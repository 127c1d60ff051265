#pragma once
// Dates of the delivery queue. A date is a UTC QDateTime; an invalid one is a
// date that did not read or convert. The zero date (1899-12-30 00:00 UTC,
// the epoch of the old stored day counts) stands for "no time": the first
// scheduling walk of an idle pass runs with it, and a status that never
// changed carries it. Two dates are equal when they differ by less than
// half a second; an invalid date counts as the zero date in differences.
//
// The clock is injectable: the controller and its model read the current
// time and the reload timer only through a DeliveryClock, so tests can move
// time on without waiting.
#include <QDateTime>
#include <QElapsedTimer>

QDateTime DeliveryZeroDate();
bool DeliveryDatesEqual(const QDateTime& a, const QDateTime& b);
// A valid date equal to the zero date.
bool IsDeliveryZeroDate(const QDateTime& date);
// Whole seconds from one date to a later one, rounded half away from zero.
qint64 DeliverySecondsBetween(const QDateTime& from, const QDateTime& to);
// A database DATETIME (UTC wall-clock) as a UTC date; invalid stays invalid.
QDateTime DeliveryDateFromStored(const QDateTime& stored);

class DeliveryClock {
public:
    DeliveryClock();
    virtual ~DeliveryClock();

    virtual QDateTime CurrentUtc() const;
    // Milliseconds of a monotonic clock.
    virtual qint64 MonotonicMs() const;

private:
    QElapsedTimer m_started;
};

// The system's clock.
const DeliveryClock& SystemDeliveryClock();
