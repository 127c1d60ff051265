/*
 * Turns a picture by quarter turns and mirrors the result; one that needs neither comes back as a
 * shared copy.
 */
#include "document/images/OrientQImage.h"

#include <QTransform>

namespace {

// The orientation codes of an image record: quarter turns.
enum Orientation : int { Upright = 0, QuarterLeft = 1, HalfTurn = 2, QuarterRight = 3 };
constexpr double kQuarterTurn = 90.0;

} // namespace

QImage OrientQImage(const QImage& image, int orientation, bool flipHorizontal, bool flipVertical,
                    OrientDirection direction) {
    // Code 1 turns by -90 degrees for Apply and by +90 for TakeBack.
    const double sign = static_cast<int>(direction);
    QTransform turn;
    switch (orientation) {
    case QuarterLeft:
        turn.rotate(-kQuarterTurn * sign);
        break;
    case HalfTurn:
        // A half turn undoes itself, so the sign is left out.
        turn.rotate(2 * kQuarterTurn);
        break;
    case QuarterRight:
        turn.rotate(kQuarterTurn * sign);
        break;
    default:
        break;
    }
    // An upright or unknown code skips the resampling.
    QImage result = turn.isIdentity() ? image : image.transformed(turn, Qt::SmoothTransformation);
    if (flipHorizontal || flipVertical)
        result = result.mirrored(flipHorizontal, flipVertical);
    return result;
}
