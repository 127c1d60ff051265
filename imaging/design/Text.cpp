/*
 * Holds styled text as one string that ends in a paragraph mark, with two sorted lists of starts
 * beside it, one for character runs and one for paragraphs; an item reaches up to the next item's
 * start. Edits cut runs at the edges of the range, shift or reformat the pieces, let mergeRuns
 * tidy the lists, then take a new stamp and call bodyChanged. Formats are queried either as
 * recorded or as drawn, with defaults filled in for what a run leaves unset. The body saves and
 * loads as tagged fields, and the two text objects at the end add their own layout field, common
 * data and effects around it.
 */
#include "imaging/design/Text.h"

#include "imaging/persistence/ByteCursor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>

namespace pmvImage {

const QUuid TextBody::RangeInterfaceId{"{369B7630-027D-44F5-BB9C-C074C57C7E63}"};
const QUuid TextBody::RunEnumId{"{F5535FEE-9C56-45C7-AC41-A913A6AB4DA5}"};
// A class id doubles as the object's type id in saved documents, so changing one would cut off the
// documents that already hold it.
const QUuid Text::ClassId{"{305D0C9E-B6B2-11D0-B5D8-A0332E90214F}"};
const QUuid Text::InterfaceId{"{305D0C9F-B6B2-11D0-B5D8-A0332E90214F}"};
const QUuid Text::LayoutInterfaceId{"{305D0CA1-B6B2-11D0-B5D8-A0332E90214F}"};
const QUuid FittedText::InterfaceId{"{369B7633-027D-44F5-BB9C-C074C57C7E63}"};
const QUuid CurvedText::ClassId{"{A0B1F360-20F9-4ECC-8825-45F31B5D257F}"};
const QUuid CurvedText::InterfaceId{"{A0B1F361-20F9-4ECC-8825-45F31B5D257F}"};

namespace {

// These numbers are written into documents and looked up again on loading, so a value in use must
// not be changed or given a new meaning. The body tags serve both kinds of text object; only the
// layout tag differs.
enum TextTag : std::uint16_t {
    TagBodyText = 0x0201,
    TagRuns = 0x0202,
    TagParagraphs = 0x0203,
    TagInsertFormat = 0x0204,
    TagLabels = 0x0205,
    TagTextLayout = 0x0211,
    TagCurvedLayout = 0x0221,
};

// The starting mask of a uniformity query, and the limit on what applyFormat adds to a run's mask,
// so a stray bit in a caller's format is not recorded.
constexpr std::uint32_t kAllFormatBits = TextFormat::MaskSize | TextFormat::MaskBold | TextFormat::MaskItalic |
                                         TextFormat::MaskUnderline | TextFormat::MaskStrike | TextFormat::MaskColour |
                                         TextFormat::MaskCodePage | TextFormat::MaskFace | TextFormat::MaskMarked |
                                         TextFormat::MaskOpacity;
// Only this bit of flags is compared and copied; the other bits stay as the run has them.
constexpr std::uint16_t kMarkedFlag = 1;

struct EffectBit {
    std::uint32_t mask;
    std::uint32_t effect;
};
// Each effect has a mask bit of its own, so a format can switch bold off and leave italic as it
// was.
constexpr EffectBit kEffectBits[] = {{TextFormat::MaskBold, TextFormat::Bold},
                                     {TextFormat::MaskItalic, TextFormat::Italic},
                                     {TextFormat::MaskUnderline, TextFormat::Underline},
                                     {TextFormat::MaskStrike, TextFormat::Strike}};

// The face record of a run drawn in kDefaultTextFace, zero-padded as
// drawnFormat writes it.
struct FaceRecord {
    // Sized from TextFormat's own face array, because sameBits compares the two over that full
    // size.
    char16_t face[std::size(TextFormat{}.face)] = {};
};
constexpr FaceRecord paddedDefaultFace() {
    FaceRecord record;
    for (std::size_t i = 0; i < std::size(kDefaultTextFace); ++i)
        record.face[i] = kDefaultTextFace[i];
    return record;
}
// Built at compile time, so a default face name too long for the record stops the build and cannot
// overrun it.
constexpr FaceRecord kDrawnDefaultFace = paddedDefaultFace();

// A set face bit with an empty name counts as no face, and such a run is drawn in the default
// face.
bool hasOwnFace(const TextFormat& run) {
    return (run.mask & TextFormat::MaskFace) && run.face[0] != 0;
}

// How a run's fields are compared: as recorded, or as the text draws them
// (drawnFormat). The drawn view reads each field in place, so a walk over
// many runs builds no drawn record per run.
struct RecordedFields {
    // Fields are taken whatever the run's mask says, so two runs can differ in a value that
    // neither of them has set.
    static TextFormat record(const TextFormat& run) { return run; }
    static double size(const TextFormat& run) { return run.size; }
    static std::uint32_t colour(const TextFormat& run) { return run.colour; }
    static std::uint16_t opacity(const TextFormat& run) { return run.opacity; }
    static const char16_t* face(const TextFormat& run) { return run.face; }
};
// These readers must give the same values as drawnFormat, since the first run goes through record
// and the later ones are read here. With opacity unset and stored as 0 in one run, and set to 255
// in the next, the drawn view finds them equal and the recorded view does not.
struct DrawnFields {
    static TextFormat record(const TextFormat& run) { return drawnFormat(run); }
    static double size(const TextFormat& run) { return drawnRunSize(run); }
    static std::uint32_t colour(const TextFormat& run) { return (run.mask & TextFormat::MaskColour) ? run.colour : 0; }
    static std::uint16_t opacity(const TextFormat& run) {
        return (run.mask & TextFormat::MaskOpacity) ? run.opacity : 255;
    }
    static const char16_t* face(const TextFormat& run) { return hasOwnFace(run) ? run.face : kDrawnDefaultFace.face; }
};

// The bits of `wanted` whose fields are equal in `first` (a record as
// `Fields` gives it) and in `run` read through `Fields`; the bits not
// wanted are left out unread.
template <class Fields>
std::uint32_t sameBits(const TextFormat& first, const TextFormat& run, std::uint32_t wanted) {
    std::uint32_t same = 0;
    if ((wanted & TextFormat::MaskSize) && first.size == Fields::size(run))
        same |= TextFormat::MaskSize;
    // Effects have no drawn default, so both views compare the stored bits directly.
    for (const EffectBit& e : kEffectBits)
        if ((wanted & e.mask) && (first.effects & e.effect) == (run.effects & e.effect))
            same |= e.mask;
    if ((wanted & TextFormat::MaskColour) && first.colour == Fields::colour(run))
        same |= TextFormat::MaskColour;
    if ((wanted & TextFormat::MaskCodePage) && first.codePage == run.codePage)
        same |= TextFormat::MaskCodePage;
    // The charset belongs to the face. The whole array is compared, including what follows the
    // name's end, which is why the default face is padded with zeros.
    if ((wanted & TextFormat::MaskFace) && first.charset == run.charset &&
        std::memcmp(first.face, Fields::face(run), sizeof first.face) == 0)
        same |= TextFormat::MaskFace;
    if ((wanted & TextFormat::MaskMarked) && (first.flags & kMarkedFlag) == (run.flags & kMarkedFlag))
        same |= TextFormat::MaskMarked;
    if ((wanted & TextFormat::MaskOpacity) && first.opacity == Fields::opacity(run))
        same |= TextFormat::MaskOpacity;
    return same;
}

// Copies just the fields whose mask bits are set in `from`. A format with MaskBold set and effects
// 0 clears bold and touches neither italic nor size.
void applyFormat(TextFormat& to, const TextFormat& from) {
    const std::uint32_t m = from.mask;
    if (m & TextFormat::MaskSize)
        to.size = from.size;
    for (const EffectBit& e : kEffectBits)
        if (m & e.mask)
            to.effects = (to.effects & ~e.effect) | (from.effects & e.effect);
    if (m & TextFormat::MaskColour)
        to.colour = from.colour;
    if (m & TextFormat::MaskCodePage)
        to.codePage = from.codePage;
    if (m & TextFormat::MaskFace) {
        to.charset = from.charset;
        std::memcpy(to.face, from.face, sizeof to.face);
    }
    if (m & TextFormat::MaskMarked)
        to.flags = static_cast<std::uint16_t>((to.flags & ~kMarkedFlag) | (from.flags & kMarkedFlag));
    if (m & TextFormat::MaskOpacity)
        to.opacity = from.opacity;
    // Bits are added and never taken away: once a field has been set on a run it stays marked as
    // set.
    to.mask |= m & kAllFormatBits;
}

// Compares all the bytes, so values in fields the mask leaves unset count too, and runs that draw
// alike can still be kept apart.
bool sameRecord(const TextFormat& a, const TextFormat& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// ---- TextBody ----

// Shared by every new body until its first change copies it: a body made
// to be loaded is given its content whole, so making it costs no
// allocation of its own.
QSharedDataPointer<TextBody::Content> TextBody::freshContent() {
    static const QSharedDataPointer<Content> fresh = [] {
        QSharedDataPointer<Content> content(new Content);
        // The smallest valid body is one paragraph mark with one run and one paragraph at 0. The
        // lookups below step back one item from a search result and rely on that item at 0.
        content->text = QChar(kParagraphMark);
        content->runs = {{0, TextFormat()}};
        content->paragraphs = {{0, ParagraphFormat()}};
        return content;
    }();
    return fresh;
}

TextBody::TextBody() : m_body(freshContent()) {
    // New bodies share their content but not their stamp.
    restamp();
}

// A stamp need only be unique: each thread takes its stamps from a block of
// its own, so that taking one (three times for each text loaded) costs no
// atomic operation. Stamps start at 1.
void TextBody::restamp() {
    constexpr std::uint64_t kBlock = 4096;
    static std::atomic<std::uint64_t> s_taken{0};
    thread_local std::uint64_t t_next = 0;
    thread_local std::uint64_t t_end = 0;
    // Both counters start at 0, so a thread's first call claims a block. The first claim hands out
    // 1 to 4096 and the next one 4097 to 8192; stamps from different threads therefore say nothing
    // about which change came first.
    if (t_next == t_end) {
        t_next = s_taken.fetch_add(kBlock) + 1;
        t_end = t_next + kBlock;
    }
    m_stamp = t_next++;
}

// The new stamp is taken first, so that code run from bodyChanged already sees it.
void TextBody::changed() {
    restamp();
    bodyChanged();
}

// The highest position is that of the closing paragraph mark, so the result names an existing
// character. This needs a text that is never empty.
int TextBody::clampPos(int pos) const {
    return std::clamp(pos, 0, length() - 1);
}

// A negative count means up to the end. With length 10 and pos 7, both -1 and 5 give 3. The
// position must have been clamped before.
int TextBody::clampCount(int pos, int count) const {
    const int available = length() - pos;
    return count < 0 ? available : std::min(count, available);
}

QString TextBody::text(int pos, int count) const {
    // Unlike clampPos this allows the position just past the closing mark, which gives an empty
    // string.
    pos = std::clamp(pos, 0, length());
    return m_body->text.mid(pos, clampCount(pos, count));
}

void TextBody::setText(const QString& text) {
    m_body->text = text;
    if (!m_body->text.endsWith(QChar(kParagraphMark)))
        m_body->text += QChar(kParagraphMark);
    // The whole text becomes one run in the stored insertion format, whether or not that format is
    // pending.
    m_body->runs = {{0, m_insertFormat}};
    // Read before the list is replaced; every paragraph of the new text takes the old first
    // paragraph's format.
    const ParagraphFormat first = m_body->paragraphs.front().format;
    m_body->paragraphs = {{0, first}};
    // The closing mark is skipped because no paragraph follows it. For "a", mark, "b", mark the
    // starts are 0 and 2.
    for (int i = 0; i < m_body->text.size() - 1; ++i)
        if (m_body->text.at(i) == QChar(kParagraphMark))
            m_body->paragraphs.push_back({i + 1, first});
    m_caret = m_selStart = m_selEnd = 0;
    changed();
}

// Makes a run begin exactly at pos without changing how the text looks. With runs at 0 and 5,
// split(3) adds a run at 3 carrying the format of the run at 0. At the start or past the end there
// is nothing to cut.
void TextBody::split(int pos) {
    if (pos <= 0 || pos >= length())
        return;
    auto at = std::upper_bound(m_body->runs.begin(), m_body->runs.end(), pos,
                               [](int p, const Run& r) { return p < r.start; });
    const Run& before = *(at - 1);
    // The format is copied into a new Run before the insertion, which may move the storage that
    // `before` refers to.
    if (before.start != pos)
        m_body->runs.insert(at, Run{pos, before.format});
}

// Restores the list rules after an edit: starts rise strictly, begin at 0 and lie inside the text.
// Callers may leave several items at one start or items past the end, but the lists must already
// be in order.
void TextBody::mergeRuns() {
    QVector<Run> merged;
    for (const Run& r : m_body->runs) {
        if (r.start >= length())
            continue;
        // After a deletion several runs can share a start. Deleting 4 characters at 2 turns starts
        // 0, 3, 5 into 0, 2, 2, and the run from 5 is the one that covers what now stands at 2.
        if (!merged.empty() && merged.back().start == r.start)
            merged.back() = r; // the later run owns the text now at that position
        else if (!merged.empty() && sameRecord(merged.back().format, r.format))
            continue;
        else
            merged.push_back(r);
    }
    // The fallback format comes from the old list, so this must happen before that list is
    // overwritten.
    if (merged.empty() || merged.front().start != 0)
        merged.insert(merged.begin(), Run{0, m_body->runs.front().format});
    m_body->runs = std::move(merged);
    QVector<Paragraph> paragraphs;
    for (const Paragraph& p : m_body->paragraphs) {
        if (p.start >= length())
            continue;
        // Paragraphs with equal formats are not joined as runs are; only a shared start drops one.
        if (!paragraphs.empty() && paragraphs.back().start == p.start)
            paragraphs.back() = p;
        else
            paragraphs.push_back(p);
    }
    if (paragraphs.empty() || paragraphs.front().start != 0)
        paragraphs.insert(paragraphs.begin(), Paragraph{0, m_body->paragraphs.front().format});
    m_body->paragraphs = std::move(paragraphs);
}

void TextBody::insertAt(int pos, const QString& text) {
    // Returns before anything is touched, so an empty insertion gives no new stamp and no
    // notification.
    if (text.isEmpty())
        return;
    pos = clampPos(pos);
    const int n = text.size();
    // Cuts the run under pos so that its second half can move behind the new text.
    split(pos);
    // Taken before the starts move; paragraphs that the inserted marks open will inherit it.
    const ParagraphFormat paragraph = paragraphFormat(pos);
    // Looked up before the runs move: at the start the first run moves too.
    const TextFormat inserted = m_insertFormatPending ? m_insertFormat : runAt(pos > 0 ? pos - 1 : 0)->format;
    // A run starting at pos moves along with its text, while a paragraph starting at pos stays,
    // because the new text becomes part of that paragraph.
    for (Run& r : m_body->runs)
        if (r.start >= pos)
            r.start += n;
    for (Paragraph& p : m_body->paragraphs)
        if (p.start > pos)
            p.start += n;
    m_body->text.insert(pos, text);
    // With runs at 0 and 5 and two characters inserted at 3, the cut gives 0, 3, 5, the shift 0,
    // 5, 7, and this insertion 0, 3, 5, 7. If the new text took its neighbour's format, mergeRuns
    // reduces that to 0 and 7.
    m_body->runs.insert(std::upper_bound(m_body->runs.begin(), m_body->runs.end(), pos,
                                         [](int p, const Run& r) { return p < r.start; }),
                        Run{pos, inserted});
    for (int i = 0; i < n; ++i)
        if (text.at(i) == QChar(kParagraphMark)) {
            // The paragraph begins just after its mark. That position exists even for a mark at
            // the end of the insertion, since the closing mark still follows.
            const int start = pos + i + 1;
            m_body->paragraphs.insert(std::upper_bound(m_body->paragraphs.begin(), m_body->paragraphs.end(), start,
                                                       [](int p, const Paragraph& q) { return p < q.start; }),
                                      Paragraph{start, paragraph});
        }
    std::stable_sort(m_body->runs.begin(), m_body->runs.end(),
                     [](const Run& a, const Run& b) { return a.start < b.start; });
    mergeRuns();
    // Positions at the insertion point move behind the new text as well, so an empty selection
    // there stays empty.
    for (int* at : {&m_caret, &m_selStart, &m_selEnd})
        if (*at >= pos)
            *at += n;
    changed();
}

// The closing paragraph mark is never deleted.
void TextBody::deleteText(int pos, int count) {
    pos = clampPos(pos);
    // The second limit spares the closing mark: with length 10, pos 7 and count -1, clampCount
    // gives 3 and this reduces it to 2.
    count = std::min(clampCount(pos, count), length() - 1 - pos);
    if (count <= 0)
        return;
    m_body->text.remove(pos, count);
    // Starts behind the deleted part move back by count, starts inside it fall to pos, and starts
    // up to pos stay. The order is kept, as mergeRuns needs.
    auto collapse = [&](int& start) {
        if (start >= pos + count)
            start -= count;
        else if (start > pos)
            start = pos;
    };
    for (Run& r : m_body->runs)
        collapse(r.start);
    for (Paragraph& p : m_body->paragraphs)
        collapse(p.start);
    // Paragraph marks inside the deleted text are gone with their paragraphs.
    mergeRuns();
    for (int* at : {&m_caret, &m_selStart, &m_selEnd})
        collapse(*at);
    changed();
}

// Moving the caret drops a pending insertion format, so the next text typed follows its new
// neighbour. The text itself is unchanged, so no new stamp is taken.
void TextBody::setCaret(int pos) {
    m_caret = clampPos(pos);
    m_insertFormatPending = false;
}

// The start may lie after the end, for a selection made backwards; the caret goes to the end as
// given.
void TextBody::setSelection(int start, int end) {
    m_selStart = clampPos(start);
    m_selEnd = clampPos(end);
    m_caret = m_selEnd;
    m_insertFormatPending = false;
}

// A null text only deletes. The ends are put in order first, because deleteText would read a
// negative count as "up to the end".
void TextBody::setSelectedText(const QString* text) {
    const int from = std::min(m_selStart, m_selEnd);
    const int to = std::max(m_selStart, m_selEnd);
    deleteText(from, to - from);
    m_caret = m_selStart = m_selEnd = from;
    if (text)
        insertText(*text);
}

void TextBody::insertText(const QString& text) {
    // The caret is remembered because insertAt moves it as well; it is then placed behind the new
    // text from the old value.
    const int at = m_caret;
    insertAt(at, text);
    m_caret = clampPos(at + text.size());
}

void TextBody::insertFormat(const TextFormat& format) {
    // The fields the format leaves out keep what the next insertion would
    // take anyway: the format of the character before the caret.
    if (!m_insertFormatPending && length() > 1)
        m_insertFormat = runAt(m_caret > 0 ? m_caret - 1 : 0)->format;
    applyFormat(m_insertFormat, format);
    m_insertFormatPending = true;
    // With nothing but the closing mark there is no typed text to protect, so its run takes the
    // format at once.
    if (length() == 1)
        m_body->runs = {{0, m_insertFormat}};
    changed();
}

// Finds the first run that starts after pos and steps back one. With runs at 0, 4 and 9, positions
// 4 to 8 give the run at 4. The run at 0 keeps the step back inside the list.
QVector<TextBody::Run>::const_iterator TextBody::runAt(int pos) const {
    return std::upper_bound(m_body->runs.begin(), m_body->runs.end(), pos,
                            [](int p, const Run& r) { return p < r.start; }) -
           1;
}

// `Fields` reads each run's record as the caller compares it.
template <class Fields>
TextFormat TextBody::uniformFormat(int pos, int count) const {
    // Returns the first run's record with a mask that says which fields hold for the whole range,
    // not which were set. If bold ends halfway, the effects still show bold but MaskBold is clear.
    pos = clampPos(pos);
    // A count of 0 still describes the one character at pos.
    count = std::max(1, clampCount(pos, count));
    const int end = pos + count;
    const auto at = runAt(pos);
    TextFormat out = Fields::record(at->format);
    std::uint32_t uniform = kAllFormatBits;
    // Fields already found to differ are dropped from the wanted bits, so later runs are not
    // compared on them again.
    for (auto r = at + 1; r != m_body->runs.end() && r->start < end; ++r)
        uniform &= sameBits<Fields>(out, r->format, uniform);
    out.mask = uniform;
    return out;
}

TextFormat TextBody::format(int pos, int count) const {
    return uniformFormat<RecordedFields>(pos, count);
}

void TextBody::setFormat(int pos, int count, const TextFormat& format) {
    pos = clampPos(pos);
    count = clampCount(pos, count);
    // An empty range has no characters to format, so the format is kept for the next insertion.
    if (count == 0) {
        insertFormat(format);
        return;
    }
    // With both ends cut, no run crosses the edge of the range and whole runs can be changed. On a
    // single run of 10, setFormat(3, 4) cuts at 3 and 7 and changes only the run at 3.
    split(pos);
    split(pos + count);
    for (Run& r : m_body->runs)
        if (r.start >= pos && r.start < pos + count)
            applyFormat(r.format, format);
    mergeRuns();
    changed();
}

ParagraphFormat TextBody::paragraphFormat(int pos) const {
    pos = clampPos(pos);
    auto at = std::upper_bound(m_body->paragraphs.begin(), m_body->paragraphs.end(), pos,
                               [](int p, const Paragraph& q) { return p < q.start; });
    return (at - 1)->format;
}

// Here bit 0 of the result's mask says that all paragraphs in the range have one alignment; if it
// is clear, the alignment is merely the first paragraph's.
ParagraphFormat TextBody::paragraphFormat(int pos, int count) const {
    pos = clampPos(pos);
    const int end = pos + std::max(1, clampCount(pos, count));
    auto at = std::upper_bound(m_body->paragraphs.begin(), m_body->paragraphs.end(), pos,
                               [](int p, const Paragraph& q) { return p < q.start; }) -
              1;
    // A paragraph that never had an alignment set is drawn left-aligned: its
    // alignment field holds that 0.
    ParagraphFormat out = at->format;
    out.mask |= 1;
    for (auto next = at + 1; next != m_body->paragraphs.end() && next->start < end; ++next)
        if (next->format.alignment != out.alignment)
            out.mask &= ~1u;
    return out;
}

void TextBody::setParagraphFormat(int pos, int count, const ParagraphFormat& format) {
    pos = clampPos(pos);
    const int end = pos + std::max(1, clampCount(pos, count));
    for (int i = 0; i < m_body->paragraphs.size(); ++i) {
        const int start = m_body->paragraphs[i].start;
        const int next = i + 1 < m_body->paragraphs.size() ? m_body->paragraphs[i + 1].start : length();
        // A paragraph that the range only touches is aligned as a whole. A format without bit 0
        // sets nothing, though the body still counts as changed.
        if (next > pos && start < end && (format.mask & 1)) {
            m_body->paragraphs[i].format.mask |= 1;
            m_body->paragraphs[i].format.alignment = format.alignment;
        }
    }
    changed();
}

// A size that is unset, not finite, zero or negative is drawn as 1.0; others are held between
// 0.001 and 10, so 25 draws as 10.
double drawnRunSize(const TextFormat& run) {
    constexpr double kMinRunSize = 0.001;
    constexpr double kMaxRunSize = 10;
    if (!(run.mask & TextFormat::MaskSize) || !std::isfinite(run.size) || run.size <= 0)
        return 1.0;
    return std::clamp(run.size, kMinRunSize, kMaxRunSize);
}

TextFormat drawnFormat(const TextFormat& run) {
    TextFormat out = run;
    out.size = drawnRunSize(run);
    if (!(run.mask & TextFormat::MaskColour))
        out.colour = 0;
    if (!(run.mask & TextFormat::MaskOpacity))
        out.opacity = 255;
    // The whole padded array is copied, so that byte comparison with another default-face run
    // finds them equal.
    if (!hasOwnFace(run))
        std::copy(std::begin(kDrawnDefaultFace.face), std::end(kDrawnDefaultFace.face), out.face);
    out.mask |= TextFormat::MaskSize | TextFormat::MaskColour | TextFormat::MaskOpacity | TextFormat::MaskFace;
    return out;
}

// Without a pending format, the answer is the format of the character before the caret, or of the
// first character when the caret is at 0.
TextFormat TextBody::nextInsertionFormat() const {
    if (m_insertFormatPending || length() == 1)
        return m_insertFormat;
    return runAt(m_caret > 0 ? m_caret - 1 : 0)->format;
}

void TextBody::assignBody(const TextBody& other, ParagraphCopy paragraphs) {
    // Saved before the lists are replaced. KeepParagraphFormat gives this one format to every
    // incoming paragraph, even if the source's paragraphs differed.
    const ParagraphFormat first = m_body->paragraphs.front().format;
    m_body->text = other.m_body->text;
    m_body->runs = other.m_body->runs;
    m_body->paragraphs = other.m_body->paragraphs;
    if (paragraphs == ParagraphCopy::KeepParagraphFormat)
        for (Paragraph& p : m_body->paragraphs)
            p.format = first;
    m_insertFormat = other.m_insertFormat;
    m_insertFormatPending = other.m_insertFormatPending;
    m_body->labels = other.m_body->labels;
    m_caret = m_selStart = m_selEnd = 0;
    changed();
}

TextFormat TextBody::drawnFormat(int pos, int count) const {
    return uniformFormat<DrawnFields>(pos, count);
}

std::vector<TextRun> TextBody::enumRuns() const {
    std::vector<TextRun> runs;
    for (int i = 0; i < m_body->runs.size(); ++i) {
        // Runs store no length, so it comes from the next start. With length 10 and runs at 0 and
        // 4 the lengths are 4 and 6, the last one including the closing mark.
        const int next = i + 1 < m_body->runs.size() ? m_body->runs[i + 1].start : length();
        runs.push_back(TextRun{m_body->runs[i].start, next - m_body->runs[i].start, m_body->runs[i].format});
    }
    return runs;
}

void TextBody::saveBody(DocumentWriter& writer) const {
    writer.writeField(TagBodyText, [&](ByteWriter& text) { text.longText(m_body->text); });
    writer.writeField(TagRuns, [&](ByteWriter& runs) {
        // The list fields hold a count and then, for each item, its start and its record. loadBody
        // reads them in the same order, so both must change together.
        runs.u32(static_cast<std::uint32_t>(m_body->runs.size()));
        for (const Run& r : m_body->runs)
            runs.u32(static_cast<std::uint32_t>(r.start)).put(r.format);
    });
    writer.writeField(TagParagraphs, [&](ByteWriter& paragraphs) {
        paragraphs.u32(static_cast<std::uint32_t>(m_body->paragraphs.size()));
        for (const Paragraph& p : m_body->paragraphs)
            paragraphs.u32(static_cast<std::uint32_t>(p.start)).put(p.format);
    });
    writer.writeRecord(TagInsertFormat, m_insertFormat);
    // The field is left out when there are no labels; loading then gives an empty list.
    if (!m_body->labels.isEmpty()) {
        writer.writeField(TagLabels, [&](ByteWriter& labels) {
            labels.u32(static_cast<std::uint32_t>(m_body->labels.size()));
            for (const QString& l : m_body->labels)
                labels.longText(l);
        });
    }
}

// Everything is read into locals first, so a damaged field leaves the body
// as it was; what the fields leave out takes a new body's defaults.
void TextBody::loadBody(const FieldList& fields) {
    QString text;
    if (const Field* f = findField(fields, TagBodyText)) {
        ByteCursor c(f->bytes, QStringLiteral("text"));
        text = c.longText();
        if (!text.endsWith(QChar(kParagraphMark)))
            c.damaged(QStringLiteral("the text does not end in a paragraph mark"));
    } else {
        text = QString(QChar(kParagraphMark));
    }
    // Starts must begin at 0, rise strictly and stay inside the text.
    auto checkStart = [&](ByteCursor& c, std::uint32_t start, int previous) {
        // A previous of -1 marks the first item, which must start at 0. The upper bound is tested
        // on the unsigned value, so a huge number cannot pass as a negative start.
        if ((previous < 0 && start != 0) || (previous >= 0 && int(start) <= previous) ||
            start >= std::uint32_t(text.size()))
            c.damaged(QStringLiteral("a run outside the text"));
        return int(start);
    };
    QVector<Run> runs;
    if (const Field* f = findField(fields, TagRuns)) {
        ByteCursor c(f->bytes, QStringLiteral("text runs"));
        const std::uint32_t count = c.count(4 + sizeof(TextFormat));
        runs.reserve(int(count));
        int previous = -1;
        for (std::uint32_t i = 0; i < count; ++i) {
            previous = checkStart(c, c.u32(), previous);
            runs.push_back(Run{previous, c.record<TextFormat>()});
        }
        // A missing field means defaults, but a field that is there and empty is refused, since
        // lookups need a run at 0.
        if (runs.empty())
            c.damaged(QStringLiteral("no runs"));
    } else {
        runs = {{0, TextFormat()}};
    }
    QVector<Paragraph> paragraphs;
    if (const Field* f = findField(fields, TagParagraphs)) {
        ByteCursor c(f->bytes, QStringLiteral("paragraphs"));
        const std::uint32_t count = c.count(4 + sizeof(ParagraphFormat));
        paragraphs.reserve(int(count));
        int previous = -1;
        for (std::uint32_t i = 0; i < count; ++i) {
            previous = checkStart(c, c.u32(), previous);
            paragraphs.push_back(Paragraph{previous, c.record<ParagraphFormat>()});
        }
        if (paragraphs.empty())
            c.damaged(QStringLiteral("no paragraphs"));
    } else {
        paragraphs = {{0, ParagraphFormat()}};
    }
    TextFormat insertFormat;
    if (const Field* f = findField(fields, TagInsertFormat)) {
        ByteCursor c(f->bytes, QStringLiteral("insertion format"));
        insertFormat = c.record<TextFormat>();
    }
    QStringList labels;
    if (const Field* f = findField(fields, TagLabels)) {
        ByteCursor c(f->bytes, QStringLiteral("labels"));
        const std::uint32_t count = c.count(4);
        for (std::uint32_t i = 0; i < count; ++i)
            labels << c.longText();
    }
    // A new Content is filled and swapped in whole; writing through m_body would first copy the
    // shared content only to overwrite it.
    auto* content = new Content;
    content->text = std::move(text);
    content->runs = std::move(runs);
    content->paragraphs = std::move(paragraphs);
    content->labels = std::move(labels);
    m_body = content;
    m_insertFormat = insertFormat;
    m_caret = m_selStart = m_selEnd = 0;
    // Loading takes a new stamp but, unlike an edit, does not call bodyChanged.
    restamp();
}

// ---- Text ----

bool operator==(const TextLayoutSettings& a, const TextLayoutSettings& b) {
    // The size reference is compared by units and length, leaving out its pad, which has no
    // meaning as a setting.
    return a.fitToFrame == b.fitToFrame && a.sizeReference.units == b.sizeReference.units &&
           a.sizeReference.length == b.sizeReference.length && a.scale == b.scale && a.lineSpacing == b.lineSpacing &&
           a.multipleLayout == b.multipleLayout && a.verticalAlignment == b.verticalAlignment && a.wrap == b.wrap;
}

void Text::setLayout(const TextLayoutSettings& layout) {
    // All checks come before the first store, so refused settings leave the old layout in place. A
    // length of zero or less is accepted here, and fitsToFrame gives it a meaning.
    if (!std::isfinite(layout.scale) || !std::isfinite(layout.lineSpacing) ||
        !std::isfinite(layout.sizeReference.length) || layout.verticalAlignment < AlignTop ||
        layout.verticalAlignment > AlignBottom || (layout.wrap != WrapNone && layout.wrap != WrapWords))
        fail(E_INVALIDARG, QStringLiteral("Text::setLayout"), QStringLiteral("Invalid text layout settings"));
    m_layout = layout;
    // The reference is saved as a raw record, so a cleared pad makes equal settings save as equal
    // bytes.
    m_layout.sizeReference.pad = 0;
    restamp();
    notifyChanged();
}

// Without a usable length there is no size to draw at, so the text fits the frame even if
// fitToFrame is off; a length of 0 gives true.
bool Text::fitsToFrame() const {
    const double length = m_layout.sizeReference.length;
    return m_layout.fitToFrame || !(std::isfinite(length) && length > 0);
}

void Text::setSize(const SizeReference& size) {
    // Changing a copy and passing it to setLayout gives single settings the same checks, stamp and
    // notification as a full layout.
    TextLayoutSettings l = m_layout;
    l.sizeReference = size;
    setLayout(l);
}

void Text::setFitMode(int mode) {
    TextLayoutSettings l = m_layout;
    l.fitToFrame = mode != 0;
    setLayout(l);
}

std::shared_ptr<IImage> Text::cloneWith(CloneContext& context) const {
    auto copy = context.makeCopy(*this);
    cloneNamedValuesInto(*copy, context);
    return copy;
}

void Text::saveFields(DocumentWriter& writer) const {
    saveCommon(writer);
    saveBody(writer);
    writer.writeField(TagTextLayout, [&](ByteWriter& w) {
        // This field has no inner tags: loadFields depends on exactly this order and these widths.
        w.u8(m_layout.fitToFrame ? 1 : 0).put(m_layout.sizeReference).f64(m_layout.scale).f64(m_layout.lineSpacing);
        w.i32(m_layout.multipleLayout).i32(m_layout.verticalAlignment).i32(m_layout.wrap);
    });
    saveEffects(writer);
    appendUnknownFields(writer);
}

void Text::loadFields(DocumentReader& reader, const FieldList& fields) {
    // The tags read by this class must be listed here; a field taken for unknown would be kept and
    // written a second time by appendUnknownFields.
    keepUnknown(fields,
                {TagBodyText, TagRuns, TagParagraphs, TagInsertFormat, TagLabels, TagTextLayout, TagEffectList});
    loadCommon(reader, fields);
    loadBody(fields);
    if (const Field* f = findField(fields, TagTextLayout)) {
        ByteCursor c(f->bytes, QStringLiteral("text layout"));
        TextLayoutSettings l;
        l.fitToFrame = c.u8() != 0;
        l.sizeReference = c.record<SizeReference>();
        l.scale = c.f64();
        l.lineSpacing = c.f64();
        l.multipleLayout = c.i32();
        l.verticalAlignment = c.i32();
        l.wrap = c.i32();
        // Saved values pass the same checks as a caller's, so a document cannot bring in a layout
        // that setLayout would refuse.
        setLayout(l);
    }
    loadEffects(reader, fields);
}

// ---- CurvedText ----

void CurvedText::setScale(double scale) {
    // Only non-finite values are refused; zero and negative scales are stored. Unlike
    // Text::setLayout, this leaves the body's stamp as it was.
    if (!std::isfinite(scale))
        fail(E_INVALIDARG, QStringLiteral("CurvedText::setScale"), QStringLiteral("Invalid scale"));
    m_scale = scale;
    notifyChanged();
}

void CurvedText::setAlignment(int alignment) {
    if (alignment < 0 || alignment > 2)
        fail(E_INVALIDARG, QStringLiteral("CurvedText::setAlignment"), QStringLiteral("Invalid alignment"));
    m_alignment = alignment;
    notifyChanged();
}

void CurvedText::setKerning(double kerning) {
    if (!std::isfinite(kerning))
        fail(E_INVALIDARG, QStringLiteral("CurvedText::setKerning"), QStringLiteral("Invalid kerning"));
    m_kerning = kerning;
    notifyChanged();
}

std::shared_ptr<IImage> CurvedText::cloneWith(CloneContext& context) const {
    auto copy = context.makeCopy(*this);
    cloneNamedValuesInto(*copy, context);
    return copy;
}

void CurvedText::saveFields(DocumentWriter& writer) const {
    saveCommon(writer);
    saveBody(writer);
    writer.writeField(TagCurvedLayout,
                      [&](ByteWriter& w) { w.put(m_sizeReference).f64(m_scale).i32(m_alignment).f64(m_kerning); });
    saveEffects(writer);
    appendUnknownFields(writer);
}

void CurvedText::loadFields(DocumentReader& reader, const FieldList& fields) {
    keepUnknown(fields,
                {TagBodyText, TagRuns, TagParagraphs, TagInsertFormat, TagLabels, TagCurvedLayout, TagEffectList});
    loadCommon(reader, fields);
    loadBody(fields);
    if (const Field* f = findField(fields, TagCurvedLayout)) {
        ByteCursor c(f->bytes, QStringLiteral("curved text layout"));
        // The reference is stored as read, while the other three values go through their setters
        // and are checked there. Without this field the object keeps the values it has.
        m_sizeReference = c.record<SizeReference>();
        setScale(c.f64());
        setAlignment(c.i32());
        setKerning(c.f64());
    }
    loadEffects(reader, fields);
}

// ---- text objects in named values ----

Variant textObjectValue(const std::shared_ptr<const Text>& text) {
    // The value holds the object's complete stand-alone form, which textObjectFromValue can load
    // without the document around it.
    const QByteArray bytes = saveToStream(text);
    return bytesVariant(bytes, static_cast<std::uint32_t>(bytes.size()));
}

std::shared_ptr<Text> textObjectFromValue(const Variant& value) {
    QByteArray bytes;
    // An empty value means no text object and is not an error. Other failures are reported through
    // fail, so a null result has this one meaning.
    if (value.vt == VT_EMPTY)
        return nullptr;
    if (value.vt == (VT_ARRAY | VT_UI1))
        bytes = variantBytes(value);
    else if (value.vt == VT_BSTR)
        bytes = QByteArray(reinterpret_cast<const char*>(value.bstrVal.utf16()), value.bstrVal.size() * 2);
    else
        fail(E_INVALIDARG, QStringLiteral("textObjectFromValue"), QStringLiteral("Not a saved text object"));
    // The stream may hold another kind of object, so its kind is checked after loading.
    auto text = std::dynamic_pointer_cast<Text>(loadFromStream(bytes));
    if (!text)
        fail(E_FAIL, QStringLiteral("textObjectFromValue"), QStringLiteral("The saved object is not a text object"));
    return text;
}

} // namespace pmvImage
