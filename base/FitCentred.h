#pragma once
#include <QRect>

// The rectangle of width * scale by height * scale (rounded) centred in rect;
// an odd spare pixel goes to the left and top margins.
QRect ScaleCentred(const QRect& rect, float scale, int width, int height);
// The largest rectangle of the proportions width:height that fits rect,
// centred in it; rect itself when width or height is 0.
QRect FitCentred(const QRect& rect, int width, int height);
