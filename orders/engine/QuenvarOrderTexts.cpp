// The texts of the order list that are read apart from the rows: display
// names, item texts and product options.
#include "base/TextUtils.h"
#include "orders/engine/QuenvarDetailColumns.h"

namespace {

// The two overloads let the templates below cut either encoding with one call: QStringView takes
// signed sizes, std::string_view unsigned ones. The result only points into the given text, which
// must outlive it.
QStringView Slice(QStringView text, std::size_t from, std::size_t size) {
    return text.mid(static_cast<qsizetype>(from), static_cast<qsizetype>(size));
}

std::string_view Slice(std::string_view text, std::size_t from, std::size_t size) {
    return text.substr(from, size);
}

// The text without the blanks at either end.
template <class View>
View WithoutOuterBlanks(View text) {
    // Only the space character counts as a blank; tabs and line breaks stay. For " Ann " begin
    // stops at 1 and end at 4, which leaves three characters. In a text of blanks alone begin runs
    // up to end, and the slice is empty.
    std::size_t begin = 0;
    std::size_t end = static_cast<std::size_t>(text.size());
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    return Slice(text, begin, end - begin);
}

// The display name's rule over texts of one encoding, into name: built in
// one allocation, since the order list makes one name per item.
template <class View, class Text, class Append>
void ComposeDisplayName(View full, View first, View middle, View last, View uniqueId, Text& name, Append append) {
    full = WithoutOuterBlanks(full);
    first = WithoutOuterBlanks(first);
    middle = WithoutOuterBlanks(middle);
    last = WithoutOuterBlanks(last);
    const bool composed = !first.empty() || !middle.empty() || !last.empty();
    // The 6 covers the fixed characters at their most: two times ", " and the two blanks between
    // the name parts.
    name.reserve(static_cast<int>(full.size() + first.size() + middle.size() + last.size() + uniqueId.size() + 6));
    append(name, full);
    if (composed) {
        if (!name.isEmpty())
            name += ", ";
        // Both blanks are written whenever any part is present, so an empty middle name leaves two
        // of them between first and last name.
        append(name, first);
        name += ' ';
        append(name, middle);
        name += ' ';
        append(name, last);
    }
    if (!uniqueId.empty()) {
        if (!name.isEmpty())
            name += ", ";
        append(name, uniqueId);
    }
}

// A part of an item text with its escapes read.
QString ItemTextPart(QStringView part, QLatin1String escaped, QLatin1String plain) {
    // The copy is needed because replace works in place and the view's text belongs to the caller.
    QString text = part.toString();
    if (part.contains(escaped))
        text.replace(escaped, plain);
    return text;
}

} // namespace

QString QuenvarDisplayName(const QString& fullName, const QString& firstName, const QString& middleName,
                           const QString& lastName, const QString& uniqueId) {
    QString name;
    ComposeDisplayName(QStringView(fullName), QStringView(firstName), QStringView(middleName), QStringView(lastName),
                       QStringView(uniqueId), name,
                       [](QString& to, QStringView part) { to.append(part.data(), static_cast<int>(part.size())); });
    // The reserved name can be empty without being null; an empty result goes out as a null
    // QString, as in the UTF-8 variant.
    return name.isEmpty() ? QString() : name;
}

// Trimming single bytes works on UTF-8, since the space byte is never part of a longer character.
// The name is composed as bytes in the caller's buffer, which holds them after the call, and is
// decoded once at the end.
QString QuenvarDisplayNameFromUtf8(std::string_view fullName, std::string_view firstName, std::string_view middleName,
                                   std::string_view lastName, std::string_view uniqueId, QByteArray& buffer) {
    buffer.clear();
    ComposeDisplayName(
            fullName, firstName, middleName, lastName, uniqueId, buffer,
            [](QByteArray& to, std::string_view part) { to.append(part.data(), static_cast<int>(part.size())); });
    return buffer.isEmpty() ? QString() : QString::fromUtf8(buffer.constData(), buffer.size());
}

OrderItemTexts ParseQuenvarItemTexts(const QString& text) {
    OrderItemTexts texts;
    const QStringView all(text);
    // The bound includes size, so an empty text or one ending in "|" gives a last empty part,
    // which has no colon and is skipped. For "a:1|b:2" start goes 0, 4, 8 and the loop ends past
    // the size of 7.
    for (int start = 0; start <= all.size();) {
        int end = static_cast<int>(all.indexOf(QLatin1Char('|'), start));
        if (end < 0)
            end = static_cast<int>(all.size());
        const QStringView part = all.mid(start, end - start);
        const int colon = static_cast<int>(part.indexOf(QLatin1Char(':')));
        // The first colon splits, so "a:b:c" has the name "a" and the value "b:c". Escapes are
        // read only after the split; read earlier, an escaped separator would cut the text.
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
        // The loop relies on NextCsvField taking the field off rest, which is why it works on a
        // copy. The second call leaves the value in field.
        QString field = TrimSpaces(NextCsvField(rest, QLatin1Char(',')));
        const QString name = TrimSpaces(NextCsvField(field, QLatin1Char('='))).toLower();
        // The first of equal names stays here too, and equality is tested on lower-case names: of
        // "Version=A,version=B" only "A" is kept.
        if (name.isEmpty() || options.contains(name))
            continue;
        field.replace(QLatin1String("&comma;"), QLatin1String(","));
        options.insert(name, field);
    }
    return options;
}
