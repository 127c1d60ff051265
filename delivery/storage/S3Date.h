#pragma once
// The date of one signed storage request, in the two forms the signature
// uses: the day "yyyyMMdd" of the credential scope and the time stamp
// "yyyyMMddTHHmmssZ" of x-amz-date. Both come from one UTC time, so that the
// header, the scope and the string to sign agree.
#include <QByteArray>
#include <QDateTime>

struct S3Date {
    QByteArray dateStamp;
    QByteArray amzDate;

    // The time is taken as UTC.
    static S3Date At(const QDateTime& utc);
    static S3Date Now() { return At(QDateTime::currentDateTimeUtc()); }
};
