#pragma once
// A delivery clock that moves only when told: both the UTC time and the
// monotonic milliseconds advance together.
#include "delivery/DeliveryClock.h"

class ManualDeliveryClock : public DeliveryClock {
public:
    QDateTime CurrentUtc() const override { return m_start.addMSecs(m_elapsedMs); }
    qint64 MonotonicMs() const override { return m_elapsedMs; }
    void Advance(qint64 ms) { m_elapsedMs += ms; }

private:
    QDateTime m_start = QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC);
    qint64 m_elapsedMs = 1000000;
};
