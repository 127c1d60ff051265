#include "render/MemDC.h"

#include <QPixmap>

namespace {

// The pixels of a painter's device under `rect`; null for a device that
// cannot be read back (a window, a printer, a recording).
QImage DevicePixels(QPainter& painter, const QRect& rect) {
    QPaintDevice* device = painter.device();
    if (!device)
        return QImage();
    switch (device->devType()) {
    case QInternal::Image:
        return static_cast<QImage*>(device)->copy(rect);
    case QInternal::Pixmap:
        return static_cast<QPixmap*>(device)->copy(rect).toImage();
    default:
        return QImage();
    }
}

} // namespace

CMemDC::CMemDC(QPainter& target, const QRect& rect, bool copyBackground) : m_target(target), m_rect(rect) {
    if (rect.isEmpty() || !target.isActive())
        return;
    m_buffer = QImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
    if (m_buffer.isNull())
        return;
    m_buffer.fill(Qt::transparent);
    if (copyBackground) {
        const QImage background = DevicePixels(target, rect);
        if (!background.isNull()) {
            QPainter copy(&m_buffer);
            copy.setCompositionMode(QPainter::CompositionMode_Source);
            copy.drawImage(0, 0, background);
        }
    }
    // Drawing uses the target's coordinates: its transform, then the
    // rectangle's corner moved to the buffer's origin.
    m_transform = target.transform() * QTransform::fromTranslate(-rect.x(), -rect.y());
    m_painter = std::make_unique<QPainter>(&m_buffer);
    m_painter->setTransform(m_transform);
}

CMemDC::~CMemDC() {
    if (m_painter)
        m_painter->end();
}

bool CMemDC::BlitBack() {
    if (m_buffer.isNull())
        return true;
    m_painter->end();
    m_target.save();
    m_target.resetTransform();
    m_target.setCompositionMode(QPainter::CompositionMode_Source);
    m_target.drawImage(m_rect.topLeft(), m_buffer);
    m_target.restore();
    m_painter->begin(&m_buffer);
    m_painter->setTransform(m_transform);
    return true;
}

bool CopyDCToBitmap(QImage& bitmap, QPainter& source, const QRect& rect) {
    bitmap = QImage();
    if (rect.isEmpty())
        return false;
    bitmap = DevicePixels(source, rect);
    return !bitmap.isNull();
}

bool DrawBitmapToDC(const QImage& bitmap, QPainter& target, const QRect& rect) {
    if (!target.isActive())
        return false;
    target.drawImage(rect.topLeft(), bitmap, QRect(QPoint(0, 0), rect.size()));
    return true;
}
