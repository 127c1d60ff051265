// Item specifications: reading and writing the options text, the key string
// of a kind, folding products into options, and the package options text.
#include "document/orders/ItemSpec.h"

#include "base/TextUtils.h"

namespace {

const QLatin1String kComma("&comma;");

// The option key at each "%" position of a product key of the kind; an
// empty key for a position without one.
QStringList PositionKeys(int kind) {
    // Position 0 of a portrait is its template key, which belongs in the package code and not in
    // the options; the empty entry keeps the later positions in place.
    switch (kind) {
    case ItemSpecPortrait:
        return {QString(), QStringLiteral("item-key"), QStringLiteral("pose"), QStringLiteral("view")};
    case ItemSpecComposite:
    case ItemSpecGroup:
        return {QStringLiteral("subtype"), QStringLiteral("version")};
    default:
        return {};
    }
}

// The comma is replaced after the XML escaping, because otherwise the "&" of "&comma;" would be
// escaped as well. Values must not hold a plain comma, since Parse separates options at it.
QString EscapeValue(const QString& value) {
    return XmlEscape(value).replace(QLatin1Char(','), kComma);
}

// One pass over the value: "&comma;" and the named entities give their
// characters, "&#N;" and "&#xH;" the character they number; anything else
// stays as it stands (so an escaped "&amp;comma;" reads back as "&comma;").
QString UnescapeValue(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (int i = 0; i < value.size();) {
        if (value[i] == QLatin1Char('&')) {
            const int end = value.indexOf(QLatin1Char(';'), i + 1);
            // At least one character must stand between "&" and ";", so "&;" is copied as it is.
            if (end > i + 1) {
                const QString entity = value.mid(i, end - i + 1);
                if (entity == kComma) {
                    out += QLatin1Char(',');
                    i = end + 1;
                    continue;
                }
                if (entity.startsWith(QLatin1String("&#"))) {
                    bool ok = false;
                    const bool hex =
                            entity.size() > 3 && (entity[2] == QLatin1Char('x') || entity[2] == QLatin1Char('X'));
                    // Cuts off the prefix and the semicolon: "&#65;" has 5 characters and leaves 2
                    // from index 2, "65"; "&#x41;" has 6 and leaves 2 from index 3, "41". Both
                    // give "A".
                    const uint code = entity.mid(hex ? 3 : 2, entity.size() - (hex ? 4 : 3)).toUInt(&ok, hex ? 16 : 10);
                    if (ok && code > 0 && code <= 0x10FFFF) {
                        out += QString::fromUcs4(&code, 1);
                        i = end + 1;
                        continue;
                    }
                }
                // An unchanged result means the entity is unknown; then only the "&" is copied
                // below and reading goes on right after it.
                const QString named = XmlUnescape(entity);
                if (named != entity) {
                    out += named;
                    i = end + 1;
                    continue;
                }
            }
        }
        out += value[i++];
    }
    return out;
}

} // namespace

QString ItemSpecGroupName(int kind) {
    switch (kind) {
    case ItemSpecPortrait:
        return QStringLiteral("portrait");
    case ItemSpecComposite:
        return QStringLiteral("composite");
    case ItemSpecGroup:
        return QStringLiteral("group");
    default:
        return {};
    }
}

// Skips n separators and takes the text up to the next one. For "T%12%5" and n = 1 the first "%"
// is at 1, so the field runs from 2 up to the "%" at 4 and gives "12"; n = 3 finds no third
// separator and gives an empty text.
QString ItemSpecProduct::GetValue(int n) const {
    if (n == -1)
        return key;
    int from = 0;
    for (int i = 0; i < n; ++i) {
        const int next = key.indexOf(QLatin1Char('%'), from);
        if (next < 0)
            return {};
        from = next + 1;
    }
    const int end = key.indexOf(QLatin1Char('%'), from);
    return key.mid(from, end < 0 ? -1 : end - from);
}

// Each round takes one element off the front of the remaining text. In
// "<portrait>pose=2</portrait>" the name runs from 1 to the ">" at 9, the content starts at 10 and
// ends at the first "</portrait>". An element therefore cannot contain another of the same name.
ItemSpec ItemSpec::Parse(const QString& label, const QString& code, const QString& text, int copies) {
    ItemSpec spec;
    spec.label = label;
    spec.code = code;
    spec.copies = copies;
    QString rest = text;
    static const QString kBlanks = QStringLiteral(" \t\n\r");
    while (!rest.isEmpty()) {
        // Blanks come first, then "<"s; a blank after a "<" belongs to the name.
        int start = 0;
        while (start < rest.size() && kBlanks.contains(rest[start]))
            ++start;
        while (start < rest.size() && rest[start] == QLatin1Char('<'))
            ++start;
        int nameEnd = rest.indexOf(QLatin1Char('>'), start);
        if (nameEnd < 0)
            nameEnd = rest.size();
        const QString name = rest.mid(start, nameEnd - start);
        int contentStart = nameEnd;
        while (contentStart < rest.size() && rest[contentStart] == QLatin1Char('>'))
            ++contentStart;
        const QString closing = QStringLiteral("</") + name + QLatin1Char('>');
        const int close = rest.indexOf(closing, contentStart);
        // The groups read so far are kept.
        if (close < 0)
            break;
        QString content = rest.mid(contentStart, close - contentStart);
        rest = rest.mid(close + closing.size());
        while (!content.isEmpty()) {
            // Splitting comes before unescaping, so an escaped comma inside a value does not end
            // the option. What is left of the pair once the key is taken off is the value. A
            // repeated key overwrites the earlier value, and elements of the same name fill one
            // group.
            QString pair = NextCsvField(content, QLatin1Char(','));
            const QString key = NextCsvField(pair, QLatin1Char('='));
            spec.options[name][key] = UnescapeValue(pair);
        }
    }
    return spec;
}

