#include "controls/owner/DialogBitmap.h"

#include <QApplication>
#include <QImage>

namespace {

constexpr QRgb kShadowGrey = 0x808080;
constexpr QRgb kFaceGrey = 0xC0C0C0;
constexpr QRgb kLightGrey = 0xDFDFDF;

} // namespace

QPixmap LoadDialogBitmap(const QString& path, const QPalette& palette) {
    QImage image(path);
    if (image.isNull())
        return QPixmap();
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb shadow = palette.color(QPalette::Dark).rgb() & RGB_MASK;
    const QRgb face = palette.color(QPalette::Button).rgb() & RGB_MASK;
    const QRgb light = palette.color(QPalette::Midlight).rgb() & RGB_MASK;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb colour = line[x] & RGB_MASK;
            const QRgb alpha = line[x] & ~RGB_MASK;
            if (colour == kShadowGrey)
                line[x] = alpha | shadow;
            else if (colour == kFaceGrey)
                line[x] = alpha | face;
            else if (colour == kLightGrey)
                line[x] = alpha | light;
        }
    }
    return QPixmap::fromImage(image);
}

QPixmap LoadDialogBitmap(const QString& path) {
    return LoadDialogBitmap(path, QApplication::palette());
}
