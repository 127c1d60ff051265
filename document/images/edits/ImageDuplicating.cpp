// Duplicating an image: a copy right after the source in its type's
// numbering, with a new key and global id and the duplicate mark, and every
// per-image row (bitmaps, mask settings, chroma key, faces) copied in one
// transaction; then the auxiliary ladder, the links and the match. The
// import events bracket every call; the stop event is flagged on failure.
#include "base/archive/Base64.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/images/edits/GuidText.h"
#include "document/images/ImageEvents.h"
#include "document/images/edits/ImageEdits.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

using namespace storesql;

namespace {

// The per-image rows that go with a duplicate, copied to LAST_INSERT_ID()
// (none of these tables makes an id of its own, so it names the duplicate
// throughout). The face angles are not copied: they are measured anew.
constexpr const char* kCopyStatements[] = {
        "INSERT INTO ImageBitmaps (ImageID,Thumbnail,Original) SELECT LAST_INSERT_ID(),Thumbnail,Original FROM "
        "ImageBitmaps WHERE ImageID=?",
        "INSERT INTO ImageMasks (ImageID,Auto,Black,White,CropX,CropY,Scale,Rotate,Blur) SELECT "
        "LAST_INSERT_ID(),Auto,Black,White,CropX,CropY,Scale,Rotate,Blur FROM ImageMasks WHERE ImageID=?",
        "INSERT INTO ImageChromaKeys (ImageID,IsOn,Profile,Opaque,Garbage) SELECT "
        "LAST_INSERT_ID(),IsOn,Profile,Opaque,Garbage FROM ImageChromaKeys WHERE ImageID=?",
        "INSERT INTO ImageFaceControls (ImageID,Options) SELECT LAST_INSERT_ID(),Options FROM ImageFaceControls "
        "WHERE ImageID=?",
        "INSERT INTO ImageFaces (ImageID,FaceIndex,CaptureX,CaptureY,CaptureCX,CaptureCY,Landmarks,"
        "LeftEyeEstimate,RightEyeEstimate,TemplateType,TemplateValue) SELECT "
        "LAST_INSERT_ID(),FaceIndex,CaptureX,CaptureY,CaptureCX,CaptureCY,Landmarks,LeftEyeEstimate,"
        "RightEyeEstimate,TemplateType,TemplateValue FROM ImageFaces WHERE ImageID=?",
};

// The failure of the database part; answered as an empty reference.
struct DuplicateFailed {};

} // namespace

