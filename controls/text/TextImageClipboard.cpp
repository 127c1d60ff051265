// The text control's clipboard: the selection with its formats in the
// "qj_kvb_TextImage" format beside plain text, and pasting either back.
#include "controls/text/TextImageClip.h"
#include "controls/text/TextImageCtrl.h"

#include "base/Globals.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <algorithm>
#include <cstdlib>

using namespace pmvImage;

namespace {

// Other programs here end their lines with line feeds; a text's paragraphs
// end with carriage returns.
QString PlainFromParagraphs(QString text) {
    return text.replace(QChar(kParagraphMark), QLatin1Char('\n'));
}

QString ParagraphsFromPlain(QString text) {
    return text.replace(QLatin1String("\r\n"), QString(QChar(kParagraphMark)))
            .replace(QLatin1Char('\n'), QChar(kParagraphMark));
}

// The clipboard's contents as a clip: the formatted block when it holds
// one that reads, else its plain text without formats.
TextImageClip ClipboardContents() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return TextImageClip();
    if (data->hasFormat(ClipboardFormatTextImage()))
        if (std::optional<TextImageClip> clip = ReadTextImageClip(data->data(ClipboardFormatTextImage())))
            return *std::move(clip);
    TextImageClip plain;
    plain.text = ParagraphsFromPlain(data->text());
    return plain;
}

// Where each record of a list applies: from its offset to the next one's,
// the last to the end of the pasted text.
template <class Record, class Apply>
void ApplyRecords(const std::vector<std::pair<int, Record>>& records, int textLength, Apply apply) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int from = records[i].first;
        const int to = i + 1 < records.size() ? records[i + 1].first : textLength;
        apply(from, to - from, records[i].second);
    }
}

} // namespace

void CPmvTextImageCtrl::Copy() {
    if (!m_text)
        return;
    // Either end of the selection may come first.
    const int from = std::min(m_text->selectionStart(), m_text->selectionEnd());
    const int to = std::max(m_text->selectionStart(), m_text->selectionEnd());
    if (from >= to)
        return;
    TextImageClip clip;
    clip.text = m_text->text(from, to - from);
    for (const TextRun& run : m_text->enumRuns())
        if (run.start + run.length > from && run.start < to) {
            const int at = std::max(run.start, from);
            clip.characterFormats.emplace_back(at - from, m_text->format(at, 1));
        }
    clip.paragraphFormats.emplace_back(0, m_text->paragraphFormat(from));
    for (int offset = 1; offset < clip.text.size(); ++offset)
        if (clip.text.at(offset) == QChar(kParagraphMark))
            clip.paragraphFormats.emplace_back(offset, m_text->paragraphFormat(from + offset));

    auto* data = new QMimeData;
    data->setData(ClipboardFormatTextImage(), WriteTextImageClip(clip));
    data->setText(PlainFromParagraphs(clip.text));
    QApplication::clipboard()->setMimeData(data);
}

void CPmvTextImageCtrl::Cut() {
    if (!m_text)
        return;
    Copy();
    DeleteForward();
}

void CPmvTextImageCtrl::Paste() {
    if (!m_text)
        return;
    const TextImageClip clip = ClipboardContents();
    if (clip.text.isEmpty())
        return;
    const int start = m_text->selectionStart();
    const int end = m_text->selectionEnd();
    if (start != end)
        m_text->deleteText(std::min(start, end), std::abs(end - start));
    ResetCaret();
    const int at = m_text->caret();
    m_text->insertText(clip.text);
    const int length = clip.text.size();
    ApplyRecords(clip.characterFormats, length, [&](int offset, int count, const TextFormat& format) {
        m_text->setFormat(at + offset, count, format);
    });
    // The record at offset 0 only when the text goes to the very start.
    ApplyRecords(clip.paragraphFormats, length, [&](int offset, int count, const ParagraphFormat& format) {
        if (offset > 0 || at == 0)
            m_text->setParagraphFormat(at + offset, count, format);
    });
    const int caret = m_text->caret();
    m_text->setSelection(caret, caret);
    CaretChanged(caret);
}
