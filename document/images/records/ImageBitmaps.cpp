// Image bitmap storage: the thumbnail and original in ImageBitmaps, the
// ladder of downsized copies in the auxiliary store, and the image's file.
#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "base/options/Options.h"
#include "base/PathUtils.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/images/ImageEvents.h"
#include "document/images/records/ImageRecords.h"
#include "document/sql/StatementCache.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Gets an image's picture from the first source that has it, and writes the smaller copies that
// make later reads cheap. FetchImageBitmap tries the auxiliary store's draft copy for a thumbnail,
// then the ImageBitmaps table, then the image's file. Bitmaps from the table are returned as
// stored, while draft copies and files get the record's adjustments after loading. Thumbnail reads
// also fetch the images that follow in the list and park them in m_recordState for the next calls.
// A file that is missing or unreadable raises a CMyException, whereas an image with neither stored
// bytes nor a file gives null.
constexpr HRESULT kCannotFindImageFile = static_cast<HRESULT>(0x80040202u);
constexpr HRESULT kCannotOpenImageFile = static_cast<HRESULT>(0x80040203u);
constexpr int kGroupImageType = -2;
constexpr int kIndividualImageType = -1;
constexpr int kBytesPerKiB = 1024;
// This and the next are bits of MakeThumbnail's flags and can be combined: 0x2 | 0x4 keeps the
// size and skips the adjustments.
constexpr int kMakeThumbnailKeepSize = 0x2;
constexpr int kMakeThumbnailNoAdjustments = 0x4;
// How many stored thumbnails one read brings: the one asked for and those of
// the images after it. A first read, or one after a jump, brings a few; one
// after a read whose pictures were all taken (previews going down a list)
// brings four times as many as that one, up to what a statement asks for.
constexpr int kThumbnailsReadFirst = 16;
constexpr int kThumbnailsReadGrowth = 4;
constexpr int kThumbnailsReadTogether = 64;

// "SELECT ImageID,Thumbnail FROM ImageBitmaps WHERE ImageID IN (?,...)", one
// parameter for each thumbnail read together (unused ones bound as NULL).
const QByteArray& ThumbnailsSelect() {
    // Built once: the literal holds the first mark and the loop adds 63, which makes 64. The text
    // does not depend on how many images are wanted, so the same statement serves every read.
    static const QByteArray text = [] {
        QByteArray select("SELECT ImageID,Thumbnail FROM ImageBitmaps WHERE ImageID IN (?");
        for (int i = 1; i < kThumbnailsReadTogether; ++i)
            select += ",?";
        return select + ')';
    }();
    return text;
}

[[noreturn]] void ThrowCannotFind() {
    throw CMyException(kCannotFindImageFile, "E_CANNOT_FIND_IMAGE_FILE", __FILE__, __LINE__);
}

[[noreturn]] void ThrowCannotOpen() {
    throw CMyException(kCannotOpenImageFile, "E_CANNOT_OPEN_IMAGE_FILE", __FILE__, __LINE__);
}

// Only group and individual images have a draft size (the options keep it).
bool HasDraftSize(int imageType) {
    return imageType == kGroupImageType || imageType == kIndividualImageType;
}

// Null stays null, and a failed adjustment gives null too, so callers do not receive a picture
// that is only partly adjusted.
BitmapPtr Adjusted(BitmapPtr bitmap, const ImageAdjustments& adjustments) {
    if (bitmap && !ApplyImageAdjustments(bitmap.get(), adjustments))
        return nullptr;
    return bitmap;
}

} // namespace

// ---------------------------------------------------------------------------
// Draft sizes and budgets

int ImageRecords::GetDraftSize(int imageType) {
    // 0 means that the type has no draft size; GetThumbnailBudget and ReadDraftCopy both test for
    // it.
    return HasDraftSize(imageType) ? GetOptions().GetImagePreviewSize(imageType) : 0;
}

void ImageRecords::SetDraftSize(int imageType, int size) {
    if (!HasDraftSize(imageType))
        throw CMyException(E_INVALIDARG, QStringLiteral("Image type %1 has no draft size").arg(imageType));
    // Setting the same size again must not empty the bitmap cache or fire the event.
    if (GetDraftSize(imageType) == size)
        return;
    GetOptions().SetImagePreviewSize(imageType, size);
    // The working bitmaps may have been made for the old size. They go after the option is stored
    // and before the event, so a listener that fetches again gets pictures of the new size.
    m_workingBitmaps.RemoveAll();
    FireEvents<ImageDraftSizeChanged>();
}

