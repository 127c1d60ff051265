#pragma once
// Where a render draws: the device pixels of a bitmap (any thread), or a
// painter on another paint device (a printer, a PDF file, a window; the GUI
// thread only). Every leaf of a design reaches the target as one finished
// layer, composed over what is there (SourceOver) inside its clip; a
// printer or PDF file therefore receives rasters at the device's pixels.
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QRect>

#include <functional>

class QPainter;
class QPaintDevice;

namespace pmvImage {

class RenderTarget {
public:
    // A bitmap of device pixels; dpi 0 takes the bitmap's own resolution
    // (96 when it has none). Formats without a painter (grey, indexed,
    // mono) are refused with E_INVALIDARG.
    explicit RenderTarget(QImage& image, double dpiX = 0, double dpiY = 0);
    // A part of a bigger device: device pixel `origin` is the bitmap's
    // pixel (0, 0).
    RenderTarget(QImage& image, const QPoint& origin, double dpiX, double dpiY);
    // A painter whose coordinates are the device's pixels. On a bitmap any
    // thread may use it; on any other device only the GUI thread.
    explicit RenderTarget(QPainter& painter);

    // The device pixels that may be drawn on.
    QRect deviceRect() const { return m_rect; }
    double dpiX() const { return m_dpiX; }
    double dpiY() const { return m_dpiY; }
    // What is drawn on: the bitmap, or the painter's device (a printer, a
    // PDF file, a window ...). Callers tell screens from printers by it.
    QPaintDevice* paintDevice() const;

    // Throws Error (E_UNEXPECTED) when the target cannot be drawn on from
    // this thread or not at all.
    void check() const;

    // Draws a finished layer with its top-left pixel at device point `at`,
    // inside `clip` (device pixels; an empty path clips nothing).
    void compose(const QImage& layer, const QPoint& at, const QPainterPath& clip);

    // Fills device pixels with an opaque colour (a page's paper).
    void fillRect(const QRect& rect, QRgb colour);
    // Outlines device pixels' rectangle in an opaque colour: the pixels a
    // one-pixel pen draws, without antialiasing, along the closed polygon
    // of its corners (a page preview's frame).
    void frameRect(const QRect& rect, QRgb colour);
    // Lets `draw` paint in device pixels with the target's painter, or with
    // one opened on the bitmap for the call (texts beside a page).
    void paint(const std::function<void(QPainter&)>& draw);

private:
    // The bitmap when its pixels are 32-bit words an opaque colour can be
    // written into directly, else null.
    QImage* wordRows() const;

    QImage* m_image = nullptr;
    QPainter* m_painter = nullptr;
    QPoint m_origin;
    QRect m_rect;
    double m_dpiX = 0;
    double m_dpiY = 0;
};

} // namespace pmvImage
