/*
 * Fills a design text with field values while keeping its formatting. FillRichText takes a
 * snapshot of the characters, paragraph formats and runs, empties the text down to its closing
 * mark and lets RichTextExpander write the output while walking the snapshot. Fields begin with
 * "@" (a value) or "^" (formatting), "{...}" chooses between two parts and "[...]" repeats over
 * the source's items. A formatting field writes no text: it changes the snapshot's runs, so the
 * source must be expanded from left to right. At the end the object gets a new key derived from
 * the result.
 */
#include "render/RichTextFields.h"

#include "base/archive/Md5.h"
#include "document/fields/FieldExpander.h"
#include "imaging/design/Text.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <map>

using pmvImage::ParagraphFormat;
using pmvImage::TextBody;
using pmvImage::TextFormat;

namespace {

// The code page of inserted field values: the system's 8-bit code page,
// which is UTF-8 here.
constexpr std::uint16_t kSystemCodePage = 65001;
constexpr int kMaxFaceLength = 31;
constexpr std::uint32_t kEffectBits =
        TextFormat::MaskBold | TextFormat::MaskItalic | TextFormat::MaskUnderline | TextFormat::MaskStrike;

// ---- Format specifications ---------------------------------------------------------------

bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Three decimal numbers separated by anything else: red, green, blue, each
// modulo 256; missing numbers read as 0.
std::uint32_t ReadColour(const QString& text) {
    // "255,128,0" gives 255 | 128 << 8 | 0 = 0x0080FF: red lies in the lowest byte.
    int values[3] = {0, 0, 0};
    int index = 0;
    int i = 0;
    while (index < 3 && i < text.size()) {
        if (!text[i].isDigit()) {
            ++i;
            continue;
        }
        long value = 0;
        while (i < text.size() && text[i].isDigit()) {
            // Reducing at each digit gives the same remainder as reducing once and keeps long
            // numbers from overflowing: "300" goes 3, 30, 300 % 256 = 44.
            value = (value * 10 + text[i].digitValue()) % 256;
            ++i;
        }
        values[index++] = static_cast<int>(value);
    }
    return std::uint32_t(values[0]) | (std::uint32_t(values[1]) << 8) | (std::uint32_t(values[2]) << 16);
}

} // namespace

