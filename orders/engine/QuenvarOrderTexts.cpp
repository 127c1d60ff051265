// The texts of the order list that are read apart from the rows: display
// names, item texts and product options.
#include "base/TextUtils.h"
#include "orders/engine/QuenvarDetailColumns.h"

namespace {

// The text without the blanks at either end.
QStringView WithoutOuterBlanks(QStringView text) {
    const QChar blank = QLatin1Char(' ');
    while (!text.isEmpty() && text.front() == blank)
        text = text.mid(1);
    while (!text.isEmpty() && text.back() == blank)
        text.chop(1);
    return text;
}

void AppendView(QString& text, QStringView part) {
    text.append(part.data(), static_cast<int>(part.size()));
}

// A part of an item text with its escapes read.
QString ItemTextPart(QStringView part, QLatin1String escaped, QLatin1String plain) {
    QString text = part.toString();
    if (part.contains(escaped))
        text.replace(escaped, plain);
    return text;
}

} // namespace

// Built in one allocation: the order list makes one name per item.
QString QuenvarDisplayName(const QString& fullName, const QString& firstName, const QString& middleName,
                           const QString& lastName, const QString& uniqueId) {
    const QStringView full = WithoutOuterBlanks(fullName);
    const QStringView first = WithoutOuterBlanks(firstName);
    const QStringView middle = WithoutOuterBlanks(middleName);
    const QStringView last = WithoutOuterBlanks(lastName);
    const bool composed = !first.isEmpty() || !middle.isEmpty() || !last.isEmpty();
    const QLatin1String separator(", ");
    QString name;
    name.reserve(static_cast<int>(full.size() + first.size() + middle.size() + last.size()) + uniqueId.size() + 6);
    AppendView(name, full);
    if (composed) {
        if (!name.isEmpty())
            name += separator;
        AppendView(name, first);
        name += QLatin1Char(' ');
        AppendView(name, middle);
        name += QLatin1Char(' ');
        AppendView(name, last);
    }
    if (!uniqueId.isEmpty()) {
        if (!name.isEmpty())
            name += separator;
        name += uniqueId;
    }
    return name.isEmpty() ? QString() : name;
}

OrderItemTexts ParseQuenvarItemTexts(const QString& text) {
    OrderItemTexts texts;
    const QStringView all(text);
    for (int start = 0; start <= all.size();) {
        int end = static_cast<int>(all.indexOf(QLatin1Char('|'), start));
        if (end < 0)
            end = static_cast<int>(all.size());
        const QStringView part = all.mid(start, end - start);
        const int colon = static_cast<int>(part.indexOf(QLatin1Char(':')));
        if (colon >= 0) {
            // The first of equal names stays.
            texts.emplace(ItemTextPart(part.left(colon), QLatin1String("&colon;"), QLatin1String(":")),
                          ItemTextPart(part.mid(colon + 1), QLatin1String("&upright;"), QLatin1String("|")));
        }
        start = end + 1;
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
