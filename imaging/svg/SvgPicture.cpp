/*
 * Parses the SVG bytes afresh in each call with a temporary Qt renderer, so nothing is kept
 * between measuring and drawing.
 */
#include "imaging/svg/SvgPicture.h"

#include <QSvgRenderer>

namespace pmvImage::svg {

QSize defaultSize(const QByteArray& bytes) {
    return QSvgRenderer(bytes).defaultSize();
}

bool render(QPainter& painter, const QByteArray& bytes, const QRectF& box) {
    QSvgRenderer svg(bytes);
    if (!svg.isValid())
        return false;
    svg.render(&painter, box);
    return true;
}

} // namespace pmvImage::svg
