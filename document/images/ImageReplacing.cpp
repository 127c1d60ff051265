// Replacing an image's picture while it keeps its identity (reference,
// number, type, matches, settings): a new picture and file, new bitmaps, a
// thumbnail made again from its file, the newest edited sibling file, or a
// quarter turn. Bitmaps are encoded before anything is written, and a
// bitmap that cannot be encoded fails the operation with nothing changed.
#include "base/errors/Exception.h"
#include "base/PathUtils.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/images/BitmapRoutines.h"
#include "document/images/ImageEvents.h"
#include "document/images/ImageStore.h"
#include "document/images/records/StoredBitmaps.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

#include <QDateTime>
#include <QFileInfo>

using namespace storesql;

namespace {

constexpr int kLoadAs24Bits = 24;
constexpr int kReplacingBytesPerKiB = 1024;
constexpr double kTurnsPerQuarter = 0.25;
constexpr int kQuarterTurnsPerTurn = 4;
constexpr int kAllFaces = -1;
constexpr const char* kSiblingExtensions[] = {"PNG", "JPG", "JPEG"};

[[noreturn]] void ThrowCannotEncode() {
    throw CMyException(E_CANNOT_CREATE_BITMAP, "E_CANNOT_CREATE_BITMAP", __FILE__, __LINE__);
}

// A bitmap that is present must encode; none encodes as none.
QByteArray EncodeOrThrow(const BitmapPtr& bitmap) {
    if (!bitmap)
        return QByteArray();
    QByteArray bytes = EncodeForDatabase(bitmap);
    if (bytes.isEmpty())
        ThrowCannotEncode();
    return bytes;
}

} // namespace

// ---- Helpers ------------------------------------------------------------------------------

BitmapPtr ImageStore::ThumbnailOf(const QString& imageId, const BitmapPtr& bitmap) {
    BitmapPtr thumbnail = ShrinkColourBitmap(bitmap, ImageFlagsForSize(m_records.GetImageType(imageId)), true);
    if (!thumbnail)
        return nullptr;
    ImageAdjustments unsharpened = m_records.GetImageAdjustments(imageId);
    unsharpened.Sharpen.Enabled = false;
    if (!ApplyImageAdjustments(thumbnail.get(), unsharpened))
        return nullptr;
    return thumbnail;
}

void ImageStore::RefreshWorkingBitmap(const QString& imageId, const BitmapPtr& bitmap) {
    if (!m_records.GetImageCache().Contains(imageId))
        return;
    if (m_records.GetDraftSize(m_records.GetImageType(imageId)) != 0 || !bitmap) {
        m_records.GetImageCache().Remove(imageId);
        return;
    }
    const ImageInfo& info = m_records.GetImageInfo(imageId);
    const ImageCacheParams chroma =
            info.ChromaKey.IsSwitchedOn() ? info.ChromaKey : m_records.GetDefaultChromaKey(imageId);
    m_records.GetImageCache().Put(imageId, bitmap, info.ColorCorrection, chroma, info.Rotate);
}

bool ImageStore::WriteImageBitmaps(const QString& imageId, const BitmapPtr& original, const BitmapPtr& thumbnail) {
    const QByteArray thumbnailBytes = EncodeForDatabase(thumbnail);
    const QByteArray originalBytes = EncodeForDatabase(original);
    if (thumbnailBytes.isEmpty() || originalBytes.isEmpty())
        return false;
    auto write = m_statements->Prepare("INSERT INTO ImageBitmaps SET Thumbnail=?,Original=?,ImageID=? ON DUPLICATE KEY "
                                       "UPDATE Thumbnail=VALUES(Thumbnail),Original=VALUES(Original)");
    BindAll(*write, {sql::Value::FromBlob(thumbnailBytes), sql::Value::FromBlob(originalBytes), IdOrNull(imageId)});
    write->Execute();
    m_records.DropThumbnailsAhead();
    return true;
}

bool ImageStore::WriteImageThumbnail(const QString& imageId, const BitmapPtr& thumbnail) {
    const QByteArray bytes = EncodeForDatabase(thumbnail);
    if (bytes.isEmpty())
        return false;
    auto write = m_statements->Prepare(
            "INSERT INTO ImageBitmaps SET Thumbnail=?,ImageID=? ON DUPLICATE KEY UPDATE Thumbnail=VALUES(Thumbnail)");
    BindAll(*write, {sql::Value::FromBlob(bytes), IdOrNull(imageId)});
    write->Execute();
    m_records.DropThumbnailsAhead();
    return true;
}

// ---- A new picture ----------------------------------------------------------------------------

