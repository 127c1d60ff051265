#include "render/BitmapDC.h"

#include "imaging/bitmap/PixelPool.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdint>

namespace {
constexpr int kTenthMillimetresPerInch = 254;
constexpr int kTenthMillimetresPerMetre = 10000;
} // namespace

int DotsPerMetre(int dpi) {
    const std::int64_t scaled = std::int64_t(dpi) * kTenthMillimetresPerMetre;
    const std::int64_t half = kTenthMillimetresPerInch / 2;
    return static_cast<int>(scaled >= 0 ? (scaled + half) / kTenthMillimetresPerInch
                                        : (scaled - half) / kTenthMillimetresPerInch);
}

CBitmapDC::~CBitmapDC() {
    DetachBitmap(nullptr);
}

bool CBitmapDC::Create(int dpiX, int dpiY, int width, int height) {
    DetachBitmap(nullptr);
    if (width <= 0 || height <= 0)
        return false;
    // A page's bitmap is large and one run makes many of the same size: the
    // buffer of the page before is taken again, already faulted in.
    QImage bitmap = pmvImage::pooledImage(QSize(width, height), m_format);
    if (bitmap.isNull())
        return false;
    bitmap.fill(m_background.isValid() ? m_background : QColor(Qt::black));
    // A QImage keeps its default resolution for 0; DpiX/DpiY still say 0.
    bitmap.setDotsPerMeterX(DotsPerMetre(dpiX));
    bitmap.setDotsPerMeterY(DotsPerMetre(dpiY));
    m_bitmap = std::move(bitmap);
    m_painter = std::make_unique<QPainter>(&m_bitmap);
    m_dpiX = dpiX;
    m_dpiY = dpiY;
    return true;
}

bool CBitmapDC::CreateForDisplay(int dpiX, int dpiY, int width, int height) {
    if (!QGuiApplication::primaryScreen())
        return false;
    return Create(dpiX, dpiY, width, height);
}

void CBitmapDC::DetachBitmap(QImage* receiver) {
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
    if (receiver && !m_bitmap.isNull())
        *receiver = std::move(m_bitmap);
    m_bitmap = QImage();
}