std::uint32_t ImageRecords::GetThumbnailBudget(int imageType) {
    if (imageType == 0)
        throw CMyException(E_UNEXPECTED, "E_UNEXPECTED", __FILE__, __LINE__);
    const int draft = GetDraftSize(imageType);
    // Draft sizes are in KiB and the budget is in bytes: a draft size of 200 gives 204800. Types
    // without a draft size take the budget set for their type.
    return draft != 0 ? static_cast<std::uint32_t>(draft) * kBytesPerKiB : ImageFlagsForSize(imageType);
}

// ---------------------------------------------------------------------------
// Fetching

BitmapPtr ImageRecords::FetchImageBitmap(const QString& imageId, bool original) {
    const int type = GetImageType(imageId);
    if (!original) {
        if (const std::optional<QByteArray> draft = ReadDraftCopy(imageId, type)) {
            // An undecodable copy falls through to the next source.
            BitmapPtr bitmap = CreateBitmapFromStream(*draft);
            // Draft copies are adjusted at each read, unlike the bitmaps from ImageBitmaps below,
            // which would be turned twice if they went through Adjusted.
            if (bitmap)
                return Adjusted(bitmap, GetImageAdjustments(imageId));
        }
    }

    if (original) {
        auto select = m_statements->Prepare("SELECT Original FROM ImageBitmaps WHERE ImageID=?");
        select->BindValue(0, sql::Value::FromText(imageId));
        auto result = select->Execute();
        sql::Value blob;
        if (result->Next() && result->Get(0, &blob))
            return CreateBitmapFromStream(blob.ToAnsi()); // stored turned: no adjustments
    } else if (const std::optional<QByteArray> stored = ReadStoredThumbnail(imageId, type)) {
        return CreateBitmapFromStream(*stored); // stored turned: no adjustments
    }

    // Only an image that names a file goes on from here; from then on a file that cannot be found
    // or opened throws instead of giving null.
    if (!GetImageInfo(imageId).HasFile())
        return nullptr;
    if (original)
        return LoadImageFile(imageId, true);
    return LoadImageFileScaled(imageId, GetThumbnailBudget(type));
}

std::optional<QByteArray> ImageRecords::ReadDraftCopy(const QString& imageId, int imageType) {
    const int draft = GetDraftSize(imageType);
    // The store is opened only when the type has a draft size; with none, or with no store to
    // open, the caller goes on to the stored thumbnail.
    std::unique_ptr<AuxiliaryStore> store = draft != 0 ? OpenImageAuxiliary(false) : nullptr;
    if (!store)
        return std::nullopt;
    // Takes the largest copy that does not exceed the draft size. With copies of 50, 200 and 800
    // and a draft size of 300 it picks 200; if all are larger there is no row and the result is
    // nullopt.
    auto select = store->Prepare("SELECT Image FROM Images WHERE ExtImageID=? AND Size<=? ORDER BY Size DESC LIMIT 1");
    select->BindValue(0, sql::Value::FromText(imageId));
    select->BindValue(1, sql::Value(draft));
    auto result = select->Execute();
    sql::Value image;
    if (result->Next() && result->Get(0, &image))
        return image.ToAnsi();
    return std::nullopt;
}

std::optional<QByteArray> ImageRecords::ReadStoredThumbnail(const QString& imageId, int imageType) {
    ObjectIdMap<QByteArray>& ahead = m_recordState.thumbnailsAhead;
    const auto found = ahead.find(imageId);
    if (found != ahead.end()) {
        // Copied before the erase, which destroys the entry. Each picture read ahead is handed out
        // once, and an empty map is how the next read knows that all were taken.
        const QByteArray bytes = found->second;
        ahead.erase(found);
        return bytes;
    }
    // Previews ask for one picture after the next in list order, so the
    // images that follow in the list come along in the same statement.
    int& lastRead = m_recordState.thumbnailsLastRead;
    const bool usedUp = ahead.empty() && lastRead > 0;
    // The first read asks for 16 images. If all those parked were taken, the next asks for min(16
    // * 4, 64) = 64 and stays there; if some are left over, the caller has jumped and the count
    // returns to 16.
    lastRead = usedUp ? std::min(lastRead * kThumbnailsReadGrowth, kThumbnailsReadTogether) : kThumbnailsReadFirst;
    ahead.clear();
    QStringList wanted{imageId};
    const KeyIndex& list = GetImageIdsByType(imageType);
    // The test i > 0 stops the loop at once when the image is not in the list. Images that already
    // have a working bitmap are passed over, so the read is spent on those still needed.
    for (int i = list.PositionOf(imageId) + 1; i > 0 && i < list.Count() && wanted.size() < lastRead; ++i)
        if (!m_workingBitmaps.Contains(list.At(i)))
            wanted.append(list.At(i));
    auto select = m_statements->Prepare(ThumbnailsSelect());
    // All 64 parameters are bound each time, so no id of an earlier run remains in the reused
    // statement. A NULL in the IN list matches no row.
    for (int i = 0; i < kThumbnailsReadTogether; ++i)
        select->BindValue(i, i < wanted.size() ? sql::Value::FromText(wanted[i]) : sql::Value());
    auto rows = select->Execute();
    std::optional<QByteArray> bytes;
    sql::Value id;
    sql::Value blob;
    while (rows->Next()) {
        if (!rows->Get(0, &id) || !rows->Get(1, &blob))
            continue;
        // The rows come back in no set order, so the picture asked for is told by its id and the
        // others are parked.
        if (id.ToQString() == imageId)
            bytes = blob.ToAnsi();
        else
            ahead[id.ToQString()] = blob.ToAnsi();
    }
    // Still nullopt when the image has no stored thumbnail, which sends FetchImageBitmap on to the
    // file.
    return bytes;
}

