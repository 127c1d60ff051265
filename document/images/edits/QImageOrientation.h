#pragma once
// Turning and mirroring a Qt image by an image's stored orientation (0 to 3
// quarter turns) and flips, as the Qt image readers show it.
#include <QImage>

// direction 1 turns the way the orientation says, -1 turns it back.
QImage OrientQImage(const QImage& image, int orientation, bool flipHorizontal, bool flipVertical, int direction);
