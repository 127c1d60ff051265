/*
 * Puts pixels on either a QImage (m_image) or a caller's QPainter (m_painter); each constructor
 * sets one of the two, and the drawing methods branch on which. Rectangles, clips and layer
 * positions arrive in device pixels. For a bitmap, m_origin is subtracted on the way in, so a
 * bitmap can stand for one part of a larger device. Solid fills go straight into pixel rows where
 * the format allows, and otherwise pass through paint(), which hands a ready QPainter to a
 * callback.
 */
#include "imaging/drawing/RenderTarget.h"

#include "imaging/Error.h"

#include <QCoreApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>
#include <QThread>

#include <algorithm>

namespace pmvImage {

namespace {

constexpr double kInchesPerMetre = 0.0254;
constexpr double kDefaultDpi = 96;

bool paintable(QImage::Format format) {
    switch (format) {
    case QImage::Format_Invalid:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_Alpha8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
        return false;
    default:
        return true;
    }
}

// A positive `given` wins; zero or less falls back to the bitmap's own resolution, then to 96. For
// example, 3780 dots per metre give 3780 * 0.0254 = 96.01 dpi.
double dpiOf(double given, int dotsPerMetre) {
    if (given > 0)
        return given;
    return dotsPerMetre > 0 ? dotsPerMetre * kInchesPerMetre : kDefaultDpi;
}

// Without an application object this is false, so check() then refuses every painter device that
// is not an image.
bool onGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

RenderTarget::RenderTarget(QImage& image, double dpiX, double dpiY)
    : RenderTarget(image, QPoint(0, 0), dpiOf(dpiX, image.dotsPerMeterX()), dpiOf(dpiY, image.dotsPerMeterY())) {}

// Takes both dpi values as they are, with no fallback. m_rect stays in device pixels: a 50 x 30
// bitmap at origin (100, 40) covers x 100 to 149 and y 40 to 69.
RenderTarget::RenderTarget(QImage& image, const QPoint& origin, double dpiX, double dpiY)
    : m_image(&image), m_origin(origin), m_rect(origin, image.size()), m_dpiX(dpiX), m_dpiY(dpiY) {
    // A null QImage reports Format_Invalid, so it is refused here too.
    if (!paintable(image.format()))
        fail(E_INVALIDARG, QStringLiteral("RenderTarget"),
             QStringLiteral("A bitmap in this pixel format cannot be drawn on"));
}

QPaintDevice* RenderTarget::paintDevice() const {
    return m_image ? static_cast<QPaintDevice*>(m_image) : m_painter->device();
}

RenderTarget::RenderTarget(QPainter& painter) : m_painter(&painter) {
    QPaintDevice* device = painter.device();
    if (!device || !painter.isActive())
        fail(E_INVALIDARG, QStringLiteral("RenderTarget"), QStringLiteral("The painter is not active"));
    m_rect = QRect(0, 0, device->width(), device->height());
    // toAlignedRect rounds outwards, so partly covered pixels stay drawable: a clip from x 10.2 to
    // 19.5 keeps pixels 10 to 19.
    if (painter.hasClipping())
        m_rect &= painter.clipBoundingRect().toAlignedRect();
    m_dpiX = device->logicalDpiX() > 0 ? device->logicalDpiX() : kDefaultDpi;
    m_dpiY = device->logicalDpiY() > 0 ? device->logicalDpiY() : kDefaultDpi;
}

void RenderTarget::check() const {
    if (m_painter && m_painter->device()->devType() != QInternal::Image && !onGuiThread())
        fail(E_UNEXPECTED, QStringLiteral("render"),
             QStringLiteral("Only the GUI thread may draw on this device; other threads render into a bitmap"));
    if (m_painter && !m_painter->isActive())
        fail(E_UNEXPECTED, QStringLiteral("render"), QStringLiteral("The painter is not active"));
}

void RenderTarget::compose(const QImage& layer, const QPoint& at, const QPainterPath& clip) {
    if (layer.isNull())
        return;
    if (m_painter) {
        m_painter->save();
        m_painter->resetTransform(); // layers are in the device's own pixels
        // The layer lands on whole device pixels: a PDF file keeps its
        // pixels as they are (not as a JPEG) and asks no reader to smooth them.
        m_painter->setRenderHint(QPainter::LosslessImageRendering);
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The transform must already be reset, because the path is read in device pixels.
        // Intersecting keeps a clip the caller has set; the layer can only narrow it.
        if (!clip.isEmpty())
            m_painter->setClipPath(clip, m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        m_painter->drawImage(at, layer);
        m_painter->restore();
        return;
    }
    QPainter p(m_image);
    if (!clip.isEmpty()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(clip.translated(-m_origin));
    }
    p.drawImage(at - m_origin, layer);
}

QImage* RenderTarget::wordRows() const {
    const QImage::Format format = m_image ? m_image->format() : QImage::Format_Invalid;
    const bool words = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                       format == QImage::Format_ARGB32_Premultiplied;
    return words ? m_image : nullptr;
}

void RenderTarget::fillRect(const QRect& rect, QRgb colour) {
    if (QImage* image = wordRows()) {
        // An opaque colour is the same word in all three formats: written
        // straight into the rows, with no painter opened for it.
        const QRect pixels = rect.translated(-m_origin).intersected(image->rect());
        const QRgb opaque = colour | 0xff000000u;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            // The non-const scanLine detaches shared pixel data first, so other copies of the
            // image keep their contents.
            QRgb* row = reinterpret_cast<QRgb*>(image->scanLine(y)) + pixels.left();
            std::fill(row, row + pixels.width(), opaque);
        }
        return;
    }
    // QColor built from a QRgb ignores its alpha, so this path paints opaque just as the row path
    // does.
    paint([&](QPainter& p) { p.fillRect(rect, QColor(colour)); });
}

void RenderTarget::frameRect(const QRect& rect, QRgb colour) {
    // Qt's pen walks a line pixel by pixel (some 20 us for a preview's
    // edge); on a bitmap the four edges are filled as rows instead. A frame
    // smaller than 2 x 2 or reaching off the bitmap goes to the pen, whose
    // clipping and corners are its own.
    const QImage* image = wordRows();
    if (image && rect.width() >= 2 && rect.height() >= 2 && image->rect().contains(rect.translated(-m_origin))) {
        fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
        fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
        // The sides skip the corner rows already filled. A 5 x 4 frame writes 5 + 5 + 2 + 2 = 14
        // pixels, each once; at height 2 the sides are empty.
        fillRect(QRect(rect.left(), rect.top() + 1, 1, rect.height() - 2), colour);
        fillRect(QRect(rect.right(), rect.top() + 1, 1, rect.height() - 2), colour);
        return;
    }
    paint([&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QColor(colour));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(
                QPolygon(QVector<QPoint>{rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()}));
    });
}

void RenderTarget::paint(const std::function<void(QPainter&)>& draw) {
    if (m_painter) {
        m_painter->save();
        m_painter->resetTransform();
        draw(*m_painter);
        m_painter->restore();
        return;
    }
    QPainter p(m_image);
    // Lets the callback use device coordinates here as well: with origin (100, 40), device point
    // (120, 50) lands on bitmap pixel (20, 10).
    p.translate(-m_origin);
    draw(p);
}

} // namespace pmvImage
