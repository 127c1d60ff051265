#include "print/backends/PrintBitmapDC.h"

#include "imaging/bitmap/ColorCorrection.h"
#include "imaging/bitmap/Dib.h"

#include <QImage>

CPrintTo::CBitmapDC::CBitmapDC() {
    SetBackground(Qt::white);
    SetFormat(QImage::Format_RGB32);
}

void CPrintTo::CBitmapDC::Save(const QString& fileName, const Variant& lut, const SharpenSettings& sharpen, int format,
                               int quality, bool mirror, int quarterTurns) {
    const int dpiX = DpiX();
    const int dpiY = DpiY();
    QImage bitmap;
    DetachBitmap(&bitmap);
    if (bitmap.isNull())
        pmvImage::fail(E_POINTER, QStringLiteral("CBitmapDC::Save"), QStringLiteral("Nothing was drawn."));

    const auto image = pmvImage::Dib::make();
    image->attachBitmap(bitmap);
    bitmap = QImage(); // the image object holds the only copy from now on
    if (mirror)
        image->mirrorH();
    image->setResolution(dpiX, dpiY);
    ApplyLut(lut, image.get());
    if (sharpen.On)
        image->sharpen(sharpen.Kernel, sharpen.Strength);
    if (quarterTurns != 0)
        image->rotate(static_cast<float>(quarterTurns * 0.25));
    image->saveFile(fileName, format, 0, format == pmvImage::FormatJpeg ? quality : 0);
}
