#pragma once
// CBitmapDC: a 24-bit bitmap of a given pixel size and resolution with its
// painter. Print outputs to files and plug-ins and digital delivery render
// pages into it and then take the bitmap over; the bitmap carries its
// resolution as dots per metre (written into a PNG's pHYs chunk).
#include <QColor>
#include <QImage>
#include <QPainter>

#include <memory>

class CBitmapDC {
public:
    CBitmapDC() = default;
    ~CBitmapDC();
    CBitmapDC(const CBitmapDC&) = delete;
    CBitmapDC& operator=(const CBitmapDC&) = delete;

    // The colour a new bitmap is filled with; none (the default) leaves it
    // black.
    void SetBackground(const QColor& colour) { m_background = colour; }
    // The pixel format of new bitmaps: 24-bit RGB by default; outputs that
    // draw much into it take RGB32 (24-bit colour in 32-bit pixels), which
    // the painter draws on fastest.
    void SetFormat(QImage::Format format) { m_format = format; }

    // A new bitmap of width x height pixels at dpiX x dpiY dots per inch,
    // with the painter open on it (an earlier one is dropped). False when the
    // size is empty or the bitmap cannot be allocated.
    bool Create(int dpiX, int dpiY, int width, int height);
    // The same for a screen; false when the program has no screen.
    bool CreateForDisplay(int dpiX, int dpiY, int width, int height);

    // Null until Create succeeded and after DetachBitmap.
    QPainter* Painter() { return m_painter.get(); }
    const QImage& Bitmap() const { return m_bitmap; }
    int DpiX() const { return m_dpiX; }
    int DpiY() const { return m_dpiY; }

    // Ends the painter and hands the bitmap to `receiver`, or drops it when
    // there is none; the context is empty afterwards (a second call does
    // nothing).
    void DetachBitmap(QImage* receiver);

private:
    QColor m_background;
    QImage::Format m_format = QImage::Format_RGB888;
    QImage m_bitmap;
    std::unique_ptr<QPainter> m_painter;
    int m_dpiX = 0;
    int m_dpiY = 0;
};

// Dots per metre of a resolution in dots per inch, rounded to the nearest.
int DotsPerMetre(int dpi);
