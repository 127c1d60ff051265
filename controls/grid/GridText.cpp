#include "controls/grid/GridText.h"

#include "controls/grid/GridDefs.h"

#include <QPainter>

namespace {

Qt::TextElideMode ElideMode(int ellipsis) {
    switch (ellipsis) {
    case GRID_ELLIPSIS_END:
    case GRID_ELLIPSIS_WORD:
        return Qt::ElideRight;
    case GRID_ELLIPSIS_PATH:
        return Qt::ElideMiddle;
    default:
        return Qt::ElideNone;
    }
}

int HorizontalAlignment(std::uint32_t format) {
    return format & DT_RIGHT ? Qt::AlignRight : format & DT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
}

int VerticalAlignment(std::uint32_t format) {
    return format & DT_BOTTOM ? Qt::AlignBottom : format & DT_VCENTER ? Qt::AlignVCenter : Qt::AlignTop;
}

constexpr char16_t kFirstAscii = 0x20;
constexpr char16_t kLastAscii = 0x7E;

// Whether the line surely fits the width without being measured.
bool SurelyFits(const QString& text, const GridAsciiAdvances* advances, int width) {
    if (!advances || advances->empty())
        return false;
    int sum = 0;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < kFirstAscii || code > kLastAscii)
            return false;
        sum += (*advances)[code - kFirstAscii];
        if (sum > width)
            return false;
    }
    return true;
}

} // namespace

GridAsciiAdvances MeasureAsciiAdvances(const QFont& font) {
    GridAsciiAdvances advances;
    if (font.letterSpacing() != 0 || font.wordSpacing() != 0 || font.capitalization() != QFont::MixedCase)
        return advances;
    const QFontMetrics metrics(font);
    advances.reserve(kLastAscii - kFirstAscii + 1);
    for (char16_t c = kFirstAscii; c <= kLastAscii; ++c) {
        const int advance = metrics.horizontalAdvance(QChar(c));
        advances.push_back(advance + 1 + advance / 8);
    }
    return advances;
}

void DrawGridText(QPainter& painter, const QFontMetrics& metrics, const QRect& rect, const QString& text,
                  std::uint32_t format, int ellipsis, int* width, const GridAsciiAdvances* advances) {
    if (text.isEmpty() || rect.width() <= 0)
        return;
    const bool clip = !(format & DT_NOCLIP);
    if (!(format & DT_SINGLELINE)) {
        int flags = HorizontalAlignment(format) | Qt::AlignTop;
        if (format & DT_WORDBREAK)
            flags |= Qt::TextWordWrap;
        if (!clip)
            flags |= Qt::TextDontClip;
        painter.drawText(rect, flags, text);
        return;
    }
    // One line, placed by hand: laying it out once more through a text
    // layout costs more than the drawing. Only the alignment, an ellipsis
    // and the clip need its width: a short left-aligned line that surely
    // fits is drawn unmeasured (as width 0).
    const int horizontal = HorizontalAlignment(format);
    const bool known = width && *width >= 0;
    const bool unmeasured = !known && horizontal == Qt::AlignLeft && SurelyFits(text, advances, rect.width());
    int textWidth = known ? *width : unmeasured ? 0 : metrics.horizontalAdvance(text);
    if (width && !unmeasured)
        *width = textWidth;
    QString shown = text;
    const Qt::TextElideMode elide = ElideMode(ellipsis);
    if (textWidth > rect.width() && elide != Qt::ElideNone) {
        shown = metrics.elidedText(text, elide, rect.width());
        textWidth = metrics.horizontalAdvance(shown);
    }
    const int x = horizontal == Qt::AlignRight     ? rect.x() + rect.width() - textWidth
                  : horizontal == Qt::AlignHCenter ? rect.x() + (rect.width() - textWidth) / 2
                                                   : rect.x();
    const int vertical = VerticalAlignment(format);
    const int y = vertical == Qt::AlignBottom    ? rect.y() + rect.height() - metrics.descent()
                  : vertical == Qt::AlignVCenter ? rect.y() + (rect.height() - metrics.height()) / 2 + metrics.ascent()
                                                 : rect.y() + metrics.ascent();
    const bool overflows = textWidth > rect.width() || metrics.height() > rect.height();
    if (clip && overflows) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
        painter.drawText(QPoint(x, y), shown);
        painter.restore();
    } else {
        painter.drawText(QPoint(x, y), shown);
    }
}
