/*
 * Takes the drawn pixels and their resolution out of the device context and writes them as an
 * image file. Take empties the context and Write gives up the pixels, so each drawing is written
 * once; Save does both in one call.
 */
#include "print/backends/PrintBitmapDC.h"

#include "imaging/bitmap/ColorCorrection.h"
#include "imaging/bitmap/Dib.h"
#include "platform/WholeFile.h"

#include <QImage>

namespace {

[[noreturn]] void FailWrite(const QString& name, const WholeFile& file) {
    pmvImage::fail(E_FAIL, QStringLiteral("DrawnBitmap::Write"),
                   QStringLiteral("Cannot write image file %1: %2").arg(name, file.errorString()));
}

} // namespace

CPrintTo::CBitmapDC::CBitmapDC() {
    SetBackground(Qt::white);
    SetFormat(QImage::Format_RGB32);
}

DrawnBitmap CPrintTo::CBitmapDC::Take() {
    DrawnBitmap drawn;
    drawn.dpiX = DpiX();
    drawn.dpiY = DpiY();
    DetachBitmap(&drawn.pixels);
    if (drawn.pixels.isNull())
        pmvImage::fail(E_POINTER, QStringLiteral("CBitmapDC::Save"), QStringLiteral("Nothing was drawn."));
    return drawn;
}

void CPrintTo::CBitmapDC::Save(const QString& fileName, const Variant& lut, const SharpenSettings& sharpen, int format,
                               int quality, bool mirror, int quarterTurns) {
    Take().Write(fileName, {lut, sharpen, format, quality, mirror, quarterTurns});
}

void DrawnBitmap::Write(const QString& fileName, const BitmapFileOptions& options, const QString& shownName) {
    const auto image = pmvImage::Dib::make();
    image->attachBitmap(pixels);
    pixels = QImage(); // the image object holds the only copy from now on
    // Mirroring comes before the turn; for one or three quarter turns the other order would give a
    // different picture.
    if (options.mirror)
        image->mirrorH();
    image->setResolution(dpiX, dpiY);
    ApplyLut(options.lut, image.get());
    if (options.sharpen.On)
        image->sharpen(options.sharpen.Kernel, options.sharpen.Strength);
    // The angle is passed as a fraction of a full turn: 3 quarter turns become 0.75.
    if (options.quarterTurns != 0)
        image->rotate(static_cast<float>(options.quarterTurns * 0.25));
    // Encoding ends before the file is opened, so a failure in it touches no file.
    const QByteArray bytes =
            image->saveBytes(options.format, 0, options.format == pmvImage::FormatJpeg ? options.quality : 0);
    const QString name = shownName.isEmpty() ? fileName : shownName;
    WholeFile file(fileName);
    // The tests stop at the first failure, so a short write is not committed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.Commit())
        FailWrite(name, file);
}
