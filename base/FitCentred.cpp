#include "base/FitCentred.h"

#include <algorithm>

QRect ScaleCentred(const QRect& rect, float scale, int width, int height) {
    const int w = static_cast<int>(width * scale + 0.5f);
    const int h = static_cast<int>(height * scale + 0.5f);
    const int spareX = rect.width() - w;
    const int spareY = rect.height() - h;
    return QRect(rect.x() + spareX - spareX / 2, rect.y() + spareY - spareY / 2, w, h);
}

QRect FitCentred(const QRect& rect, int width, int height) {
    if (width == 0 || height == 0)
        return rect;
    const float scale = std::min(static_cast<float>(rect.width()) / width, static_cast<float>(rect.height()) / height);
    return ScaleCentred(rect, scale, width, height);
}
