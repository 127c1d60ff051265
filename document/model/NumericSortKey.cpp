#include "document/model/NumericSortKey.h"

QString MakeNumericSortKey(const QString& a, const QString& b, const QString& c) {
    QString number;
    if (a.isEmpty()) {
        number = QStringLiteral("_");
    } else {
        int digits = 0;
        while (digits < a.size() && a[digits] >= QLatin1Char('0') && a[digits] <= QLatin1Char('9'))
            ++digits;
        if (digits == 0) {
            number = QStringLiteral("?");
        } else {
            // Leading zeros do not count; a run of digits beyond the 32-bit range
            // counts as 0, as the stored keys of older workstations have it.
            bool ok = false;
            const int value = a.left(digits).toInt(&ok);
            number = QString::number(ok ? value : 0).rightJustified(10, QLatin1Char(' '));
        }
    }
    return number + QLatin1Char('/') + a + QLatin1Char('/') + b + QLatin1Char('/') + c;
}
