/*
 * Converts the moment to UTC before splitting it and zero-pads each part, so both stamps have a
 * fixed width and amzDate begins with dateStamp.
 */
#include "delivery/storage/S3Date.h"

S3Date S3Date::At(const QDateTime& utc) {
    const QDateTime time = utc.toUTC();
    const QDate day = time.date();
    const QTime clock = time.time();
    S3Date date;
    date.dateStamp = QString::asprintf("%04d%02d%02d", day.year(), day.month(), day.day()).toLatin1();
    date.amzDate = date.dateStamp +
                   QString::asprintf("T%02d%02d%02dZ", clock.hour(), clock.minute(), clock.second()).toLatin1();
    return date;
}
