#pragma once
// Encoders and decoders behind Dib's load and save, by format code. Bytes in,
// bytes out; failures are Status values with a readable text.
#include "imaging/Error.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>

namespace pmvImage {

// A decoded picture with what the file carried beside the pixels.
struct Decoded {
    QImage image; // normalised: Grayscale8, RGB32 or ARGB32
    double dpiX = 0;
    double dpiY = 0;
    std::int32_t maskColour = -1;
    QImage mask; // Grayscale8 or null
};

struct HeaderInfo {
    int format = 0;
    int bpp = 0;
    int width = 0;
    int height = 0;
};

// The format code a byte signature names; 0 when unknown. TGA has no
// signature and is recognised by a plausible header.
int detectFormat(const QByteArray& head);

Status decodeImage(const QByteArray& bytes, Decoded* out);
Status readImageHeader(const QByteArray& head, HeaderInfo* out);
// A JPEG of a picture without a resolution (dpi 0) states none. Throws
// Error on failure.
QByteArray encodeImage(const Decoded& picture, int format, int quality);

// Decoding through Qt's image plug-in for the format; resolution from the
// picture's dots per metre.
Status decodeWithQt(const QByteArray& bytes, int format, Decoded* out);

// Per-format pieces.
// A BMP whose file ends before the pixels its header claims, or whose
// run-length data runs out before its last row without an end of bitmap:
// the refusal (Qt's reader takes it, the missing rows black); ok otherwise.
Status bmpTruncation(const QByteArray& bytes);
// Qt's reading of a run-length BMP (`image`, 8 bits a pixel) with its pixels
// painted again from the codes, every pixel they leave unset colour 0, the
// background: Qt's reader leaves those as the memory it was given held.
// Any other picture is left as it is.
void paintBmpRunsAgain(const QByteArray& bytes, QImage* image);
// A PNG whose compressed data cannot hold the rows its header claims, or
// whose check sums (a critical chunk's CRC, the data's Adler-32) show damage:
// the refusal (Qt's reader would allocate the whole picture first); ok
// otherwise.
Status pngDataRefusal(const QByteArray& bytes);

Status decodeTga(const QByteArray& bytes, Decoded* out);
bool tgaHeader(const QByteArray& head, HeaderInfo* out);
QByteArray encodeTga(const QImage& image);

Status decodeTiff(const QByteArray& bytes, Decoded* out);
bool tiffHeader(const QByteArray& bytes, HeaderInfo* out);
QByteArray encodeTiff(const QImage& image, double dpiX, double dpiY);

// Format 17, "PMVB": lossless, compressed strips of difference-coded rows and
// an optional mask.
Status decodePmvb(const QByteArray& bytes, Decoded* out);
bool pmvbHeader(const QByteArray& head, HeaderInfo* out);
QByteArray encodePmvb(const Decoded& picture);
// MD5 of the uncompressed format-17 content: what the bytes would hold,
// without the cost of compressing.
QByteArray pmvbContentDigest(const Decoded& picture);

} // namespace pmvImage
