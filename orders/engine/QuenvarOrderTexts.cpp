// The texts of the order list that are read apart from the rows: display
// names, item texts and product options.
#include "base/TextUtils.h"
#include "orders/engine/QuenvarDetailColumns.h"

QString QuenvarDisplayName(const QString& fullName, const QString& firstName, const QString& middleName,
                           const QString& lastName, const QString& uniqueId) {
    const QString first = TrimSpaces(firstName);
    const QString middle = TrimSpaces(middleName);
    const QString last = TrimSpaces(lastName);
    const QString composed = first.isEmpty() && middle.isEmpty() && last.isEmpty()
                                     ? QString()
                                     : first + QLatin1Char(' ') + middle + QLatin1Char(' ') + last;
    QString name = TrimSpaces(fullName);
    if (name.isEmpty())
        name = composed;
    else if (!composed.isEmpty())
        name += QLatin1String(", ") + composed;
    if (!uniqueId.isEmpty()) {
        if (!name.isEmpty())
            name += QLatin1String(", ");
        name += uniqueId;
    }
    return name;
}

OrderItemTexts ParseQuenvarItemTexts(const QString& text) {
    OrderItemTexts texts;
    for (const QString& part : text.split(QLatin1Char('|'))) {
        const int colon = part.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        QString name = part.left(colon);
        QString value = part.mid(colon + 1);
        name.replace(QLatin1String("&colon;"), QLatin1String(":"));
        value.replace(QLatin1String("&upright;"), QLatin1String("|"));
        texts.emplace(std::move(name), std::move(value)); // the first of equal names stays
    }
    return texts;
}

QMap<QString, QString> ParseQuenvarProductOptions(const QString& text) {
    QMap<QString, QString> options;
    QString rest = text;
    while (!rest.isEmpty()) {
        QString field = TrimSpaces(NextCsvField(rest, QLatin1Char(',')));
        const QString name = TrimSpaces(NextCsvField(field, QLatin1Char('='))).toLower();
        if (name.isEmpty() || options.contains(name))
            continue;
        field.replace(QLatin1String("&comma;"), QLatin1String(","));
        options.insert(name, field);
    }
    return options;
}