QString ImageEdits::DuplicateImage(const QString& sourceId, bool copyDetails) {
    const int type = m_records.GetImageType(sourceId);
    {
        ImageImportStartEvent start;
        FireEvent(start);
    }
    const auto stop = [this](bool failed) {
        ImageImportStopEvent stopped(failed ? 1 : 0);
        FireEvent(stopped);
    };

    QString imageId;
    try {
        sql::Transaction transaction(m_statements->Connection());
        auto number = m_statements->Prepare("SELECT @number:=Number FROM Images WHERE ImageID=?");
        number->BindValue(0, IdOrNull(sourceId));
        // A missing source would shift numbers after an unset @number and
        // copy nothing: nothing is written for it.
        if (!number->Execute()->Next())
            throw DuplicateFailed();
        auto shift = m_statements->Prepare("UPDATE Images SET Number=Number+1 WHERE JobID=? AND Type=? AND "
                                           "Number>@number ORDER By Number DESC");
        BindAll(*shift, {sql::Value(JobId()), sql::Value(static_cast<short>(type))});
        shift->Execute();
        auto insert = m_statements->Prepare(
                "INSERT INTO Images (JobID,ImageGID,ImageKey,Number,Type,CreatedAt,CreatedBy,Path,Filename,Name,"
                "Orientation,FlipVertical,FlipHorizontal,Rotate,TrimX,TrimY,Scale,CropX,CropY,SharpenOn,"
                "SharpenKernel,SharpenStrength,CcRed,CcGreen,CcBlue,CcIntensity,CcContrast,CcSaturation,IsOff,"
                "IsTagged,IsDuplicate,IsInLab,Preference,MaskOn,BackgroundOn) SELECT "
                "JobID,?,RandomUserKey(),@number+1,Type,?,?,Path,Filename,Name,Orientation,FlipVertical,"
                "FlipHorizontal,Rotate,TrimX,TrimY,Scale,CropX,CropY,SharpenOn,SharpenKernel,SharpenStrength,CcRed,"
                "CcGreen,CcBlue,CcIntensity,CcContrast,CcSaturation,IsOff,IsTagged,1,IsInLab,Preference,MaskOn,"
                "BackgroundOn FROM Images WHERE ImageID=?");
        const CreationStamp stamp = NewCreationStamp();
        BindAll(*insert, {sql::Value::FromText(NewGuidText()), sql::Value::FromDateTime(stamp.CreatedAt),
                          IdOrNull(stamp.CreatedBy), IdOrNull(sourceId)});
        if (insert->Execute()->RowsAffected() != 1)
            throw DuplicateFailed();
        for (const char* copy : kCopyStatements) {
            auto statement = m_statements->Prepare(copy);
            statement->BindValue(0, IdOrNull(sourceId));
            statement->Execute();
        }
        transaction.Commit();
    } catch (...) {
        // Whatever failed, the guard rolled the transaction back.
        stop(true);
        return QString();
    }

    try {
        imageId = m_statements->Prepare("SELECT LAST_INSERT_ID()")->Execute()->GetScalar(false).ToQString();
        m_records.NoteImageType(imageId, type, true);
        m_records.InsertIntoTypeListAfter(type, sourceId, imageId);
        // A stale list is read again with the duplicate in its place.
        const KeyIndex& list = m_records.GetImageIdsByType(type);
        const int position = list.PositionOf(imageId);
        const QString following = position + 1 < list.Count() ? list.At(position + 1) : QString();

        if (copyDetails)
            CopyDuplicateDetails(sourceId, imageId);
        CopyDuplicateLinks(sourceId, imageId);

        if (std::unique_ptr<AuxiliaryStore> store = m_records.OpenImageAuxiliary(true)) {
            auto ladder = store->Prepare("INSERT INTO Images (ExtImageID,Filename,Size,Quality,Image) SELECT "
                                         "?,Filename,Size,Quality,Image FROM Images WHERE ExtImageID=?");
            ladder->BindValue(0, sql::Value::FromText(imageId));
            ladder->BindValue(1, sql::Value::FromText(sourceId));
            ladder->Execute();
        }
        m_matching.NoteNewImage(imageId);

        MatchAddedEvent added(imageId, following);
        FireEvent(added);
        const int newNumber = m_records.GetImageNumber(imageId);
        MatchImageAddedEvent matchImage(newNumber);
        FireEvent(matchImage);
        m_matching.CopyMatch(imageId, sourceId);
        ImageAddedEvent image(imageId, newNumber, false);
        FireEvent(image);
    } catch (...) {
        // The committed rows stay; listeners still see the import end.
        stop(true);
        throw;
    }
    stop(false);
    return imageId;
}

void ImageEdits::CopyDuplicateDetails(const QString& sourceId, const QString& imageId) {
    m_images.SetImageDetails(imageId, m_records.GetImageDetails(sourceId));
    m_images.SetImageExtras(imageId, m_records.GetImageInfo(sourceId).ExtraFields, m_records.GetImageExtras(sourceId));
}

// The links go through their setters, which raise their own events. A mask
// that is on but unset gives the duplicate the empty mask.
void ImageEdits::CopyDuplicateLinks(const QString& sourceId, const QString& imageId) {
    if (m_images.IsImageMaskOn(sourceId))
        m_images.SetImageMask(imageId, m_records.GetImageMask(sourceId));
    if (m_images.IsImageBackgroundOn(sourceId))
        m_images.SetImageBackground(imageId, m_records.GetImageBackground(sourceId));
}
