#pragma once
// Formatted text as data: UTF-16 text that always ends in a paragraph mark
// (counted by length()), character runs {start, TextFormat}, paragraph
// records {start, ParagraphFormat}, labels, and the layout and flow
// settings. Text is the framed text object; CurvedText runs its text along
// an ellipse. Laying the text out comes with the renderer.
#include "imaging/design/Effects.h"
#include "imaging/design/Image.h"
#include "imaging/persistence/Records.h"

#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

namespace pmvImage {

constexpr char16_t kParagraphMark = u'\r';

struct TextRun {
    int start = 0;
    int length = 0;
    TextFormat format;
};

// The text, its runs and paragraphs, and the editing operations on them.
// Positions are clamped to the text; a count of -1 means "to the end".
class TextBody {
public:
    static const QUuid RangeInterfaceId; // IImageTextRange {369B7630-027D-44F5-BB9C-C074C57C7E63}
    static const QUuid RunEnumId;        // {F5535FEE-9C56-45C7-AC41-A913A6AB4DA5}

    TextBody();
    virtual ~TextBody() = default;

    int length() const { return m_body->text.size(); }
    QString text(int pos = 0, int count = -1) const;
    // Replaces the whole text, in the insertion format.
    void setText(const QString& text);
    // Inserts at `pos` in the insertion format.
    void insertAt(int pos, const QString& text);
    void deleteText(int pos, int count);

    int caret() const { return m_caret; }
    void setCaret(int pos);
    int selectionStart() const { return m_selStart; }
    int selectionEnd() const { return m_selEnd; }
    // The start may lie after the end.
    void setSelection(int start, int end);
    // Replaces the selection; null deletes it.
    void setSelectedText(const QString* text);
    // Inserts at the caret and moves the caret past the text.
    void insertText(const QString& text);

    // The format the next inserted text takes (until the caret moves; after
    // that, inserted text takes the format of the character before it).
    // setText always uses it. On an empty text it also becomes the format
    // of the paragraph mark.
    void insertFormat(const TextFormat& format);
    const TextFormat& insertionFormat() const { return m_insertFormat; }
    // The format text typed at the caret now takes: the insertion format
    // while it holds, else the character before the caret's.
    TextFormat nextInsertionFormat() const;
    // The format at `pos`, with `mask` set to the bits that are the same
    // over the whole range.
    TextFormat format(int pos, int count) const;
    // Sets the fields that `format.mask` names over the range.
    void setFormat(int pos, int count, const TextFormat& format);
    ParagraphFormat paragraphFormat(int pos) const;
    // The paragraph format over a range (a count below 1 reads one
    // character): mask bit 1 only when every paragraph the range touches
    // has the same alignment (an unset one counting as left).
    ParagraphFormat paragraphFormat(int pos, int count) const;
    void setParagraphFormat(int pos, int count, const ParagraphFormat& format);
    std::vector<TextRun> enumRuns() const;
    // Takes another body's text, runs and paragraphs record for record, its
    // insertion format and its labels; the caret and selection go to 0.
    // With KeepParagraphFormat every paragraph takes this body's first
    // paragraph format instead, as setText does.
    enum class ParagraphCopy { CopyParagraphs, KeepParagraphFormat };
    void assignBody(const TextBody& other, ParagraphCopy paragraphs = ParagraphCopy::CopyParagraphs);
    // As format, but each field as the text draws it (drawnFormat below), so
    // an unset size, colour, opacity or face counts as its drawn default.
    TextFormat drawnFormat(int pos, int count) const;

    const QStringList& labels() const { return m_body->labels; }
    void setLabels(const QStringList& labels) { m_body->labels = labels; }

    // Taken afresh, unique in the process, whenever the text, its formats
    // or (in Text) its layout settings change, so that two bodies with one
    // stamp lay out alike (a copy keeps its original's stamp).
    std::uint64_t contentStamp() const { return m_stamp; }

protected:
    virtual void bodyChanged() {}
    void restamp();
    void saveBody(DocumentWriter& writer) const;
    void loadBody(const FieldList& fields);

private:
    struct Run {
        int start;
        TextFormat format;
    };
    struct Paragraph {
        int start;
        ParagraphFormat format;
    };
    int clampPos(int pos) const;
    QVector<Run>::const_iterator runAt(int pos) const;
    // The first run's record over the range as `Fields` reads it, its mask
    // the fields every run over the range shares.
    template <class Fields>
    TextFormat uniformFormat(int pos, int count) const;
    int clampCount(int pos, int count) const;
    void split(int pos);
    void mergeRuns();
    void changed();