BitmapPtr ImageRecords::LoadImageFile(const QString& imageId, bool applyAdjustments) {
    const auto files = ResolveImageFiles(imageId);
    if (files.first.isEmpty())
        ThrowCannotFind();
    BitmapPtr bitmap = pmvImage::Dib::make();
    if (!bitmap->loadFile(files.first).isOk())
        ThrowCannotOpen();
    // An unreadable mask does not fail the load. Its path is remembered in reportedMasks, so the
    // warning appears once and not at every redraw.
    if (!files.second.isEmpty()) {
        auto mask = pmvImage::Dib::make();
        if (mask->loadMaskFile(files.second).isOk()) {
            bitmap->setMaskImage(mask);
        } else if (!m_recordState.reportedMasks.contains(files.second)) {
            // The picture is still good: give it without its mask.
            m_recordState.reportedMasks.insert(files.second);
            ErrorReporter::Report(
                    {ErrorReporter::ApplicationTitle(),
                     QCoreApplication::translate("ImageStore", "The mask file %1 cannot be read.").arg(files.second),
                     ReportIcon::Warning});
        }
    }
    return applyAdjustments ? Adjusted(bitmap, GetImageAdjustments(imageId)) : bitmap;
}

BitmapPtr ImageRecords::LoadImageFileCovering(const QString& imageId, const std::function<QSize(QSize)>& neededFor) {
    const auto files = ResolveImageFiles(imageId);
    if (files.first.isEmpty())
        ThrowCannotFind();
    // Images with a mask are not handled here: null tells the caller to load them another way,
    // such as LoadImageFile, which attaches the mask. It is not an error, unlike the exceptions
    // around it.
    if (!files.second.isEmpty())
        return nullptr;
    BitmapPtr bitmap = pmvImage::Dib::make();
    QSize fullSize;
    if (!bitmap->loadFileCovering(files.first, neededFor, &fullSize).isOk())
        ThrowCannotOpen();
    return Adjusted(bitmap, GetImageAdjustments(imageId));
}

BitmapPtr ImageRecords::LoadImageFileScaled(const QString& imageId, std::int64_t budget) {
    const QString file = ResolveImageFile(imageId);
    if (file.isEmpty())
        ThrowCannotFind();
    QImageReader reader(file);
    reader.setAutoTransform(false); // the record's orientation is applied below
    // Read from the header before any decoding. An unreadable header gives an invalid size, which
    // the next test turns into an exception and which would otherwise spoil the division.
    const QSize size = reader.size();
    if (size.width() < 1 || size.height() < 1)
        ThrowCannotOpen();
    // Not limited: a file smaller than the budget is enlarged to it.
    const double factor = std::sqrt(static_cast<double>(budget) / (double(size.width()) * size.height() * 3.0));
    // The budget is bytes at three per pixel, and the square root spreads the reduction over both
    // sides. A 4000 x 3000 picture is 36000000 bytes; with a budget of 360000 the factor is 0.1
    // and the result 400 x 300. The size is set before read, so the reader delivers the picture
    // already scaled.
    reader.setScaledSize(QSize(static_cast<int>(size.width() * factor), static_cast<int>(size.height() * factor)));
    QImage image;
    if (!reader.read(&image))
        ThrowCannotOpen();
    BitmapPtr bitmap = pmvImage::Dib::make();
    bitmap->attachBitmap(image);
    return Adjusted(bitmap, GetImageAdjustments(imageId));
}

// Gives the picture without the record's adjustments: a file is loaded with them switched off, and
// an image without a file gives its stored Original as it is.
BitmapPtr ImageRecords::GetOriginalBitmap(const QString& imageId) {
    if (GetImageInfo(imageId).HasFile())
        return LoadImageFile(imageId, false);
    return FetchImageBitmap(imageId, true);
}

