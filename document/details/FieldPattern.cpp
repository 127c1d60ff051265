// Resolution of "@" field references and expansion of display-name patterns
// such as "@lastname, @firstname{@email| <@email>}".
#include "document/details/DetailFields.h"

#include "base/TextUtils.h"

namespace {

// Expands display-name patterns with the detail values of a record. ExpandFieldPattern scans the
// pattern once from left to right, copies plain characters, calls itself for the parts of a brace
// block and hands each "@" name to AppendReference. GetPatternFieldValue then resolves the name
// through ResolveFieldRef and fetches the text. One fixed pattern bypasses the scan and lists all
// fields, and MakeDetailTexts with FieldListText builds such a list from texts prepared
// beforehand.
struct Synonym {
    const char* name;
    int special;
};

// Searched in this order; "sort" comes before "height".
const Synonym kFieldSynonymTable[] = {
        {"name", DetailSpecialFullName},         {"firstname", DetailSpecialFirstName},
        {"first-name", DetailSpecialFirstName},  {"surname", DetailSpecialLastName},
        {"lastname", DetailSpecialLastName},     {"last-name", DetailSpecialLastName},
        {"middlename", DetailSpecialMiddleName}, {"middle-name", DetailSpecialMiddleName},
        {"birthdate", DetailSpecialBirthDate},   {"birthday", DetailSpecialBirthDate},
        {"unique", DetailSpecialUniqueId},       {"order", DetailSpecialOrder},
        {"password", DetailSpecialPassword},     {"email", DetailSpecialEmail},
        {"e-mail", DetailSpecialEmail},          {"sort", DetailSpecialSort},
        {"height", DetailSpecialHeight},
};

// A hyphen is not in the list, so "@first-name" is read as one name, as the synonyms need. A field
// name with a space or a dot in it has to be written in the "@<...>" or quoted form.
bool IsNameTerminator(QChar c) {
    static const QString kPatternNameTerminators = QStringLiteral(" !~@#$%^&()[]{}\\|:;,.<>?/+\r\n");
    return kPatternNameTerminators.contains(c);
}

bool Is(const QString& name, const char* word) {
    return name.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

QString FirstChar(const QString& text) {
    return text.left(1);
}

} // namespace

FieldRef ResolveFieldRef(const QString& name, bool skipSynonyms, const DetailsFields& fields) {
    FieldRef ref;
    if (!skipSynonyms) {
        for (const Synonym& synonym : kFieldSynonymTable)
            if (Is(name, synonym.name)) {
                ref.special = synonym.special;
                break;
            }
        // The role wins only when a field of the set carries it. Otherwise the word is tried as a
        // field name, and ref.special stays set so that GetPatternFieldValue can still work out a
        // first, last or middle name.
        if (ref.special != 0 && fields.HasSpecial(ref.special)) {
            ref.key = fields.GetBySpecial(ref.special).Key;
            return ref;
        }
    }
    if (fields.HasName(name))
        ref.key = fields.GetByName(name).Key;
    return ref;
}

// Has three outcomes: a text, VT_EMPTY for a known field without a value to show, and VT_ERROR for
// a name that means nothing here. AppendReference adds no text for the last two.
VARIANT GetPatternFieldValue(const QString& name, bool skipSynonyms, const DetailsFields& fields,
                             const DetailsValues& values, const QString& nameText, const QString& keyText) {
    const FieldRef ref = ResolveFieldRef(name, skipSynonyms, fields);
    if (!ref.key.isEmpty()) {
        const DetailField& field = fields.Lookup(ref.key);
        if (field.Type == DetailTypeKey)
            return VARIANT();
        const VARIANT& value = values.Lookup(ref.key);
        // Must come before DetailFieldText, which would turn an empty Integer value into "0".
        if (value.vt == VT_EMPTY)
            return VARIANT();
        return VARIANT::FromBstr(DetailFieldText(value, field.Type));
    }
    switch (ref.special) {
    case DetailSpecialFirstName:
        return VARIANT::FromBstr(GetFirstNameValue(fields, values));
    case DetailSpecialLastName:
        return VARIANT::FromBstr(GetLastNameValue(fields, values));
    case DetailSpecialMiddleName:
        return VARIANT::FromBstr(GetMiddleNameValue(fields, values));
    case DetailSpecialNone:
        // The initials are not in the synonym table, so they also work when synonyms are skipped.
        // A real field of the same name has already been taken above and goes first.
        if (Is(name, "firstinitial"))
            return VARIANT::FromBstr(FirstChar(GetFirstNameValue(fields, values)));
        if (Is(name, "lastinitial"))
            return VARIANT::FromBstr(FirstChar(GetLastNameValue(fields, values)));
        if (Is(name, "middleinitial"))
            return VARIANT::FromBstr(FirstChar(GetMiddleNameValue(fields, values)));
        break;
    default:
        break;
    }
    // Tests for null and not for empty: an empty name is a valid answer, while a null one means
    // that the caller supplied none.
    if (Is(name, "name") && !nameText.isNull())
        return VARIANT::FromBstr(nameText);
    if (Is(name, "key") && !keyText.isNull())
        return VARIANT::FromBstr(keyText);
    return VARIANT::FromError(E_INVALIDARG);
}

namespace {

void AppendReference(QString& out, const QString& name, bool skipSynonyms, const DetailsFields& fields,
                     const DetailsValues& values, const QString& nameText, const QString& keyText) {
    if (name.isEmpty())
        return;
    const VARIANT value = GetPatternFieldValue(name, skipSynonyms, fields, values, nameText, keyText);
    if (value.vt != VT_EMPTY && value.vt != VT_ERROR)
        out += DetailValueToText(value);
}

QString ExpandListPattern(const DetailsFields& fields, const DetailsValues& values, const QString& nameText) {
    QString out = nameText;
    // Room for short values at once rather than growing at every field.
    out.reserve(nameText.size() + 24 * fields.GetCount());
    for (int i = 0; i < fields.GetCount(); ++i) {
        const DetailField& field = fields.GetAt(i);
        // A field without text still adds its separator: the name "Job" with the texts "" and "X"
        // gives "Job, , X".
        AppendFieldListText(out, DetailFieldText(values.Lookup(field.Key), field.Type));
    }
    return out;
}

} // namespace

// The separator depends on the list so far, not on the text, so empty texts at the very start
// leave no trace.
void AppendFieldListText(QString& list, const QString& text) {
    if (!list.isEmpty())
        list += QLatin1String(", ");
    list += text;
}

QString FieldListText(const QString& nameText, const QVector<QString>& texts) {
    // Counts two characters of separator per text: a name of 3 with texts of 4 and 5 reserves 3 +
    // 6 + 7 = 16. Given the fields from MakeDetailTexts, the result equals that of
    // ExpandListPattern.
    int size = nameText.size();
    for (const QString& text : texts)
        size += text.size() + 2;
    QString out = nameText;
    out.reserve(size);
    for (const QString& text : texts)
        AppendFieldListText(out, text);
    return out;
}

void MakeDetailTexts(const DetailsFields& fields, const DetailsValues& values, DetailTexts& texts) {
    texts.uniqueId = GetUniqueIdValue(fields, values);
    // Entry i belongs to field i of the set. Every entry is assigned again, so the same object can
    // be reused for record after record.
    texts.fields.resize(fields.GetCount());
    for (int i = 0; i < fields.GetCount(); ++i) {
        const DetailField& field = fields.GetAt(i);
        texts.fields[i] = DetailFieldText(values.Lookup(field.Key), field.Type);
    }
}

QString ExpandFieldPattern(const QString& pattern, const DetailsFields& fields, const DetailsValues& values,
                           const QString& nameText, const QString& keyText) {
    // Matches the whole pattern only; the same characters inside a longer pattern go through the
    // normal scan.
    if (pattern == QLatin1String("@<>[, ]"))
        return ExpandListPattern(fields, values, nameText);

    QString out;
    const int n = pattern.size();
    int i = 0;
    while (i < n) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('{')) {
            if (i + 1 < n && pattern[i + 1] == QLatin1Char('{')) {
                out += QLatin1Char('{');
                i += 2;
                continue;
            }
            // Takes the first closing brace, so blocks cannot be nested: an inner one would end
            // the outer. A brace that is never closed is copied as plain text.
            const int close = pattern.indexOf(QLatin1Char('}'), i + 1);
            if (close < 0) {
                out += c;
                ++i;
                continue;
            }
            // {condition|then|else}: the parts get no name or key text of the record.
            QString rest = pattern.mid(i + 1, close - i - 1);
            // Each call takes the next part off rest, so the order of the two calls matters and
            // what remains is the else part.
            const QString condition = NextCsvField(rest, QLatin1Char('|'));
            const QString thenPart = NextCsvField(rest, QLatin1Char('|'));
            const QString& elsePart = rest;
            const QString none;
            // The condition holds when it expands to any text at all, so an Integer field with the
            // value 0 counts as true.
            if (!ExpandFieldPattern(condition, fields, values, none, none).isEmpty())
                out += ExpandFieldPattern(thenPart, fields, values, none, none);
            else
                out += ExpandFieldPattern(elsePart, fields, values, none, none);
            i = close + 1;
            continue;
        }
        if (c != QLatin1Char('@')) {
            out += c;
            ++i;
            continue;
        }
        // "@": a field reference.
        if (i + 1 >= n)
            break; // a trailing "@" is dropped
        const QChar next = pattern[i + 1];
        // Must be tested before the plain form: "@" also ends a name, so "@@" would otherwise read
        // as an empty reference and vanish.
        if (next == QLatin1Char('@')) {
            out += QLatin1Char('@');
            i += 2;
            continue;
        }
        // This form skips the synonyms: "@<email>" finds a field named email, but not one that
        // merely has that role. Without the closing mark the rest of the pattern is taken as the
        // name.
        if (next == QLatin1Char('"') || next == QLatin1Char('<')) {
            const QChar closing = next == QLatin1Char('"') ? QLatin1Char('"') : QLatin1Char('>');
            const int start = i + 2;
            int end = pattern.indexOf(closing, start);
            const QString name = pattern.mid(start, (end < 0 ? n : end) - start);
            AppendReference(out, name, true, fields, values, nameText, keyText);
            i = end < 0 ? n : end + 1;
            continue;
        }
        int end = i + 1;
        // The terminator is not consumed, so the comma in "@lastname, @firstname" is copied by the
        // next round. Right after "@" it leaves an empty name, and "@ x" becomes " x".
        while (end < n && !IsNameTerminator(pattern[end]))
            ++end;
        AppendReference(out, pattern.mid(i + 1, end - i - 1), false, fields, values, nameText, keyText);
        i = end;
    }
    return out;
}

QString ExpandFieldPatternWith(const QString& pattern, const DetailsFields& fields, const DetailsValues& values,
                               const QString& nameText, const QString& keyText) {
    return ExpandFieldPattern(pattern, fields, values, nameText, keyText);
}

QString ExpandFieldPatternDefault(const QString& pattern, const DetailsFields& fields, const DetailsValues& values) {
    // The texts are null, so "@name" and "@key" add nothing unless a field answers to them.
    return ExpandFieldPattern(pattern, fields, values, QString(), QString());
}
