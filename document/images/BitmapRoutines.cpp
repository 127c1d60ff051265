/*
 * Decodes, shrinks, saves and adjusts bitmaps on top of the pmvImage module. Both decoding entry
 * points end in DecodeBitmap, and the colour and grey shrinkers differ only in the pixel sizes
 * they hand to ShrinkBitmapToBytes. The temp-file writers choose a format and share one routine
 * that saves, streams the file out in blocks and deletes it. Many failures come back as null or
 * false, but some exceptions still reach the caller. The adjusting functions change the caller's
 * image in place, while shrinking works on a copy.
 */
#include "document/images/BitmapRoutines.h"

#include "base/errors/Exception.h"
#include "base/FileUtils.h"
#include "base/options/Options.h"
#include "platform/Stream.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr qint64 kWriterBlock = 0x10000;

BitmapPtr CopyOf(const pmvImage::Dib& source) {
    auto copy = pmvImage::Dib::make();
    copy->initialize(0);
    copy->copyFrom(source);
    return copy;
}

// Decodes bytes into a new bitmap; null when they are empty or do not load.
// failure is the code thrown when the object cannot be made.
BitmapPtr DecodeBitmap(const QByteArray& bytes, HRESULT failure) {
    // Null means bad or missing data, while an exception means the bitmap object could not be
    // allocated. Callers have to handle both outcomes.
    if (bytes.isEmpty())
        return nullptr;
    BitmapPtr bitmap;
    try {
        bitmap = pmvImage::Dib::make();
    } catch (const std::bad_alloc&) {
        throw CMyException(failure, failure == E_CANNOT_CREATE_BITMAP ? "E_CANNOT_CREATE_BITMAP" : "hr", __FILE__,
                           __LINE__);
    }
    // This stands outside the try block, so an exception thrown while loading is not turned into
    // the failure code.
    if (!bitmap->loadBytes(bytes).isOk())
        return nullptr;
    return bitmap;
}

// Saves through a private temporary file and hands the file to the writer.
bool WriteThroughTempFile(const pmvImage::Dib& bitmap, const BlockWriter& writer, int format, int bpp, int quality) {
    const QString name = MakeTempFileName(QString(), QStringLiteral("~qj"));
    if (name.isEmpty())
        return false;
    bool ok = false;
    try {
        bitmap.saveFile(name, format, bpp, quality);
        // The file object lives inside the try block, so it is closed before the removal below;
        // Windows does not normally delete a file that is still open.
        QFile file(name);
        ok = file.open(QIODevice::ReadOnly);
        QByteArray block;
        while (ok && !file.atEnd()) {
            block = file.read(kWriterBlock);
            // An empty block before the end of the file is a read error. A writer that returns
            // false stops the loop, and the blocks it already took are not withdrawn.
            ok = !block.isEmpty() && writer(block.constData(), block.size());
        }
    } catch (const std::exception&) {
        ok = false;
    }
    QFile::remove(name);
    return ok;
}

} // namespace

void SetResizeDraftOnly(bool draftOnly) {
    GetOptions().ResizeDraftOnly = draftOnly;
}
bool GetResizeDraftOnly() {
    return GetOptions().ResizeDraftOnly;
}

// Scales both sides by one factor so that the pixel data comes to about the budget. For 400 x 300
// at 3 bytes per pixel (360000 bytes) and a budget of 90000, the factor is sqrt(0.25) = 0.5,
// giving 200 x 150.
QSize ShrunkSizeForBytes(QSize size, std::int64_t budget, int bytesPerPixel) {
    const int w = size.width();
    const int h = size.height();
    if (budget <= 0 || bytesPerPixel <= 0 || w <= 0 || h <= 0)
        return size;
    // The area is multiplied as double because width times height could overflow an int.
    const double x = std::sqrt(static_cast<double>(budget) / (double(w) * h * bytesPerPixel));
    // A side never drops below one pixel, so a tiny budget still gives a bitmap.
    int newW = std::max(1, static_cast<int>(std::min<double>(w * x, w)));
    int newH = std::max(1, static_cast<int>(std::min<double>(h * x, h)));
    // Rounding down can turn an oblong into a square, so the longer side gets one pixel back: 101
    // x 100 at 1 byte with budget 2550 gives 50 x 50, then 51 x 50.
    if (newW == newH && w != h) {
        if (h < w)
            ++newW;
        else
            ++newH;
    }
    // Both sides must get smaller, otherwise the original size is returned, which callers read as
    // nothing to shrink. A 1000 x 1 bitmap therefore keeps its size under any budget.
    return newW < w && newH < h ? QSize(newW, newH) : size;
}

