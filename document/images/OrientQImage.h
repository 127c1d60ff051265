#pragma once
// Turning a Qt image to its record's orientation (direction +1) or back from
// it (direction -1), then mirroring it as the record's flips say.
#include <QImage>

enum class OrientDirection : int { Apply = 1, TakeBack = -1 };

QImage OrientQImage(const QImage& image, int orientation, bool flipHorizontal, bool flipVertical,
                    OrientDirection direction);
