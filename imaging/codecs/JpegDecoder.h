#pragma once
// JPEG decoding through libjpeg itself, within the program's limits: at
// most kMostJpegScans scans, and no more memory for the decoder than its
// caller allows. Its warnings are sorted as they come: one after which
// pixels are grey or garbled (a marker or a bad code where data was due)
// ends the decode with a refusal, as does the data running out before a
// picture of several scans or of arithmetic codes is whole; the others lose
// no pixels.
#include "imaging/Error.h"

#include <QByteArray>
#include <QImage>

namespace pmvImage {

// The most scans a picture may have, libjpeg-turbo's own guard against
// progressive pictures of thousands of scans, each of which makes the
// decoder pass over every block of its components again. Camera and web
// encoders write a few dozen at most.
constexpr int kMostJpegScans = 500;

struct JpegHeader {
    int width = 0;
    int height = 0;
    bool grey = false;
    bool cmyk = false; // CMYK and YCCK pictures are left to Qt's decoder
};

// Reads the markers up to the first scan as the decoder does; false when
// they are not a readable JPEG header, or its colour space is none that
// becomes grey or RGB (two components, or more than four).
bool readJpegHeader(const QByteArray& bytes, JpegHeader* out);

// The refusals the checks before a decode share with it.
Status jpegTooManyScans();
Status jpegCannotHold(qint64 bytes);

// Ok for a stream whose warnings lose no pixels; otherwise the refusal.
// Decodes the stream once at an eighth of its size, the decoder's arrays
// taking at most `memory` bytes: a picture whose decoder needs more is
// refused as one its bytes cannot hold.
Status refusalOfJpegWarnings(const QByteArray& bytes, long memory);

// Decodes at 1/denominator of its size into Grayscale8 (grey) or RGB32
// rows, the decoder's arrays taking at most `memory` bytes.
Status decodeJpegRows(const QByteArray& bytes, int denominator, bool grey, long memory, QImage* out);

} // namespace pmvImage
