#include "document/fields/FieldExpander.h"

#include "document/fields/InfoSource.h"

namespace {

constexpr int kFieldQuoted = 1;
constexpr int kFieldOptional = 2;
constexpr int kTextKind = 0;

int TokenFlags(const FieldToken& token) {
    return (token.quoted ? kFieldQuoted : 0) | (token.optional ? kFieldOptional : 0);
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
        VARIANT value;
        bool answered = false;
        if (!second.text.isEmpty()) {
            const QString object = first.text.isNull() ? QStringLiteral("") : first.text;
            answered = source.GetValue(&object, second.text, TokenFlags(second), value, kTextKind);
        } else {
            answered = source.GetValue(nullptr, first.text, TokenFlags(first), value, kTextKind);
        }
        if (answered && value.vt == VT_BSTR)
            result += value.bstrVal;
    }
    return result;
}