// A budget of 0 means no limit and a negative one gives null. Without alwaysCopy the result may be
// the very object passed in, so changing it would change the source too.
BitmapPtr ShrinkBitmapToBytes(const BitmapPtr& bitmap, std::int64_t budget, int bytesPerPixel, int bitsPerPixel,
                              bool alwaysCopy) {
    try {
        if (!bitmap || bitmap->isNull() || budget < 0 || bytesPerPixel <= 0)
            return nullptr;
        if (budget == 0)
            return alwaysCopy ? CopyOf(*bitmap) : bitmap;

        const QSize size(bitmap->width(), bitmap->height());
        const QSize shrunk = ShrunkSizeForBytes(size, budget, bytesPerPixel);
        const bool mustShrink = shrunk != size;
        if (!mustShrink && !alwaysCopy)
            return bitmap;

        // Resampling works in place, so it is done on a copy to keep the caller's bitmap intact. A
        // copy that needs no shrinking is not converted to bitsPerPixel.
        BitmapPtr result = CopyOf(*bitmap);
        if (mustShrink)
            result->resample(shrunk.width(), shrunk.height(), bitsPerPixel,
                             GetResizeDraftOnly() ? pmvImage::Resample::Draft : pmvImage::Resample::Full);
        return result;
    } catch (...) {
        return nullptr;
    }
}

BitmapPtr ShrinkColourBitmap(const BitmapPtr& bitmap, std::int64_t budget, bool alwaysCopy) {
    return ShrinkBitmapToBytes(bitmap, budget, 3, 24, alwaysCopy);
}

BitmapPtr ShrinkGreyBitmap(const BitmapPtr& bitmap, std::int64_t budget, bool alwaysCopy) {
    return ShrinkBitmapToBytes(bitmap, budget, 1, 8, alwaysCopy);
}

BitmapPtr CreateBitmapFromStream(const QByteArray& bytes) {
    return DecodeBitmap(bytes, E_CANNOT_CREATE_BITMAP);
}

BitmapPtr CreateImageFromBuffer(IStream* stream) {
    if (!stream)
        return nullptr;
    QByteArray bytes;
    char buffer[0x4000];
    for (;;) {
        std::uint32_t read = 0;
        // Reading starts at the stream's current position. A failed read ends the loop just as the
        // end of the stream does, and the bytes gathered so far are decoded.
        if (FAILED(stream->Read(buffer, sizeof buffer, &read)) || read == 0)
            break;
        bytes.append(buffer, static_cast<int>(read));
    }
    return DecodeBitmap(bytes, E_OUTOFMEMORY);
}

bool WriteBitmapToTempFile(const BitmapPtr& bitmap, const BlockWriter& writer, int quality) {
    if (!bitmap || !writer)
        return false;
    // Quality 0 asks for lossless output, and a bitmap marked to stay lossless overrides any other
    // quality.
    const bool lossless = quality == 0 || bitmap->keepLossless();
    if (lossless) {
        // 24 bits would drop the alpha that made the bitmap lossless.
        return WriteThroughTempFile(*bitmap, writer, pmvImage::FormatPng, bitmap->hasAlpha() ? 0 : 24, 0);
    }
    // The imaging module takes a quality code (JPEG quality 100 - 5 code):
    // the nearest code of the quality asked for.
    const int code = std::clamp((100 - quality + 2) / 5, 1, 19);
    return WriteThroughTempFile(*bitmap, writer, pmvImage::FormatJpeg, 24, code);
}

bool WriteImageToTempFile(const BitmapPtr& bitmap, const BlockWriter& writer) {
    if (!bitmap || !writer)
        return false;
    return WriteThroughTempFile(*bitmap, writer, pmvImage::FormatPmvb, -1, 0);
}

// Saves straight into the target with no temporary file, so a false result can leave part of the
// image written there.
bool ExportBitmap(const BitmapPtr& bitmap, QIODevice& target, int quality) {
    if (!bitmap)
        return false;
    try {
        bitmap->saveStream(target, pmvImage::FormatJpeg, 0, quality);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::uint32_t ImageFlagsForSize(int imageType) {
    return imageType == -1 ? 0x80000u : 0x10000u;
}

bool ApplyImageAdjustments(pmvImage::Dib* image, const ImageAdjustments& adjustments) {
    if (!image)
        return false;
    try {
        // Mirroring comes before rotation and the order matters: with a quarter turn, swapping the
        // two steps would give a different picture.
        if (adjustments.MirrorHorizontally)
            image->mirrorH();
        if (adjustments.MirrorVertically)
            image->mirrorV();
        // Rotation counts quarter turns, so 3 is passed on as 0.75; 0 and values outside 1 to 3
        // leave the image unrotated.
        if (adjustments.Rotation >= 1 && adjustments.Rotation <= 3)
            image->rotate(0.25 * adjustments.Rotation);
    } catch (const pmvImage::Error&) {
        // Steps done before the error are not undone, so the image may already be mirrored.
        return false;
    }
    // Sharpening follows the look-up table and so works on the adjusted values. Exceptions from
    // either step go to the caller, as the try block has ended.
    adjustments.LookUpTable.ApplyTo(image);
    if (adjustments.Sharpen.Enabled)
        image->sharpen(adjustments.Sharpen.Kernel, adjustments.Sharpen.Strength);
    return true;
}

bool FlipImageVertically(pmvImage::Dib* image) {
    if (!image)
        return false;
    try {
        image->mirrorV();
        return true;
    } catch (const pmvImage::Error&) {
        return false;
    }
}