long ImageRecords::CheckImageBitmap(const QString& imageId) {
    const ImageInfo& info = GetImageInfo(imageId);
    // Tested first, since an image that is meant to have no picture would otherwise be reported as
    // a missing file.
    if (info.HasNoPicture())
        return kImageBitmapNoPicture;
    // Without a file the stored original is fetched and decoded, so this answer costs more than
    // the check of a file below.
    if (!info.HasFile())
        return FetchImageBitmap(imageId, true) ? kImageBitmapUsable : kCannotFindImageFile;
    const QString file = ResolveImageFile(imageId);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return kCannotFindImageFile;
    QImageReader reader(file);
    reader.setAutoTransform(false);
    // canRead judges the format without decoding the picture, so a file damaged further in can
    // still pass here and fail when loaded.
    return reader.canRead() ? kImageBitmapUsable : kCannotOpenImageFile;
}

// ---------------------------------------------------------------------------
// Writing

BitmapPtr ImageRecords::MakeThumbnail(int imageType, const BitmapPtr& bitmap, int flags,
                                      const ImageAdjustments& adjustments) {
    if (!bitmap)
        return nullptr;
    // With the keep-size flag the budget handed to ShrinkColourBitmap is 0. Otherwise it is the
    // one for the type, not the draft size that GetThumbnailBudget would prefer.
    const std::int64_t budget = (flags & kMakeThumbnailKeepSize) ? 0 : ImageFlagsForSize(imageType);
    BitmapPtr thumbnail = ShrinkColourBitmap(bitmap, budget, true);
    if (thumbnail && !(flags & kMakeThumbnailNoAdjustments)) {
        // Sharpening is left out of thumbnails; it is switched off in a copy, so the caller's
        // adjustments stay as they were.
        ImageAdjustments unsharpened = adjustments;
        unsharpened.Sharpen.Enabled = false;
        thumbnail = Adjusted(thumbnail, unsharpened);
    }
    return thumbnail;
}

bool ImageRecords::WriteAuxiliaryBitmaps(const QString& imageId, const BitmapPtr& bitmap) {
    std::unique_ptr<AuxiliaryStore> store = OpenImageAuxiliary(true);
    // Having no auxiliary store counts as success: the copies only speed up reading, and
    // FetchImageBitmap has other sources.
    if (!store)
        return true;
    const int type = GetImageType(imageId);
    // A null bitmap means that the image lost its picture, so its copies of all sizes are deleted
    // and ReadDraftCopy finds none.
    if (!bitmap) {
        auto remove = store->Prepare("DELETE FROM Images WHERE ExtImageID=?");
        remove->BindValue(0, sql::Value::FromText(imageId));
        remove->Execute();
        return true;
    }
    const QString fileName = GetFileName(GetImageFileName(imageId, true).Image);
    auto write = store->Prepare("REPLACE INTO Images(ExtImageID,Filename,Size,Quality,Image) VALUES(?,?,?,?,?)");
    // Largest first, each copy shrunk from the one before: a small copy of a
    // large picture then costs a small shrink.
    const ImageSizes sizes = m_context.Images().GetImageSizes(type);
    BitmapPtr from = bitmap;
    // Walking backwards starts with the largest size only as long as GetImageSizes lists them in
    // ascending order. With 50, 200 and 800, the copy of 200 is made from that of 800, and that of
    // 50 from that of 200.
    for (auto size = sizes.crbegin(); size != sizes.crend(); ++size) {
        const BitmapPtr copy = ShrinkColourBitmap(from, std::int64_t(size->Size) * kBytesPerKiB, false);
        // If a size fails, the next one is shrunk from the last good copy rather than from
        // nothing.
        if (copy)
            from = copy;
        QByteArray bytes;
        WriteBitmapToTempFile(
                copy,
                [&bytes](const char* data, int length) {
                    bytes.append(data, length);
                    return true;
                },
                size->Quality);
        if (bytes.isEmpty())
            continue; // nothing encoded: no row for this size
        write->BindValue(0, sql::Value::FromText(imageId));
        write->BindValue(1, sql::Value::FromText(fileName));
        // Stored in KiB, as listed, because ReadDraftCopy compares this column with the draft size
        // in the same unit.
        write->BindValue(2, sql::Value(static_cast<unsigned>(size->Size)));
        write->BindValue(3, sql::Value(static_cast<unsigned>(size->Quality)));
        write->BindValue(4, sql::Value::FromBlob(bytes));
        write->Execute();
    }
    return true;
}
