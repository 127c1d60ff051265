#pragma once
// JPEG through libjpeg-turbo's TurboJPEG API, straight between the file's
// bytes and the bitmap's rows: no intermediate picture and no per-pixel
// conversion on our side. The bytes written are those of a baseline JPEG
// with 4:2:0 chroma (grey pictures: one channel), Huffman tables not
// optimised and the accurate integer DCT, with a JFIF header carrying the
// resolution.
#include "imaging/codecs/DibCodecs.h"

#include <QByteArray>
#include <QImage>

namespace pmvImage {

// The scale factors the decoder applies in the DCT: 1/1, 1/2, 1/4, 1/8.
enum class JpegScale : int { Full = 1, Half = 2, Quarter = 4, Eighth = 8 };

struct JpegHeader {
    int width = 0;
    int height = 0;
    bool grey = false;
    bool cmyk = false; // CMYK and YCCK pictures are left to Qt's decoder
};

// Reads the frame header; false when the bytes are not a readable JPEG.
bool readJpegHeader(const QByteArray& bytes, JpegHeader* out);

// The size a decode at that scale gives (rounded up, as the decoder does).
QSize jpegScaledSize(const JpegHeader& header, JpegScale scale);

// Decodes into a Grayscale8 or RGB32 picture with the JFIF resolution.
// A picture the decoder could only partly read (a truncated file) is kept,
// with the missing part grey, as a viewer shows it.
Status decodeJpeg(const QByteArray& bytes, JpegScale scale, Decoded* out);

// What the JFIF header says when no resolution (dpi 0) is given: the
// picture's own dots per metre (as Qt's writer does), or no density at all
// (unit 0, square pixels) for a bitmap that has none.
enum class JpegNoResolution { PictureDefault, Unstated };

// Encodes a Grayscale8, RGB32 or ARGB32 picture (alpha is left out) at
// quality 1..100. Throws Error on failure.
QByteArray encodeJpeg(const QImage& image, double dpiX, double dpiY, int quality,
                      JpegNoResolution noResolution = JpegNoResolution::PictureDefault);

} // namespace pmvImage
