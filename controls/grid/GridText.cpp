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

} // namespace

void DrawGridText(QPainter& painter, const QFontMetrics& metrics, const QRect& rect, const QString& text,
                  std::uint32_t format, int ellipsis, int* width) {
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
    // layout costs more than the drawing.
    int textWidth = width && *width >= 0 ? *width : metrics.horizontalAdvance(text);
    if (width)
        *width = textWidth;
    QString shown = text;
    const Qt::TextElideMode elide = ElideMode(ellipsis);
    if (textWidth > rect.width() && elide != Qt::ElideNone) {
        shown = metrics.elidedText(text, elide, rect.width());
        textWidth = metrics.horizontalAdvance(shown);
    }
    const int horizontal = HorizontalAlignment(format);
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
