/*
 * Turns a Qt image in quarter turns first and mirrors the result afterwards. Orientations 1 and 3
 * turn opposite ways and change places when direction is -1, a half turn ignores direction, and
 * other values leave the image unturned.
 */
#include "document/images/edits/QImageOrientation.h"

#include <QTransform>

namespace {

constexpr int kQuarterTurnDegrees = 90;
constexpr int kHalfTurnDegrees = 180;

} // namespace

QImage OrientQImage(const QImage& image, int orientation, bool flipHorizontal, bool flipVertical, int direction) {
    QTransform transform;
    switch (orientation) {
    case 1:
        transform.rotate(direction * -kQuarterTurnDegrees);
        break;
    case 2:
        transform.rotate(kHalfTurnDegrees);
        break;
    case 3:
        transform.rotate(direction * kQuarterTurnDegrees);
        break;
    default:
        break;
    }
    QImage result = transform.isIdentity() ? image : image.transformed(transform, Qt::SmoothTransformation);
    if (flipHorizontal || flipVertical)
        result = result.mirrored(flipHorizontal, flipVertical);
    return result;
}
