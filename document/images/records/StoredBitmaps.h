#pragma once
// The encoding of the bitmaps stored in ImageBitmaps (thumbnail, original).
#include "document/images/BitmapRoutines.h"

#include <QByteArray>

// JPEG quality code of the bitmaps stored in ImageBitmaps.
constexpr int kStoredBitmapQuality = 85;

// The encoded file of a bitmap; empty for none or a failed encoding.
QByteArray EncodeForDatabase(const BitmapPtr& bitmap);
