#pragma once
// The most pixels a picture loader accepts. Every loader checks the size a
// file's header claims against it before allocating anything, so a few
// hundred damaged or hostile bytes claiming a huge picture cost nothing.
// The default lies well above the largest camera files a lab meets; a
// program may set another at start-up.
#include "imaging/Error.h"

#include <QtGlobal>

namespace pmvImage {

constexpr qint64 kDefaultPictureLimit = 400'000'000;

qint64 pictureLimit();
void setPictureLimit(qint64 pixels);

// The refusal of a picture larger than the limit, naming the format
// (`label`); ok otherwise (sizes that are not positive are left to the
// format's decoder to refuse).
Status refusalOfPictureSize(qint64 width, qint64 height, const QString& label);

} // namespace pmvImage
