#include "document/fields/FieldExpander.h"

namespace {

int TokenFlags(const FieldToken& token) {
    return (token.quoted ? FieldFlagQuoted : 0) | (token.optional ? FieldFlagOptional : 0);
}

// One scanned field: "object:field" or a lone "field".
struct FieldReference {
    bool hasObject = false;
    QString object; // empty, never null, when hasObject
    QString field;
    int flags = 0;

    const QString* Object() const { return hasObject ? &object : nullptr; }
};

// A non-empty second token names the field and the first the object (which
// may be empty); otherwise the first token is the field. The flags are the
// field token's.
FieldReference ChooseReference(const FieldToken& first, const FieldToken& second) {
    FieldReference reference;
    const FieldToken& field = second.text.isEmpty() ? first : second;
    reference.field = field.text;
    reference.flags = TokenFlags(field);
    if (!second.text.isEmpty()) {
        reference.hasObject = true;
        reference.object = first.text.isNull() ? QStringLiteral("") : first.text;
    }
    return reference;
}

} // namespace

bool IsFieldNameTerminator(QChar c) {
    static const QString terminators = QStringLiteral(" !~@#$%^&()[]{}\\|:;,.<>?/+\r\n");
    return terminators.contains(c);
}

FieldToken ScanFieldToken(const QString& text, int& position) {
    FieldToken token;
    const int size = text.size();
    if (position < size && text[position] == QLatin1Char('?')) {
        token.optional = true;
        ++position;
    }
    QChar closing;
    if (position < size && text[position] == QLatin1Char('"'))
        closing = QLatin1Char('"');
    else if (position < size && text[position] == QLatin1Char('<'))
        closing = QLatin1Char('>');
    if (!closing.isNull()) {
        token.quoted = true;
        const int start = ++position;
        while (position < size && text[position] != closing)
            ++position;
        token.text = text.mid(start, position - start);
        if (position < size)
            ++position;
        return token;
    }
    const int start = position;
    while (position < size && !IsFieldNameTerminator(text[position]))
        ++position;
    token.text = text.mid(start, position - start);
    return token;
}

QString ExpandFields(CInfoSource& source, const QString& text) {
    if (!text.contains(QLatin1Char('@')))
        return text;
    QString result;
    result.reserve(text.size());
    const int size = text.size();
    int position = 0;
    while (position < size) {
        const QChar c = text[position];
        if (c != QLatin1Char('@')) {
            result += c;
            ++position;
            continue;
        }
        ++position;
        if (position >= size)
            break;
        if (text[position] == QLatin1Char('@')) {
            result += QLatin1Char('@');
            ++position;
            continue;
        }
        const int afterAt = position;
        const FieldToken first = ScanFieldToken(text, position);
        FieldToken second;
        if (position < size && text[position] == QLatin1Char(':')) {
            ++position;
            second = ScanFieldToken(text, position);
        }
        if (first.text.isEmpty() && second.text.isEmpty()) {
            position = afterAt;
            continue;
        }
        const FieldReference reference = ChooseReference(first, second);
        VARIANT value;
        if (source.GetValue(reference.Object(), reference.field, reference.flags, value, FieldKindText) &&
            value.vt == VT_BSTR)
            result += value.bstrVal;
    }
    return result;
}

VARIANT ResolveField(CInfoSource& source, const QString* token, bool fullResolution,
                     const HolderProperties& properties) {
    const int resolution = fullResolution ? FieldFlagFullResolution : 0;
    VARIANT result;
    if (!token) {
        if (!source.GetHolderValue(properties, nullptr, QStringLiteral(""), resolution, result, FieldKindHolder))
            result = VARIANT();
        return result;
    }
    QString text = *token;
    if (text.startsWith(QLatin1Char('@'))) {
        text.remove(0, 1);
        if (text.isEmpty())
            return result;
    }
    // The whole text as one name first: a holder may be named by a text that
    // the scanner would cut (a file path, "a.b").
    if (source.GetHolderValue(properties, nullptr, text, resolution, result, FieldKindHolder)) {
        if (result.vt != VT_UNKNOWN && result.vt != VT_EMPTY)
            result = VARIANT();
        return result;
    }
    result = VARIANT();
    int position = 0;
    const FieldToken first = ScanFieldToken(text, position);
    FieldToken second;
    if (!first.quoted && position < text.size() && text[position] == QLatin1Char(':')) {
        ++position;
        second = ScanFieldToken(text, position);
    }
    const FieldReference reference = ChooseReference(first, second);
    if (!source.GetHolderValue(properties, reference.Object(), reference.field, reference.flags | resolution, result,
                               FieldKindHolder))
        result = VARIANT();
    return result;
}
