#pragma once
// CPrintTo::CBitmapDC: the off-screen bitmap the file outputs render a page
// into (white at first), and Save, the one place where the output
// adjustments apply in their fixed order before the file is written:
// mirror, resolution, look-up table, sharpening, rotation, then the file.
#include "base/options/SharpenSettings.h"
#include "platform/Variant.h"
#include "print/backends/PrintTo.h"
#include "render/BitmapDC.h"

#include <QString>

class CPrintTo::CBitmapDC : public ::CBitmapDC {
public:
    CBitmapDC();

    // Writes the drawn bitmap (the context is empty afterwards). lut: the
    // curves as the LUT object gives them (empty for none); format: the
    // imaging module's file format code; quality applies to JPEG (10) only;
    // quarterTurns 0 to 3. Throws pmvImage::Error when the bitmap cannot be
    // processed or written.
    void Save(const QString& fileName, const Variant& lut, const SharpenSettings& sharpen, int format, int quality,
              bool mirror, int quarterTurns);
};