QString ImageStore::ReplaceImage(int imageType, int position, const NewImageSource& source, int flags,
                                 const ImageAdjustments& adjustments) {
    const BitmapPtr thumbnail =
            m_records.MakeThumbnail(imageType, source.Bitmap, flags & AddImageThumbnailFlags, adjustments);
    const QString imageId = m_records.GetImageIdsByType(imageType).At(position);
    if (source.Bitmap && !thumbnail)
        ThrowCannotEncode();
    const QByteArray thumbnailBytes = EncodeOrThrow(thumbnail);
    const QByteArray originalBytes = (flags & AddImageKeepsFile) ? QByteArray() : EncodeOrThrow(source.Bitmap);
    const CreationStamp stamp = source.Stamp.Absent ? NewCreationStamp() : source.Stamp;

    {
        sql::Transaction transaction(m_statements->Connection());
        auto update = m_statements->Prepare(
                "UPDATE Images SET Path=?,Filename=?,Name=?,CreatedAt=?,CreatedBy=?,Orientation=?,FlipVertical=?,"
                "FlipHorizontal=?,SharpenOn=?,SharpenKernel=?,SharpenStrength=? WHERE ImageID=?");
        BindAll(*update,
                {IdOrNull(GetFolderPart(source.PathFileName)), IdOrNull(GetFileName(source.PathFileName)),
                 IdOrNull(GetFileBaseName(source.PathFileName)),
                 stamp.CreatedAt.isValid() ? sql::Value::FromDateTime(stamp.CreatedAt) : sql::Value(),
                 IdOrNull(stamp.CreatedBy), sql::Value(adjustments.Rotation), Flag(adjustments.MirrorVertically),
                 Flag(adjustments.MirrorHorizontally), Flag(adjustments.Sharpen.Enabled),
                 sql::Value(adjustments.Sharpen.Kernel), sql::Value(adjustments.Sharpen.Strength), IdOrNull(imageId)});
        update->Execute();
        auto bitmaps = m_statements->Prepare("UPDATE ImageBitmaps SET Thumbnail=?,Original=? WHERE ImageID=?");
        BindAll(*bitmaps, {BlobOrNull(thumbnailBytes), BlobOrNull(originalBytes), IdOrNull(imageId)});
        bitmaps->Execute();
        m_records.DropThumbnailsAhead();
        if (source.MaskFileName.isEmpty()) {
            auto remove = m_statements->Prepare("DELETE FROM ImageMasks WHERE ImageID=?");
            remove->BindValue(0, IdOrNull(imageId));
            remove->Execute();
        } else {
            auto mask = m_statements->Prepare("INSERT INTO ImageMasks (ImageID,Filename) VALUES (?,?) ON DUPLICATE "
                                              "KEY UPDATE Filename=VALUES(Filename)");
            BindAll(*mask, {IdOrNull(imageId), IdOrNull(GetFileName(source.MaskFileName))});
            mask->Execute();
        }
        transaction.Commit();
    }

    m_records.GetImageCache().Remove(imageId);
    m_records.DropRecord(imageId);
    m_records.WriteAuxiliaryBitmaps(imageId, source.Bitmap);

    ImageReplacedEvent replaced(imageId, m_records.GetImageNumber(imageId));
    FireEvent(replaced);
    MatchChangedEvent changed(imageId);
    FireEvent(changed);
    return imageId;
}

void ImageStore::ReplaceImageBitmap(const QString& imageId, const BitmapPtr& bitmap) {
    if (!bitmap)
        return;
    const BitmapPtr thumbnail = ThumbnailOf(imageId, bitmap);
    const bool written = HasImageFile(imageId) ? WriteImageThumbnail(imageId, thumbnail)
                                               : WriteImageBitmaps(imageId, bitmap, thumbnail);
    if (!written)
        ThrowCannotEncode();
    m_records.WriteAuxiliaryBitmaps(imageId, bitmap);
    RefreshWorkingBitmap(imageId, thumbnail);

    ImageReplacedEvent replaced(imageId, m_records.GetImageNumber(imageId));
    FireEvent(replaced);
    MatchChangedEvent changed(imageId);
    FireEvent(changed);
}

// ---- The image's file -----------------------------------------------------------------------------

namespace {

// The bitmap resampled to exactly that size (itself when it has it).
BitmapPtr ResampledTo(const BitmapPtr& bitmap, QSize size) {
    if (!bitmap || QSize(bitmap->width(), bitmap->height()) == size)
        return bitmap;
    BitmapPtr copy = pmvImage::Dib::make();
    copy->initialize(0);
    copy->copyFrom(*bitmap);
    copy->resample(size.width(), size.height(), 24,
                   GetResizeDraftOnly() ? pmvImage::Resample::Draft : pmvImage::Resample::Full);
    return copy;
}

} // namespace

