#include "document/model/StoreTypes.h"

#include "base/SystemUtils.h"

namespace {

// The leading decimal number of a text, read as the C library's wtoi reads it
// (leading blanks and a sign allowed); 0 when there is none.
long long LeadingNumber(const QString& text) {
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    long long n = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        if (n < 1000000000000LL)
            n = n * 10 + (text[i].unicode() - '0');
    return negative ? -n : n;
}

} // namespace

CreationStamp NewCreationStamp() {
    CreationStamp stamp;
    stamp.Absent = false;
    QDateTime now = QDateTime::currentDateTimeUtc();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    stamp.CreatedAt = now;
    stamp.CreatedBy = GetUserAtComputer();
    return stamp;
}

bool PoseLess::operator()(const QString& a, const QString& b) const {
    const long long na = LeadingNumber(a);
    const long long nb = LeadingNumber(b);
    if (na != 0 || nb != 0) {
        if (na == 0)
            return false;
        if (nb == 0)
            return true;
        return na < nb;
    }
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}
