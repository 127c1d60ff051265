#pragma once
// CPrintTo::CBitmapDC: the off-screen bitmap the file outputs render a page
// into (white at first), and Save, the one place where the output
// adjustments apply in their fixed order before the file is written:
// mirror, resolution, look-up table, sharpening, rotation, then the file.
#include "base/options/SharpenSettings.h"
#include "platform/Variant.h"
#include "print/backends/PrintTo.h"
#include "render/BitmapDC.h"

#include <QImage>
#include <QString>

// How a drawn page becomes its file. lut: the curves as the LUT object gives
// them (empty for none); format: the imaging module's file format code;
// quality applies to JPEG (10) only; quarterTurns 0 to 3.
struct BitmapFileOptions {
    Variant lut;
    SharpenSettings sharpen;
    int format = 0;
    int quality = 0;
    bool mirror = false;
    int quarterTurns = 0;
};

// A drawn page taken out of its context, with its resolution: it holds the
// only copy of the pixels and can be written on another thread.
struct DrawnBitmap {
    QImage pixels;
    int dpiX = 0;
    int dpiY = 0;

    // Writes the file. Throws pmvImage::Error when the bitmap cannot be
    // processed or written; its text names shownName when given (a file
    // written under a passing name for another), else the file.
    void Write(const QString& fileName, const BitmapFileOptions& options, const QString& shownName = QString());
};

class CPrintTo::CBitmapDC : public ::CBitmapDC {
public:
    CBitmapDC();

    // The drawn bitmap (the context is empty afterwards). Throws
    // pmvImage::Error when nothing was drawn.
    DrawnBitmap Take();

    // Writes the drawn bitmap (the context is empty afterwards); throws as
    // Take and DrawnBitmap::Write do.
    void Save(const QString& fileName, const Variant& lut, const SharpenSettings& sharpen, int format, int quality,
              bool mirror, int quarterTurns);
};