    // The text, its runs, paragraphs and labels, shared copy-on-write as one
    // block: a copy of the body (an undo state, a clone) costs one count
    // change, and each side copies the block on its first change (each
    // list in it is shared again until that side changes it).
    struct Content : QSharedData {
        QString text;
        QVector<Run> runs;
        QVector<Paragraph> paragraphs;
        QStringList labels;
    };
    static QSharedDataPointer<Content> freshContent();
    QSharedDataPointer<Content> m_body;
    TextFormat m_insertFormat;
    bool m_insertFormatPending = false;
    int m_caret = 0;
    int m_selStart = 0;
    int m_selEnd = 0;
    std::uint64_t m_stamp = 0;
};

// The face a run without one is drawn in.
constexpr char16_t kDefaultTextFace[] = u"Times New Roman";

// A run's record with every field as it is drawn: an unset or non-positive
// size reads 1.0 and any other is kept within drawnRunSize's bounds, an
// unset colour reads black, an unset opacity 255 and an unset or empty face
// kDefaultTextFace; those bits are then set in the mask.
TextFormat drawnFormat(const TextFormat& run);
// The size a run is drawn at (relative to the size reference): 1.0 when
// unset or not positive, else kept within 0.001 .. 10, so that no font is
// ever asked for at an absurd size.
double drawnRunSize(const TextFormat& run);

enum VerticalAlignment : int { AlignTop = 0, AlignMiddle = 1, AlignBottom = 2 };
enum WrapMode : int { WrapNone = 0, WrapWords = 3 };

struct TextLayoutSettings {
    bool fitToFrame = false;
    SizeReference sizeReference;
    double scale = 1;
    double lineSpacing = 1;
    int multipleLayout = 0;
    int verticalAlignment = AlignTop;
    int wrap = WrapWords;
    friend bool operator==(const TextLayoutSettings& a, const TextLayoutSettings& b);
};

// A text that measures the largest size at which it fits a frame, and whose
// size can then be fixed (the composite builder makes the texts of all its
// blocks one size this way).
class FittedText {
public:
    static const QUuid InterfaceId; // {369B7633-027D-44F5-BB9C-C074C57C7E63}
    virtual ~FittedText() = default;
    // The largest size reference, in the mapping's device pixels, at which
    // the text fits `frame` (with its wrapping, spacing and scale). The
    // layout does not depend on the device, so no device is asked for.
    // Throws Error (E_FAIL) for an empty text or frame.
    virtual double measure(const FrameMapping& mapping, const TPmvFrame& frame, int reserved = 0) const = 0;
    virtual void setSize(const SizeReference& size) = 0;
    // 0: the text keeps its size; any other mode fits it to its frame.
    virtual void setFitMode(int mode) = 0;
    // Accepted; it changes nothing.
    virtual void setFitLimit(double) {}
};

class Text : public IImage, public IImageEffects, public TextBody, public FittedText {
public:
    static const QUuid ClassId;           // {305D0C9E-B6B2-11D0-B5D8-A0332E90214F}
    static const QUuid InterfaceId;       // IImageText {305D0C9F-B6B2-11D0-B5D8-A0332E90214F}
    static const QUuid LayoutInterfaceId; // IImageTextLayout {305D0CA1-B6B2-11D0-B5D8-A0332E90214F}
    QUuid classId() const override { return ClassId; }
    static std::shared_ptr<Text> make() { return std::make_shared<Text>(); }

    const TextLayoutSettings& layout() const { return m_layout; }
    void setLayout(const TextLayoutSettings& layout);
    // True when the text sizes itself to its frame (fit to frame, or no size
    // reference), so it never runs out of it.
    bool fitsToFrame() const;
    // The size reference (setSize changes it).
    const SizeReference& sizeSetting() const { return m_layout.sizeReference; }

    double measure(const FrameMapping& mapping, const TPmvFrame& frame, int reserved = 0) const override;
    void setSize(const SizeReference& size) override;
    void setFitMode(int mode) override;

    std::shared_ptr<IImage> cloneWith(CloneContext& context) const override;
    void saveFields(DocumentWriter& writer) const override;
    void loadFields(DocumentReader& reader, const FieldList& fields) override;

protected:
    void bodyChanged() override { notifyChanged(); }

private:
    TextLayoutSettings m_layout;
};

class CurvedText : public IImage, public IImageEffects, public TextBody {
public:
    static const QUuid ClassId;     // {A0B1F360-20F9-4ECC-8825-45F31B5D257F}
    static const QUuid InterfaceId; // {A0B1F361-20F9-4ECC-8825-45F31B5D257F}
    QUuid classId() const override { return ClassId; }
    static std::shared_ptr<CurvedText> make() { return std::make_shared<CurvedText>(); }

    const SizeReference& sizeReference() const { return m_sizeReference; }
    void setSizeReference(const SizeReference& reference) { m_sizeReference = reference; }
    double scale() const { return m_scale; }
    void setScale(double scale);
    int alignment() const { return m_alignment; }
    void setAlignment(int alignment);
    // 1.0 = 100 %.
    double kerning() const { return m_kerning; }
    void setKerning(double kerning);

    std::shared_ptr<IImage> cloneWith(CloneContext& context) const override;
    void saveFields(DocumentWriter& writer) const override;
    void loadFields(DocumentReader& reader, const FieldList& fields) override;

protected:
    void bodyChanged() override { notifyChanged(); }

private:
    SizeReference m_sizeReference;
    double m_scale = 1;
    int m_alignment = 0;
    double m_kerning = 1;
};

// A text object kept in a named value ("featured-text", "unfeatured-text")
// as its stand-alone form in a byte array.
Variant textObjectValue(const std::shared_ptr<const Text>& text);
// The text object a named value holds: a byte array or a BSTR carrying the
// same bytes two to a character. Empty gives null; other values throw.
std::shared_ptr<Text> textObjectFromValue(const Variant& value);

} // namespace pmvImage