bool ImageStore::RefreshImageThumbnail(const QString& imageId) {
    if (!HasImageFile(imageId))
        return false;
    const auto files = m_records.ResolveImageFiles(imageId);
    if (files.first.isEmpty())
        return false;
    // The ladder's largest copy is its first step anyway; the thumbnail is
    // made from it too when it is at least the thumbnail's size, which
    // spares a second shrink of the whole picture.
    const int type = m_records.GetImageType(imageId);
    const ImageSizes sizes = m_context.Images().GetImageSizes(type);
    const std::int64_t thumbnailBudget = ImageFlagsForSize(type);
    const std::int64_t largest = sizes.isEmpty() ? 0 : std::int64_t(sizes.back().Size) * kReplacingBytesPerKiB;
    const bool thumbnailFromLadder = largest >= thumbnailBudget;
    BitmapPtr thumbnailSource, ladderSource;
    if (!files.second.isEmpty()) {
        // A mask goes with the whole picture.
        BitmapPtr picture = pmvImage::Dib::make();
        if (!picture->loadFile(files.first, kLoadAs24Bits).isOk())
            return false;
        BitmapPtr mask = pmvImage::Dib::make();
        if (!mask->loadMaskFile(files.second).isOk())
            return false;
        picture->setMaskImage(mask);
        ladderSource = picture;
        if (thumbnailFromLadder) {
            const BitmapPtr copy = ShrinkColourBitmap(picture, largest, false);
            if (copy)
                ladderSource = copy;
        }
        thumbnailSource = ladderSource;
    } else {
        // Only smaller copies are wanted: the picture is decoded at the
        // smallest scale that still covers the first of them, which is then
        // resampled to the very size a shrink of the whole picture gives.
        const std::int64_t firstBudget = thumbnailFromLadder ? largest : thumbnailBudget;
        constexpr int kRgbBytes = 3;
        QSize full;
        BitmapPtr decoded = pmvImage::Dib::make();
        if (!decoded->loadFileCovering(
                            files.first, [&](QSize size) { return ShrunkSizeForBytes(size, firstBudget, kRgbBytes); },
                            &full, kLoadAs24Bits)
                     .isOk())
            return false;
        const BitmapPtr first = ResampledTo(decoded, ShrunkSizeForBytes(full, firstBudget, kRgbBytes));
        thumbnailSource = first;
        ladderSource = thumbnailFromLadder || sizes.isEmpty()
                               ? first
                               : ResampledTo(first, ShrunkSizeForBytes(full, largest, kRgbBytes));
    }
    const BitmapPtr thumbnail = ThumbnailOf(imageId, thumbnailSource);
    if (!WriteImageThumbnail(imageId, thumbnail))
        return false;
    m_records.WriteAuxiliaryBitmaps(imageId, ladderSource);
    m_records.DropRecord(imageId);
    RefreshWorkingBitmap(imageId, thumbnail);

    ImageChangedEvent changed(imageId, m_records.GetImageNumber(imageId));
    FireEvent(changed);
    return true;
}

bool ImageStore::ReloadNewestImageFile(const QString& imageId) {
    const QString stored = m_records.GetImagePathFileName(imageId);
    const QString current = m_records.LocateStoredImageFile(stored);
    QDateTime bestTime = current.isEmpty() ? QDateTime() : QFileInfo(current).lastModified();
    QString best;
    const QString folder = GetFolderPart(stored);
    const QString prefix = (folder.isEmpty() ? QString() : AddTrailingSeparator(folder)) + GetFileBaseName(stored);
    for (const char* extension : kSiblingExtensions) {
        const QString candidate = m_records.LocateStoredImageFile(prefix + QLatin1Char('.') + QLatin1String(extension));
        if (candidate.isEmpty())
            continue;
        const QDateTime time = QFileInfo(candidate).lastModified();
        if (!bestTime.isValid() || time > bestTime) {
            best = candidate;
            bestTime = time;
        }
    }
    if (best.isEmpty())
        return false;
    // A bare stored file name stays bare: the image folders find it.
    SetImageFile(imageId, folder.isEmpty() ? GetFileName(best) : best, std::nullopt);
    return RefreshImageThumbnail(imageId);
}

// ---- Quarter turns --------------------------------------------------------------------------------

void ImageStore::TurnImage(const QString& imageId, int quarterTurns) {
    const BitmapPtr bitmap = m_records.FetchImageBitmap(imageId, false);
    if (!bitmap)
        return;
    ImageAdjustments adjustments = m_records.GetImageAdjustments(imageId);
    const int orientation = ((adjustments.Rotation + quarterTurns) % kQuarterTurnsPerTurn + kQuarterTurnsPerTurn) %
                            kQuarterTurnsPerTurn;
    bitmap->rotate(quarterTurns * kTurnsPerQuarter);

    {
        sql::Transaction transaction(m_statements->Connection());
        auto update = m_statements->Prepare("UPDATE Images SET Orientation=? WHERE ImageID=?");
        BindAll(*update, {sql::Value(static_cast<std::int16_t>(orientation)), IdOrNull(imageId)});
        update->Execute();
        if (!WriteImageThumbnail(imageId, bitmap))
            ThrowCannotEncode(); // the transaction rolls back
        auto faces = m_statements->Prepare("DELETE FROM ImageFaceControls WHERE ImageID=?");
        faces->BindValue(0, IdOrNull(imageId));
        faces->Execute();
        transaction.Commit();
    }

    adjustments.Rotation = orientation;
    m_records.SetCachedNewPicture(imageId, adjustments);
    RefreshWorkingBitmap(imageId, bitmap);

    const int number = m_records.GetImageNumber(imageId);
    ImageChangedEvent changed(imageId, number);
    FireEvent(changed);
    ImageFaceChangeEvent faces(imageId, kAllFaces, false);
    FireEvent(faces);
}
