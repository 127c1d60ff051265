#include "document/NumericSortKey.h"

QString MakeNumericSortKey(const QString& a, const QString& b, const QString& c)
{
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
      // Leading zeros do not count; a number too long for 64 bits keeps its
      // digits as written.
      bool ok = false;
      const qulonglong value = a.left(digits).toULongLong(&ok);
      number = (ok ? QString::number(value) : a.left(digits)).rightJustified(10, QLatin1Char(' '));
    }
  }
  return number + QLatin1Char('/') + a + QLatin1Char('/') + b + QLatin1Char('/') + c;
}
