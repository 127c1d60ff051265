#include "bench/BenchPictures.h"

#include "imaging/bitmap/Dib.h"
#include "imaging/codecs/JpegCodec.h"

#include <QFile>

#include <stdexcept>

QImage MakeTexturedPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int texture = ((x * 7 + y * 13) ^ (x * y)) & 15;
            line[x] = qRgb((x * 255 / width + texture) & 255, (y * 255 / height + texture) & 255,
                           ((x + y) * 255 / (width + height)) ^ texture);
        }
    }
    return image;
}

QImage MakeBandedPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x / 24 + (x * y) % 7) & 0xFF, (y / 16 + (x ^ y) % 5) & 0xFF, ((x + y) / 40) & 0xFF);
    }
    return image;
}

void WriteTestJpeg(const QString& path, const QImage& picture, int quality) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pmvImage::encodeJpeg(picture, 300, 300, quality)) <= 0)
        throw std::runtime_error("the test picture was not written");
}

std::shared_ptr<pmvImage::Dib> DecodeTestPicture(const QString& path) {
    auto bitmap = pmvImage::Dib::make();
    if (!bitmap->loadFile(path).isOk())
        throw std::runtime_error("the test picture did not decode");
    return bitmap;
}
