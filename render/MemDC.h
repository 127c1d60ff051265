#pragma once
// CMemDC: double buffering for one paint. Drawing goes into a buffer over a
// rectangle of the target, in the target's own coordinates; BlitBack puts
// the buffer on the target in one step. When no buffer can be made the
// painter is the target's and drawing lands there directly.
//
// CopyDCToBitmap and DrawBitmapToDC keep a rectangle of a drawing and put it
// back later (page previews).
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTransform>

#include <memory>

class CMemDC {
public:
    // With copyBackground the buffer starts as the target's pixels under the
    // rectangle (where the target is a bitmap or pixmap; else transparent).
    // The rectangle is in the target's device pixels.
    CMemDC(QPainter& target, const QRect& rect, bool copyBackground);
    ~CMemDC();
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    QPainter& Painter() { return m_buffer.isNull() ? m_target : *m_painter; }
    bool IsBuffered() const { return !m_buffer.isNull(); }
    // Draws the buffer at the rectangle; true at once without a buffer.
    bool BlitBack();

private:
    QPainter& m_target;
    QRect m_rect;
    QImage m_buffer;
    QTransform m_transform;
    std::unique_ptr<QPainter> m_painter;
};

// The pixels of `rect` of a painter's bitmap or pixmap into `bitmap` (its
// old content dropped). False for any other device or an empty rectangle.
bool CopyDCToBitmap(QImage& bitmap, QPainter& source, const QRect& rect);
// Draws the bitmap's top-left width x height of `rect` at the rectangle's
// top-left. False when the target painter is not active.
bool DrawBitmapToDC(const QImage& bitmap, QPainter& target, const QRect& rect);
