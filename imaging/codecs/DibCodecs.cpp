#include "imaging/codecs/DibCodecs.h"

#include "imaging/bitmap/Dib.h"
#include "imaging/codecs/JpegCodec.h"
#include "imaging/codecs/PictureLimit.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace pmvImage {

namespace {

const char* qtFormatName(int format) {
    switch (format) {
    case FormatBmp:
        return "bmp";
    case FormatJpeg:
    case FormatJpegAlt:
        return "jpeg";
    case FormatPng:
        return "png";
    case FormatTiff:
        return "tiff";
    default:
        return nullptr;
    }
}

QString formatLabel(int format) {
    switch (format) {
    case FormatTiff:
        return QStringLiteral("TIFF");
    case FormatTga:
        return QStringLiteral("TGA");
    case FormatBmp:
        return QStringLiteral("BMP");
    case FormatJpeg:
    case FormatJpegAlt:
        return QStringLiteral("JPEG");
    case FormatPmvb:
        return QStringLiteral("PMVB");
    case FormatPng:
        return QStringLiteral("PNG");
    default:
        return QStringLiteral("format %1").arg(format);
    }
}

int bppOfQtFormat(QImage::Format f) {
    switch (f) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
        return 8;
    case QImage::Format_Grayscale16:
        return 16;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return 32;
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return 64;
    case QImage::Format_RGBX64:
        return 48;
    default:
        return 24;
    }
}

} // namespace

Status decodeWithQt(const QByteArray& bytes, int format, Decoded* out) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtFormatName(format));
    reader.setAutoTransform(false); // orientation is the caller's to apply
    // Qt's readers allocate the whole picture its header claims before
    // reading a pixel.
    const QSize claimed = reader.size();
    if (claimed.isValid()) {
        const Status size = refusalOfPictureSize(claimed.width(), claimed.height(), formatLabel(format));
        if (!size.isOk())
            return size;
    }
    if (format == FormatBmp || format == FormatPng) {
        const Status truncated = format == FormatBmp ? bmpTruncation(bytes) : pngDataRefusal(bytes);
        if (!truncated.isOk())
            return truncated;
    }
    QImage image;
    if (!reader.read(&image))
        return Status(E_FAIL,
                      QStringLiteral("Cannot decode %1 image: %2").arg(formatLabel(format), reader.errorString()));
    if (format == FormatBmp)
        paintBmpRunsAgain(bytes, &image);
    out->image = normalisedImage(image);
    if (image.dotsPerMeterX() > 0) {
        out->dpiX = image.dotsPerMeterX() * 0.0254;
        out->dpiY = image.dotsPerMeterY() * 0.0254;
    }
    return Status::ok();
}

int detectFormat(const QByteArray& head) {
    const auto starts = [&](const char* sig, int n) { return head.size() >= n && head.startsWith(QByteArray(sig, n)); };
    if (starts("\xFF\xD8\xFF", 3))
        return FormatJpeg;
    if (starts("\x89PNG\r\n\x1A\n", 8))
        return FormatPng;
    if (starts("PMVB", 4))
        return FormatPmvb;
    if (starts("II*\0", 4) || starts("MM\0*", 4))
        return FormatTiff;
    if (starts("BM", 2) && head.size() >= 18)
        return FormatBmp;
    HeaderInfo tga;
    if (tgaHeader(head, &tga))
        return FormatTga;
    return FormatUnknown;
}

Status decodeImage(const QByteArray& bytes, Decoded* out) {
    if (bytes.isEmpty())
        return Status(E_FAIL, QStringLiteral("The image stream is empty"));
    const int format = detectFormat(bytes.left(64));
    // A JPEG's decoder refuses an oversized picture from the header it reads
    // itself, without Qt's reader parsing it once more.
    HeaderInfo header;
    if (format != FormatUnknown && format != FormatJpeg && readImageHeader(bytes, &header).isOk()) {
        const Status size = refusalOfPictureSize(header.width, header.height, formatLabel(format));
        if (!size.isOk())
            return size;
    }
    switch (format) {
    case FormatPmvb:
        return decodePmvb(bytes, out);
    case FormatTiff:
        return decodeTiff(bytes, out);
    case FormatTga:
        return decodeTga(bytes, out);
    case FormatJpeg:
        return decodeJpeg(bytes, JpegScale::Full, out);
    case FormatBmp:
    case FormatPng:
        return decodeWithQt(bytes, format, out);
    default:
        return Status(E_FAIL, QStringLiteral("Unknown image format"));
    }
}

Status readImageHeader(const QByteArray& head, HeaderInfo* out) {
    const int format = detectFormat(head.left(64));
    bool ok = false;
    switch (format) {
    case FormatPmvb:
        ok = pmvbHeader(head, out);
        break;
    case FormatTiff:
        ok = tiffHeader(head, out);
        break;
    case FormatTga:
        ok = tgaHeader(head, out);
        break;
    case FormatBmp:
    case FormatJpeg:
    case FormatPng: {
        QBuffer buffer;
        buffer.setData(head);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, qtFormatName(format));
        reader.setAutoTransform(false); // orientation is the caller's to apply
        const QSize size = reader.size();
        if (size.isValid()) {
            out->format = format;
            out->width = size.width();
            out->height = size.height();
            out->bpp = bppOfQtFormat(reader.imageFormat());
            ok = true;
        }
        break;
    }
    default:
        return Status(E_FAIL, QStringLiteral("Unknown image format"));
    }
    if (!ok)
        return Status(E_FAIL, QStringLiteral("Invalid %1 header").arg(formatLabel(format)));
    return Status::ok();
}

QByteArray encodeImage(const Decoded& picture, int format, int quality) {
    const QImage& image = picture.image;
    switch (format) {
    case FormatPmvb:
        return encodePmvb(picture);
    case FormatTiff:
        return encodeTiff(image, picture.dpiX, picture.dpiY);
    case FormatTga:
        return encodeTga(image);
    case FormatJpeg:
    case FormatJpegAlt:
        // A bitmap without a resolution states none.
        return encodeJpeg(image, picture.dpiX, picture.dpiY, jpegQualityForCode(quality), JpegNoResolution::Unstated);
    case FormatBmp:
    case FormatPng: {
        QImage toWrite = image;
        if (format != FormatPng && toWrite.format() == QImage::Format_ARGB32)
            toWrite = toWrite.convertToFormat(QImage::Format_RGB32); // no alpha in 24-bit BMP
        if (picture.dpiX > 0 && picture.dpiY > 0) {
            toWrite.setDotsPerMeterX(qRound(picture.dpiX / 0.0254));
            toWrite.setDotsPerMeterY(qRound(picture.dpiY / 0.0254));
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, qtFormatName(format));
        if (format == FormatPng)
            writer.setQuality(-1); // default compression: stable bytes
        if (!writer.write(toWrite))
            fail(E_FAIL, QStringLiteral("Dib::save"),
                 QStringLiteral("Cannot encode %1 image: %2").arg(formatLabel(format), writer.errorString()));
        return bytes;
    }
    default:
        fail(E_INVALIDARG, QStringLiteral("Dib::save"), QStringLiteral("Unsupported image format code %1").arg(format));
    }
}

} // namespace pmvImage
