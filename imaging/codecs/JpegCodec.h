#pragma once
// JPEG through libjpeg-turbo, straight between the file's bytes and the
// bitmap's rows: no intermediate picture and no per-pixel conversion on our
// side. Written through its TurboJPEG API: the bytes of a baseline JPEG
// with 4:2:0 chroma (grey pictures: one channel), Huffman tables not
// optimised and the accurate integer DCT, with a JFIF header carrying the
// resolution. Read through libjpeg itself within the program's limits
// (JpegDecoder.h), after the stream's layout (JpegLayout.h) has shown that
// its bytes can hold the picture its header claims.
#include "imaging/codecs/DibCodecs.h"
#include "imaging/codecs/JpegDecoder.h"

#include <QByteArray>
#include <QImage>

namespace pmvImage {

// The scale factors the decoder applies in the DCT: 1/1, 1/2, 1/4, 1/8.
enum class JpegScale : int { Full = 1, Half = 2, Quarter = 4, Eighth = 8 };

// The size a decode at that scale gives (rounded up, as the decoder does).
QSize jpegScaledSize(const JpegHeader& header, JpegScale scale);

// Decodes into a Grayscale8 or RGB32 picture with the JFIF resolution.
// Refused with a text, before any decoder starts: a picture of more than
// kMostJpegScans scans, or whose scans pass over its blocks far more often
// than an encoder's progression does (JpegCodec.cpp), or whose bytes cannot
// hold the blocks its header claims. Refused as soon as the decoder finds
// it: a picture whose data is damaged or runs out before the picture does
// (a one-scan Huffman picture whose end marker alone is missing is kept;
// arithmetic codes without it cannot be told from codes cut short).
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
