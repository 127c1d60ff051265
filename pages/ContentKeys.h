#pragma once
// The 16-byte content keys the page base gives the image objects it makes:
// MD5 digests of a fixed ASCII prefix with its terminating zero and of the
// identifying data. Texts are fed as UTF-16 little-endian code units without
// terminator, integers as little-endian int32.
#include "imaging/persistence/ParseList.h"

#include <QByteArray>
#include <QString>

class Md5Context;

// Feeders shared by the page digests.
void Md5Text(Md5Context& context, const QString& text);
void Md5Int32(Md5Context& context, std::int32_t value);
void Md5Double(Md5Context& context, double value);
void Md5Prefix(Md5Context& context, const char* prefixWithoutZero);
QByteArray Md5Finish(Md5Context& context);

// A job image in a holder: image, view, background and kind.
QByteArray HolderImageKey(const QString& imageKey, const QString& viewCode, const QString& backgroundKey, int kind);
// The same with an explicit crop in place of the view.
QByteArray CroppedHolderImageKey(const QString& imageKey, const pmvImage::BitmapImageParameters& crop,
                                 const QString& backgroundKey, int kind);
// A background shown alone.
QByteArray BackgroundImageKey(const QString& backgroundKey, int kind);
// A bitmap image that a holder on demand is given.
QByteArray BitmapImageKey(const QString& imageKey, const pmvImage::BitmapImageParameters& parameters, int kind,
                          int extrasLevel);