// Reads directives made of one or more slashes, a letter in either case and what belongs to it.
// "/b/i-/c 255,0,0" gives bold 1, italic -1 and colour 0x0000FF. For the effects 1 means on and -1
// off; a field that no directive names keeps its default.
FormatSpec ParseFormatSpec(const QString& text) {
    FormatSpec spec;
    int i = 0;
    const int n = text.size();
    auto untilSlash = [&](int from) {
        int end = text.indexOf(QLatin1Char('/'), from);
        return end < 0 ? n : end;
    };
    auto skipColonBlanks = [&] {
        while (i < n && (text[i] == QLatin1Char(':') || text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
            ++i;
    };
    for (;;) {
        while (i < n && IsBlank(text[i]))
            ++i;
        const int slashes = i;
        while (i < n && text[i] == QLatin1Char('/'))
            ++i;
        // Reading ends at the first character that is not a slash, so in "/bi" the "i" is ignored;
        // a slash at the very end names no directive.
        if (i == slashes || i >= n)
            break;
        const QChar letter = text[i++].toUpper();
        auto onOff = [&](int& field) {
            field = 1;
            if (i < n && text[i] == QLatin1Char('-')) {
                field = -1;
                ++i;
            }
            spec.any = true;
        };
        switch (letter.unicode()) {
        case 'B':
            onOff(spec.bold);
            break;
        case 'I':
            onOff(spec.italic);
            break;
        case 'U':
            onOff(spec.underline);
            break;
        case 'S':
            onOff(spec.strikeout);
            break;
        case 'C': {
            skipColonBlanks();
            const int end = untilSlash(i);
            spec.colour = ReadColour(text.mid(i, end - i));
            spec.hasColour = true;
            spec.any = true;
            i = end;
            break;
        }
        case 'F': {
            skipColonBlanks();
            const int end = untilSlash(i);
            spec.face = text.mid(i, end - i).trimmed();
            spec.hasFace = true;
            spec.any = true;
            i = end;
            break;
        }
        case 'O': {
            long value = 0;
            for (int j = i; j < n && text[j].isDigit(); ++j)
                value = (value * 10 + text[j].digitValue()) % 256;
            spec.opacity = static_cast<std::uint8_t>(value);
            spec.hasOpacity = true;
            spec.any = true;
            // The number stays in the text, so no directive after it is read.
            break;
        }
        // An unknown letter is skipped; "/x/b" still turns bold on.
        default:
            break;
        }
    }
    if (!spec.any && i < n) {
        const int end = untilSlash(i);
        const QString rest = text.mid(i, end - i);
        if (!rest.isEmpty()) {
            spec.colour = ReadColour(rest);
            spec.hasColour = true;
        }
    }
    return spec;
}

namespace {

// ---- The design text ---------------------------------------------------------------------

struct RichTextSnapshot {
    QString text;
    std::map<int, ParagraphFormat> paragraphs; // by start
    std::map<int, TextFormat> runs;            // by start

    static RichTextSnapshot Read(const TextBody& body) {
        RichTextSnapshot snapshot;
        snapshot.text = body.text();
        // A run's effects are real values even where its mask leaves them out
        // (off), so text after a bold field or a bold run is not bold.
        snapshot.paragraphs[0] = body.paragraphFormat(0);
        // A paragraph starts after each "\r"; one that is the last character starts none, as
        // nothing follows it.
        for (int i = 0; i + 1 < snapshot.text.size(); ++i)
            if (snapshot.text[i] == QLatin1Char('\r'))
                snapshot.paragraphs[i + 1] = body.paragraphFormat(i + 1);
        for (const pmvImage::TextRun& run : body.enumRuns()) {
            TextFormat format = run.format;
            format.mask |= kEffectBits;
            snapshot.runs[run.start] = format;
        }
        return snapshot;
    }

    // Finds the entry that starts at or before the position: with starts 0, 5 and 9, position 7
    // gives upper_bound 9, and one step back is 5. A position before the first start gets the
    // first entry. The map must not be empty: Read always enters paragraph 0, and RunAt checks its
    // map.
    template <class Map>
    static const typename Map::mapped_type& InEffect(const Map& map, int position) {
        auto it = map.upper_bound(position);
        if (it != map.begin())
            --it;
        return it->second;
    }
    const ParagraphFormat& ParagraphAt(int position) const { return InEffect(paragraphs, position); }
    TextFormat RunAt(int position) const { return runs.empty() ? TextFormat() : InEffect(runs, position); }
};

struct Token {
    bool hasObject = false;
    QString object;
    QString field;
    bool quoted = false;
    bool optional = false;
    int end = 0; // the position after the token
};

// Regions found by the region parsers; [start, end) of each part.
struct Part {
    // Tells a part that is there but empty, as after the last bar in "{a|b|}", from one that is
    // missing.
    bool present = false;
    int start = 0;
    int end = 0;
    bool IsEmpty() const { return !present || start == end; }
};

struct Conditional {
    Part condition, then, otherwise;
    int end = 0;
};

struct Repeat {
    Part body, separator;
    int end = 0;
};

class RichTextExpander {
public:
    RichTextExpander(RichTextSnapshot& snapshot, TextBody& out, CInfoSource& source)
        : m_in(snapshot), m_text(snapshot.text), m_out(out), m_source(source) {}

    void Expand(int start, int end, bool allowRepeat);

private:
    QChar At(int i) const { return m_text[i]; }
    bool Is(int i, int end, char c) const { return i < end && m_text[i] == QLatin1Char(c); }

    Token ScanToken(int p, int end, QChar terminator) const;
    QString CollectName(int& p, int end, QChar terminator, bool& quoted, bool& ended) const;
    Conditional ParseConditional(int at, int end, bool allowRepeat) const;
    Repeat ParseRepeat(int at, int end) const;
    int SkipConditional(int at, int end, bool allowRepeat) const;

    bool Ask(const Token& token, QString& value);
    void AppendSourceRange(int start, int end);
    void SetParagraphFrom(int position);
    void InsertFieldValue(int position, const QString& value);
    void ApplyFormatField(int position, const QString& value);
    void InsertPlain(const QString& text);
    void MarkChar(int position);
    int OutputLength() const { return m_out.length(); }

    // Not const, because formatting fields change its runs; m_text refers into the same object,
    // whose characters stay as they are.
    RichTextSnapshot& m_in;
    const QString& m_text;
    TextBody& m_out;
    CInfoSource& m_source;
};

// Reads a name from p and leaves p behind it. `quoted` is set afresh for each name, `ended` only
// ever to true, when the terminator was found and consumed. The terminator ends a quoted name too;
// without it, a quote that is never closed takes everything up to `end`.
QString RichTextExpander::CollectName(int& p, int end, QChar terminator, bool& quoted, bool& ended) const {
    QChar closing;
    quoted = false;
    if (p < end && (At(p) == QLatin1Char('"') || At(p) == QLatin1Char('<'))) {
        quoted = true;
        closing = At(p) == QLatin1Char('"') ? QLatin1Char('"') : QLatin1Char('>');
        ++p;
    }
    const int start = p;
    while (p < end) {
        const QChar c = At(p);
        if (quoted && c == closing) {
            const QString name = m_text.mid(start, p - start);
            ++p;
            return name;
        }
        if (!terminator.isNull() && c == terminator) {
            const QString name = m_text.mid(start, p - start);
            ++p;
            ended = true;
            return name;
        }
        if (!quoted && IsFieldNameTerminator(c))
            break;
        ++p;
    }
    return m_text.mid(start, p - start);
}

// Reads `object:field(arguments)` from the position after the "@" or "^". Once the terminator has
// been consumed (ended), nothing behind it belongs to the token, so a following ":" or "(" is left
// as text.
Token RichTextExpander::ScanToken(int p, int end, QChar terminator) const {
    Token token;
    bool ended = false;
    QString name;
    if (Is(p, end, '?')) {
        token.optional = true;
        ++p;
        // After "?" a quote is an ordinary name character.
        const int start = p;
        while (p < end && At(p) != terminator && !IsFieldNameTerminator(At(p)))
            ++p;
        name = m_text.mid(start, p - start);
        if (p < end && !terminator.isNull() && At(p) == terminator) {
            ++p;
            ended = true;
        }
    } else {
        name = CollectName(p, end, terminator, token.quoted, ended);
    }
    if (!ended && Is(p, end, ':')) {
        ++p;
        token.hasObject = true;
        token.object = name;
        // Overwrites token.quoted: for `"a":b` the flag tells about b, not about the object name.
        name = CollectName(p, end, terminator, token.quoted, ended);
    }
    if (!ended && Is(p, end, '(')) {
        if (Is(p + 1, end, '(')) {
            ++p; // the second "(" stays a literal
        } else {
            // Arguments run to the first ")" and stay in the name with their parentheses;
            // "f(a(b)c)" stops after "b)". A ")" beyond `end` counts as none, and the name then
            // takes the rest of the range.
            const int close = m_text.indexOf(QLatin1Char(')'), p);
            if (close < 0 || close >= end) {
                name += m_text.mid(p, end - p);
                p = end;
            } else {
                name += m_text.mid(p, close + 1 - p);
                p = close + 1;
            }
        }
    }
    token.field = name;
    token.end = p;
    return token;
}

int RichTextExpander::SkipConditional(int at, int end, bool allowRepeat) const {
    return ParseConditional(at, end, allowRepeat).end;
}

// Splits "{condition|then|else}" into ranges without expanding anything. For "{a|b|c}" at 0 the
// condition is [1, 2), then [3, 4), otherwise [5, 6) and end 7. Braces in the condition do not
// nest: its first "|" or "}" ends it. When the closing brace is missing, `end` is the end of the
// range.
Conditional RichTextExpander::ParseConditional(int at, int end, bool allowRepeat) const {
    Conditional region;
    int p = at + 1;
    region.condition.present = true;
    region.condition.start = p;
    while (p < end && At(p) != QLatin1Char('}') && At(p) != QLatin1Char('|'))
        ++p;
    region.condition.end = p;
    // A part runs to "}" or (for the then-part) "|" at its level.
    auto part = [&](Part& into, bool stopAtBar) {
        into.present = true;
        into.start = p;
        while (p < end) {
            const QChar c = At(p);
            if (c == QLatin1Char('}') || (stopAtBar && c == QLatin1Char('|')))
                break;
            if (c == QLatin1Char('{')) {
                // "{{" is a literal brace and opens nothing. A real one is skipped with its whole
                // content, so an inner "|" or "}" does not end the outer part.
                if (Is(p + 1, end, '{'))
                    p += 2;
                else
                    p = SkipConditional(p, end, allowRepeat);
                continue;
            }
            if (allowRepeat && c == QLatin1Char('[')) {
                p = Is(p + 1, end, '[') ? p + 2 : ParseRepeat(p, end).end;
                continue;
            }
            ++p;
        }
        into.end = p;
    };
    if (Is(p, end, '|')) {
        ++p;
        part(region.then, true);
        if (Is(p, end, '|')) {
            ++p;
            part(region.otherwise, false);
        }
    }
    if (Is(p, end, '}'))
        ++p;
    region.end = p;
    return region;
}

// For "[@a|, ]" at 0 the body is [1, 3), the separator [4, 6) and end 7. Conditionals in the body
// are skipped whole, so their bars do not start the separator; allowRepeat is false for them,
// matching how Expand later treats the body.
Repeat RichTextExpander::ParseRepeat(int at, int end) const {
    Repeat region;
    int p = at + 1;
    region.body.present = true;
    region.body.start = p;
    while (p < end && At(p) != QLatin1Char(']') && At(p) != QLatin1Char('|')) {
        if (At(p) == QLatin1Char('{')) {
            p = Is(p + 1, end, '{') ? p + 2 : SkipConditional(p, end, false);
            continue;
        }
        ++p;
    }
    region.body.end = p;
    if (Is(p, end, '|')) {
        ++p;
        region.separator.present = true;
        region.separator.start = p;
        while (p < end && At(p) != QLatin1Char(']'))
            ++p;
        region.separator.end = p;
    }
    if (Is(p, end, ']'))
        ++p;
    region.end = p;
    return region;
}

// False for an empty name, a source without the value, and a value that is not a string; Expand
// then writes nothing for the field.
bool RichTextExpander::Ask(const Token& token, QString& value) {
    if (token.field.isEmpty())
        return false;
    const int flags = (token.quoted ? FieldFlagQuoted : 0) | (token.optional ? FieldFlagOptional : 0);
    VARIANT result;
    if (!m_source.GetValue(token.hasObject ? &token.object : nullptr, token.field, flags, result, FieldKindText) ||
        result.vt != VT_BSTR)
        return false;
    value = result.bstrVal;
    return true;
}

void RichTextExpander::SetParagraphFrom(int position) {
    m_out.setParagraphFormat(m_out.caret(), 1, m_in.ParagraphAt(position));
}

void RichTextExpander::AppendSourceRange(int start, int end) {
    if (start >= end)
        return;
    SetParagraphFrom(start);
    int p = start;
    while (p < end) {
        // upper_bound gives a start greater than p, so each turn moves on by at least one
        // character. For [2, 9) with runs at 0 and 5 the pieces are [2, 5) and [5, 9).
        auto next = m_in.runs.upper_bound(p);
        const int stop = next == m_in.runs.end() ? end : std::min(end, next->first);
        m_out.insertFormat(m_in.RunAt(p));
        m_out.insertText(m_text.mid(p, stop - p));
        p = stop;
    }
}

void RichTextExpander::InsertFieldValue(int position, const QString& value) {
    SetParagraphFrom(position);
    TextFormat format = m_in.RunAt(position);
    // The value takes the look of the "@" character but not its code page, which may differ from
    // the value's.
    format.mask |= TextFormat::MaskCodePage;
    format.codePage = kSystemCodePage;
    m_out.insertFormat(format);
    m_out.insertText(value);
}

void RichTextExpander::ApplyFormatField(int position, const QString& value) {
    SetParagraphFrom(position);
    const FormatSpec spec = ParseFormatSpec(value);
    if (!spec.any)
        return;
    TextFormat format = m_in.RunAt(position);
    if (spec.hasColour) {
        format.colour = spec.colour;
        format.mask |= TextFormat::MaskColour;
    }
    if (spec.hasOpacity) {
        format.opacity = spec.opacity;
        format.mask |= TextFormat::MaskOpacity;
    }
    if (spec.hasFace) {
        std::fill(std::begin(format.face), std::end(format.face), u'\0');
        const QString face = spec.face.left(kMaxFaceLength);
        for (int i = 0; i < face.size(); ++i)
            format.face[i] = face[i].unicode();
        format.mask |= TextFormat::MaskFace;
    }
    auto effect = [&](int setting, std::uint32_t bit, std::uint32_t mask) {
        if (setting == 0)
            return;
        format.effects = setting > 0 ? (format.effects | bit) : (format.effects & ~bit);
        format.mask |= mask;
    };
    effect(spec.bold, TextFormat::Bold, TextFormat::MaskBold);
    effect(spec.italic, TextFormat::Italic, TextFormat::MaskItalic);
    effect(spec.underline, TextFormat::Underline, TextFormat::MaskUnderline);
    effect(spec.strikeout, TextFormat::Strike, TextFormat::MaskStrike);
    // Starts a new run at the "^" that holds until the next run start: with runs at 0 and 20 and a
    // "^" at 7 it covers 7 to 19. In a repeated body the entry remains for the following items.
    m_in.runs[position] = format;
}

void RichTextExpander::InsertPlain(const QString& text) {
    if (!text.isEmpty())
        m_out.insertText(text);
}

void RichTextExpander::MarkChar(int position) {
    TextFormat format = m_out.format(position, 1);
    // Replaces the mask that was read, so that setFormat is asked for the mark alone.
    format.mask = TextFormat::MaskMarked;
    format.flags |= 1;
    m_out.setFormat(position, 1, format);
}

// Plain characters are not copied one by one: `literal` marks where the pending stretch begins,
// and flush writes it before anything else is inserted, which keeps the output in source order.
// After a field, conditional or repeat both i and literal move behind it, so its own notation is
// not written.
void RichTextExpander::Expand(int start, int end, bool allowRepeat) {
    int literal = start; // the pending run of literal characters
    auto flush = [&](int upTo) {
        AppendSourceRange(literal, upTo);
        literal = upTo;
    };
    int i = start;
    while (i < end) {
        const QChar c = At(i);
        if (c == QLatin1Char('@') || c == QLatin1Char('^')) {
            const bool format = c == QLatin1Char('^');
            flush(i);
            if (Is(i + 1, end, format ? '^' : '@')) { // doubled: one literal character
                literal = i + 1;
                i += 2;
                continue;
            }
            const Token token = ScanToken(i + 1, end, format ? QLatin1Char('^') : QChar());
            QString value;
            if (Ask(token, value)) {
                if (!format)
                    InsertFieldValue(i, value);
                else if (!value.isEmpty())
                    ApplyFormatField(i, value);
            }
            // Also reached when the source had no value, so an unanswered field disappears
            // together with its name.
            i = literal = std::max(token.end, i + 1);
            continue;
        }
        if (c == QLatin1Char('{')) {
            if (Is(i + 1, end, '{')) {
                flush(i + 1);
                literal = i + 2;
                i += 2;
                continue;
            }
            const Conditional region = ParseConditional(i, end, allowRepeat);
            // "{x}" and "{x||y}" both end here. Only the brace is passed over; what follows is
            // scanned as usual, so fields inside it still work.
            if (region.then.IsEmpty()) { // no conditional: the brace stays
                ++i;
                continue;
            }
            flush(i);
            const QString condition = m_text.mid(region.condition.start, region.condition.end - region.condition.start);
            // A condition holds when its text with the fields filled in is not empty. If it does
            // not hold and there is no else-part, nothing is written.
            const Part& chosen = ExpandFields(m_source, condition).isEmpty() ? region.otherwise : region.then;
            // Measured before the part is written. The last position is the closing mark left by
            // FillRichText, so length - 2 is the character in front of the part; with a length
            // below 2 there is none.
            const int length = OutputLength();
            if (chosen.present)
                Expand(chosen.start, chosen.end, allowRepeat);
            if (length >= 2)
                MarkChar(length - 2);
            i = literal = region.end;
            continue;
        }
        // Where repeats are not allowed "[" is plain text, which also keeps a repeat's body from
        // restarting the iteration it runs in.
        if (c == QLatin1Char('[') && allowRepeat) {
            if (Is(i + 1, end, '[')) {
                flush(i + 1);
                literal = i + 2;
                i += 2;
                continue;
            }
            flush(i);
            const Repeat region = ParseRepeat(i, end);
            bool rowOpen = false;
            m_source.ResetIteration();
            // Two items, an empty one and a third give: row name, body, separator, body, row
            // suffix, line break, row name, body. The empty item only ends a row, and the suffix
            // is written there.
            while (m_source.NextItem()) {
                if (m_source.IsCurrentEmpty()) {
                    if (rowOpen)
                        InsertPlain(m_source.GetCurrentRowSuffix());
                    InsertPlain(QStringLiteral("\r\n"));
                    rowOpen = false;
                    continue;
                }
                if (rowOpen) {
                    if (region.separator.present)
                        AppendSourceRange(region.separator.start, region.separator.end);
                } else {
                    InsertPlain(m_source.GetCurrentRowName());
                    rowOpen = true;
                }
                // Taken after the separator or row name, so the mark falls on the last character
                // of that lead-in when there is one.
                const int length = OutputLength();
                Expand(region.body.start, region.body.end, false);
                if (length >= 2)
                    MarkChar(length - 2);
            }
            m_source.EndIteration();
            i = literal = region.end;
            continue;
        }
        ++i;
    }
    flush(end);
}

void AppendLe32(Md5Context& context, std::int32_t value) {
    unsigned char bytes[4];
    qToLittleEndian<qint32>(value, bytes);
    context.Update(bytes, sizeof bytes);
}

// The old key goes in first, so equal texts in objects with different keys still get different
// keys, and filling twice changes the key again. The counts keep paragraph entries apart from run
// entries. Formats are hashed as raw struct bytes, so a change to either struct's layout changes
// the resulting keys.
QByteArray TextKey(const QByteArray& oldKey, const RichTextSnapshot& text) {
    Md5Context context;
    context.Update(oldKey.constData(), static_cast<std::size_t>(oldKey.size()));
    QByteArray characters(text.text.size() * 2, Qt::Uninitialized);
    for (int i = 0; i < text.text.size(); ++i)
        qToLittleEndian<quint16>(text.text[i].unicode(), characters.data() + 2 * i);
    context.Update(characters.constData(), static_cast<std::size_t>(characters.size()));
    AppendLe32(context, static_cast<std::int32_t>(text.paragraphs.size()));
    for (const auto& paragraph : text.paragraphs) {
        AppendLe32(context, paragraph.first);
        context.Update(&paragraph.second, sizeof(ParagraphFormat));
    }
    AppendLe32(context, static_cast<std::int32_t>(text.runs.size()));
    for (const auto& run : text.runs) {
        AppendLe32(context, run.first);
        context.Update(&run.second, sizeof(TextFormat));
    }
    QByteArray key(16, Qt::Uninitialized);
    context.Final(reinterpret_cast<unsigned char*>(key.data()));
    return key;
}

} // namespace

// The snapshot must be read before the text is emptied, as it is then the only copy of the source.
// Whether the source is multiple decides both if "[" repeats and if a Text object's layout is
// switched.
void FillRichText(pmvImage::TextBody& text, pmvImage::IImage& object, CInfoSource& source) {
    RichTextSnapshot snapshot = RichTextSnapshot::Read(text);
    const int n = snapshot.text.size();
    // The last character, the text's closing mark, stays where it is.
    text.setSelection(0, n - 1);
    text.setSelectedText(nullptr);
    text.setCaret(0);
    const bool multiple = source.IsMultiple();
    // Stops before the closing mark, which is still in the text and would otherwise be written
    // twice; max() turns an empty text into an empty range.
    RichTextExpander(snapshot, text, source).Expand(0, std::max(0, n - 1), multiple);
    if (multiple)
        if (auto* framed = dynamic_cast<pmvImage::Text*>(&object)) {
            pmvImage::TextLayoutSettings layout = framed->layout();
            layout.multipleLayout = 1;
            framed->setLayout(layout);
        }
    // Reads the text again, since the first snapshot holds the source characters, not the result.
    object.setKey(TextKey(object.key(), RichTextSnapshot::Read(text)));
}