QString ItemSpec::ToString() const {
    QString text;
    for (const auto& group : options) {
        if (group.second.empty())
            continue;
        text += QLatin1Char('<') + group.first + QLatin1Char('>');
        bool first = true;
        for (const auto& option : group.second) {
            if (!first)
                text += QLatin1Char(',');
            first = false;
            // Only the value is escaped, so group names and keys must not contain the separators
            // of the format.
            text += option.first + QLatin1Char('=') + EscapeValue(option.second);
        }
        text += QStringLiteral("</") + group.first + QLatin1Char('>');
    }
    return text;
}

// Writes a "%" for each position passed since the last value. A portrait with item-key 12, view 3
// and no pose gives "%12%%3": one sign to reach position 1, two more to reach position 3. Missing
// values at the end leave no trailing signs.
QString ItemSpec::GetKeyString(int kind) const {
    const auto group = options.find(ItemSpecGroupName(kind));
    if (ItemSpecGroupName(kind).isEmpty() || group == options.end())
        return {};
    const QStringList keys = PositionKeys(kind);
    QString text;
    int written = 0;
    for (int position = kind == ItemSpecPortrait ? 1 : 0; position < keys.size(); ++position) {
        const auto value = group->second.find(keys[position]);
        if (value == group->second.end() || value->second.isEmpty())
            continue;
        if (written < position)
            text += QString(position - written, QLatin1Char('%'));
        written = position;
        text += value->second;
    }
    return text;
}

QList<ItemSpec> ItemSpec::ParseList(const QList<ItemSpec>& specs) {
    QList<ItemSpec> result;
    for (const ItemSpec& s : specs) {
        // Writing and rereading the options yields a copy without the products, which the loop
        // below then folds in.
        ItemSpec t = Parse(s.label, s.code, s.ToString(), s.copies);
        for (const ItemSpecProduct& p : s.products) {
            const QStringList keys = PositionKeys(p.type);
            std::map<QString, QString> fields;
            QString keyText = p.key;
            QString templateKey;
            for (int position = 0; !keyText.isEmpty(); ++position) {
                const QString field = NextCsvField(keyText, QLatin1Char('%'));
                if (position == 0)
                    templateKey = field;
                // Empty fields and positions without an option key are skipped.
                if (position < keys.size() && !keys[position].isEmpty() && !field.isEmpty())
                    fields[keys[position]] = field;
            }
            // This creates the group even when the product has no fields, or an unnamed one for an
            // unknown kind; ToString leaves such empty groups out.
            auto& group = t.options[ItemSpecGroupName(p.type)];
            // insert does not replace an existing key, so the line's own options win over a
            // product's, and an earlier product wins over a later one of its kind.
            for (const auto& field : fields)
                group.insert(field);
            if (p.type == ItemSpecPortrait && t.code.isEmpty())
                t.code = templateKey;
            // A count of 1 is the default and changes nothing; otherwise the last product decides.
            // A line of 3 copies with products of 1 and 2 ends up with 2.
            if (p.copies != 1)
                t.copies = p.copies;
        }
        result.append(t);
    }
    return result;
}

// Turns "<a>x&comma;y</a><b>z</b>" into "x,y; z". Only the comma entity is translated; other
// entities stay as written.
QString PackageOptionsText(const QString& text) {
    QString result;
    int open = text.indexOf(QLatin1Char('<'));
    while (open >= 0) {
        const int close = text.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0)
            break;
        const QString tag = text.mid(open + 1, close - open - 1);
        if (tag.isEmpty())
            break;
        const QString closing = QStringLiteral("</") + tag + QLatin1Char('>');
        const int end = text.indexOf(closing, close + 1);
        if (end < 0)
            break;
        // Testing the result rather than the position means that empty elements at the start leave
        // no leading separator.
        if (!result.isEmpty())
            result += QStringLiteral("; ");
        result += text.mid(close + 1, end - close - 1).replace(kComma, QStringLiteral(","));
        open = text.indexOf(QLatin1Char('<'), end + closing.size());
    }
    return result;
}
