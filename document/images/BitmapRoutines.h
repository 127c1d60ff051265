#pragma once
// Bitmap routines of the image store: creating bitmaps from bytes, shrinking
// a bitmap to a byte budget, encoding a bitmap through a temporary file,
// applying an image's orientation, look-up table and sharpening, and the
// default thumbnail budget of an image type.
#include "document/images/LutEntry.h"
#include "imaging/bitmap/Dib.h"
#include "platform/Hresult.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class IStream;
class QIODevice;

// Thrown (as CMyException) when no bitmap object can be made.
constexpr HRESULT E_CANNOT_CREATE_BITMAP = static_cast<HRESULT>(0x80040201u);

using BitmapPtr = std::shared_ptr<pmvImage::Dib>;

// What the image store applies to an image's bitmap: mirrors first, then the
// rotation, then the look-up table and the sharpening.
struct ImageAdjustments {
    std::int32_t Rotation = 0;       // quarter turns counter-clockwise, 0..3
    bool MirrorHorizontally = false; // left to right
    bool MirrorVertically = false;   // top to bottom
    LutEntry LookUpTable;            // never stored: an image keeps none in the job
    struct Sharpening {
        bool Enabled = false;
        std::int16_t Kernel = 3;
        std::int16_t Strength = 100;
    } Sharpen;
};

// The workstation option ResizeDraftOnly (GetOptions): shrinking uses the
// fast draft resize instead of the full-quality one.
void SetResizeDraftOnly(bool draftOnly);
bool GetResizeDraftOnly();

// A bitmap whose width x height x bytesPerPixel fits the budget, aspect
// kept (a non-square bitmap stays non-square), resized at bitsPerPixel.
// The bitmap itself comes back when it need not shrink, or when the budget
// is 0, unless alwaysCopy asks for a new object. Never throws: every
// failure (no bitmap, an empty one, a negative budget) gives null.
BitmapPtr ShrinkBitmapToBytes(const BitmapPtr& bitmap, std::int64_t budget, int bytesPerPixel, int bitsPerPixel,
                              bool alwaysCopy);
// The size ShrinkBitmapToBytes gives a bitmap of that size: the size itself
// when it need not shrink (or the budget is 0).
QSize ShrunkSizeForBytes(QSize size, std::int64_t budget, int bytesPerPixel);
BitmapPtr ShrinkColourBitmap(const BitmapPtr& bitmap, std::int64_t budget, bool alwaysCopy);
BitmapPtr ShrinkGreyBitmap(const BitmapPtr& bitmap, std::int64_t budget, bool alwaysCopy);

// A bitmap decoded from encoded file bytes (any format the imaging module
// reads). Empty or undecodable bytes give null; throws CMyException
// E_CANNOT_CREATE_BITMAP only when no bitmap object can be made.
BitmapPtr CreateBitmapFromStream(const QByteArray& bytes);
// The same over what is left of a stream (from its position to its end);
// throws CMyException with the failing code when no object can be made.
BitmapPtr CreateImageFromBuffer(IStream* stream);

// Receives the encoded file block by block, in file order; false stops the
// writing and fails it.
using BlockWriter = std::function<bool(const char* data, int length)>;

// Encodes the bitmap into a private temporary file and hands the file to the
// writer in blocks of at most 64 KiB; the file is always deleted. PNG when
// quality is 0 or the bitmap must stay lossless (it has alpha, which is then
// kept), else JPEG of that quality (1..100, as the stored rows name it; the
// imaging module writes it in steps of 5 up to 95), 24 bits per pixel. False
// for no bitmap or any failure.
bool WriteBitmapToTempFile(const BitmapPtr& bitmap, const BlockWriter& writer, int quality);
// The same in the module's own format (17), depth kept.
bool WriteImageToTempFile(const BitmapPtr& bitmap, const BlockWriter& writer);

// Writes the bitmap to the target as JPEG with the quality code unchanged.
// False for no bitmap or a failing write.
bool ExportBitmap(const BitmapPtr& bitmap, QIODevice& target, int quality);

// The default thumbnail budget in bytes of an image type: 0x80000 for
// individual images (-1), 0x10000 for every other type.
std::uint32_t ImageFlagsForSize(int imageType);

// Mirrors, rotates, applies the look-up table and sharpens. A failing mirror
// or rotation (or no bitmap) answers false; a failing look-up table or
// sharpening throws pmvImage::Error.
bool ApplyImageAdjustments(pmvImage::Dib* image, const ImageAdjustments& adjustments);
// Flips the bitmap top to bottom, mask and alpha included; false when the
// bitmap cannot be flipped.
bool FlipImageVertically(pmvImage::Dib* image);
