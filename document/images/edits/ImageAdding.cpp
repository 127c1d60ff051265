// Adding images: from a bitmap and a file at a position of the type's
// numbering (AddImage), or as a copy of another back-end's image under its
// number (AddImageWithSettings). Numbers of a type stay 1, 2, 3 ... in list
// order; the row and its bitmaps are written in one transaction.
#include "base/archive/Base64.h"
#include "base/PathUtils.h"
#include "base/SystemUtils.h"
#include "base/sql/DeadlockRetry.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/images/ImageEvents.h"
#include "document/job/JobDeleted.h"
#include "document/images/edits/ImageEdits.h"
#include "document/images/records/StoredBitmaps.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/sql/TheDocumentSQLHelpers.h"

#include <stdexcept>

using namespace storesql;

namespace {

// The database's current value of LAST_INSERT_ID() as an id text.
QString LastInsertId(StatementCache& statements) {
    // MySQL keeps this value per connection, so adds by other workstations do not affect it. It
    // must be read before another insert on this connection makes a new id.
    return statements.Prepare("SELECT LAST_INSERT_ID()")->Execute()->GetScalar(false).ToQString();
}

} // namespace

// Inside the add's transaction: locks the job's row and puts the number the
// new image takes into @use_number, moving the images from atPosition on
// one place down (empty atPosition: after the type's highest number).
void ImageEdits::TakeImageNumber(int imageType, const QString& atPosition) {
    // The row lock lasts until the transaction ends, so a second add to the same job waits here.
    // If the job's row is gone, the exception leaves the transaction before any image row is
    // touched.
    auto lockJob = m_statements->Prepare("SELECT JobID FROM Jobs WHERE JobID=? FOR UPDATE");
    lockJob->BindValue(0, sql::Value(JobId()));
    if (!lockJob->Execute()->Next())
        throw JobDeletedError();
    // The session variable carries the result to the statements that follow. A type without images
    // gives 0, so its first image gets number 1.
    auto highest = m_statements->Prepare(
            "SELECT @max_number:=IFNULL(MAX(Number),0) FROM Images WHERE JobID=? AND Type=? FOR UPDATE");
    BindAll(*highest, {sql::Value(JobId()), sql::Value(static_cast<short>(imageType))});
    highest->Execute();
    if (atPosition.isEmpty()) {
        // Nothing has to move for an image at the end: with numbers 1 to 5 in place, the new one
        // takes 6.
        m_statements->Prepare("SELECT @use_number:=@max_number+1")->Execute();
        return;
    }
    // The place is found by image id and its number read inside the transaction, so the number is
    // the database's and not one worked out from a list in memory. A NULL number falls back to the
    // end.
    auto use = m_statements->Prepare("SELECT @use_number:=IFNULL(Number,@max_number+1) FROM Images WHERE ImageID=?");
    use->BindValue(0, IdOrNull(atPosition));
    use->Execute();
    // Inserting before number 3 of 5 turns 3, 4 and 5 into 4, 5 and 6 and leaves 3 free. The
    // highest goes first because MySQL checks unique keys row by row: under a unique numbering,
    // raising 3 while 4 is still taken would fail.
    auto shift = m_statements->Prepare("UPDATE Images SET Number=Number+1 WHERE JobID=? AND Type=? AND "
                                       "Number>=@use_number ORDER BY Number DESC");
    BindAll(*shift, {sql::Value(JobId()), sql::Value(static_cast<short>(imageType))});
    shift->Execute();
}

// Inside the add's transaction: the image's row under @use_number, its
// bitmaps and its mask's file name.
void ImageEdits::InsertImageRows(int imageType, const NewImageSource& source, const CreationStamp& stamp,
                                 const ImageAdjustments& adjustments, const QByteArray& thumbnailBlock,
                                 const QByteArray& originalBlock) {
    // The number comes from the session variable set by TakeImageNumber, so that method must have
    // run on this connection first. The other fifteen values are bound in column order, four
    // before the number and eleven after it.
    auto insert = m_statements->Prepare(
            "INSERT INTO Images (JobID,ImageGID,ImageKey,Type,Number,CreatedAt,CreatedBy,Path,Filename,Name,"
            "Orientation,FlipVertical,FlipHorizontal,SharpenOn,SharpenKernel,SharpenStrength) VALUES "
            "(?,?,?,?,@use_number,?:11)");
    // A key that comes with the source is kept and a missing one is made up here, while the global
    // id is new for each insert.
    const QString key = source.Key.isEmpty() ? MakeRandomCode() : source.Key;
    BindAll(*insert, {sql::Value(JobId()), sql::Value::FromText(NewObjectKey()), sql::Value::FromText(key),
                      sql::Value(static_cast<short>(imageType)),
                      stamp.CreatedAt.isValid() ? sql::Value::FromDateTime(stamp.CreatedAt) : sql::Value(),
                      IdOrNull(stamp.CreatedBy), IdOrNull(GetFolderPart(source.PathFileName)),
                      IdOrNull(GetFileName(source.PathFileName)), IdOrNull(GetFileBaseName(source.PathFileName)),
                      sql::Value(adjustments.Rotation), Flag(adjustments.MirrorVertically),
                      Flag(adjustments.MirrorHorizontally), Flag(adjustments.Sharpen.Enabled),
                      sql::Value(adjustments.Sharpen.Kernel), sql::Value(adjustments.Sharpen.Strength)});
    insert->Execute();
    // LAST_INSERT_ID() names the row just inserted into Images, so this has to follow that insert
    // directly.
    auto bitmaps = m_statements->Prepare(
            "INSERT INTO ImageBitmaps (ImageID,Thumbnail,Original) VALUES (LAST_INSERT_ID(),?,?)");
    // For an image that keeps its file, AddImage passes an empty original block, so the original's
    // bytes are not stored here.
    BindAll(*bitmaps, {BlobOrNull(thumbnailBlock), BlobOrNull(originalBlock)});
    bitmaps->Execute();
    // A mask row is written just for a source that names a mask, and it holds the file name
    // without its folder.
    if (!source.MaskFileName.isEmpty()) {
        auto mask = m_statements->Prepare("INSERT INTO ImageMasks (ImageID,Filename) VALUES (LAST_INSERT_ID(),?)");
        mask->BindValue(0, IdOrNull(GetFileName(source.MaskFileName)));
        mask->Execute();
    }
}

// The key and GID the database gave the new image.
void ImageEdits::ReadNewImageKeys(const QString& imageId, ImageInfo& info) {
    auto readKey = m_statements->Prepare("SELECT ImageKey,ImageGID FROM Images WHERE ImageID=?");
    readKey->BindValue(0, IdOrNull(imageId));
    auto row = readKey->Execute();
    sql::Value value;
    // If no row comes back, info keeps the key and GID it had.
    if (row->Next()) {
        row->Get(0, &value);
        info.Key = value.ToQString();
        row->Get(1, &value);
        info.GID = value.ToQString().toUtf8();
    }
}

// Works in three stages: thumbnail, place and encoded blocks are prepared first, then one
// transaction writes the rows, and then the caches and the list are brought up to date before the
// events go out. Returns the new image's id.
QString ImageEdits::AddImage(int imageType, int position, const NewImageSource& source, int flags,
                             const ImageAdjustments& adjustments) {
    const bool keepsFile = (flags & AddImageKeepsFile) != 0;
    const BitmapPtr thumbnail =
            m_records.MakeThumbnail(imageType, source.Bitmap, flags & AddImageThumbnailFlags, adjustments);
    // A source can bring its own creation stamp; one marked absent is replaced by a new stamp.
    const CreationStamp stamp = source.Stamp.Absent ? NewCreationStamp() : source.Stamp;
    const KeyIndex& list = m_records.GetImageIdsByType(imageType);
    const int count = list.Count();
    // With 5 images, 0 to 4 are accepted and 5 is refused; the end has its own constant. In an
    // empty list any position is taken as the end.
    if (position != kAddImageAtEnd && count != 0 && (position < 0 || position >= count))
        ThrowNoSuchPosition("image list", position, count);
    // From here on the place is known by the image standing there, not by its index.
    // TakeImageNumber looks up that image's number under the lock.
    const QString atPosition = position == kAddImageAtEnd || count == 0 ? QString() : list.At(position);
    // At the end, the index in the list becomes the old count, so with 5 images the cached record
    // and the events get number 6.
    if (atPosition.isEmpty())
        position = count;

    // Encoded ahead of the transaction: the work is done once even if the transaction is run
    // again, and the job's row is not locked meanwhile.
    const QByteArray thumbnailBlock = EncodeForDatabase(thumbnail);
    const QByteArray originalBlock = keepsFile ? QByteArray() : EncodeForDatabase(source.Bitmap);

    // Two workstations adding to one job at once would both read the same
    // highest number: the job's row is locked first, so that adds of a job
    // take their numbers one after the other, and the highest number is
    // read as committed (a locking read). A deadlock's victim runs again.
    sql::RunRetriedTransaction(m_statements->Connection(), [&] {
        // This body can run more than once, so it changes nothing but the database and session
        // variables, and each run sets those variables afresh.
        TakeImageNumber(imageType, atPosition);
        InsertImageRows(imageType, source, stamp, adjustments, thumbnailBlock, originalBlock);
    });

    QString imageId;
    ImageInfo info;
    try {
        // Comes first after the commit, before later steps can insert on this connection and
        // replace the value.
        imageId = LastInsertId(*m_statements);
        ReadNewImageKeys(imageId, info);
        info.Reference = imageId;
        info.Type = imageType;
        // List positions count from 0 and numbers from 1, so position 2 is number 3.
        info.Number = position + 1;
        info.Created = stamp;
        info.PathFileName = source.PathFileName;
        // Without a thumbnail the record is flagged as having no picture.
        info.Flags = ImageFlagIsInLab | (thumbnail ? 0u : ImageFlagNoPicture);
        // The cached record of an image that keeps its file also carries the file flag and the
        // adjustments.
        if (keepsFile) {
            info.Flags |= ImageFlagHasFile;
            info.SetAdjustments(adjustments);
        }
        m_records.NoteImageType(imageId, imageType, true);
        m_records.WriteAuxiliaryBitmaps(imageId, source.Bitmap);
    } catch (...) {
        // The row is in place but not in the list: read the list again.
        m_records.MarkTypeListStale(imageType);
        throw;
    }
    // The id enters the list once the steps above have succeeded. The earlier images keep their
    // order, and those from this position on move down as their rows did.
    m_records.InsertIntoTypeList(imageType, position, imageId);
    m_records.CacheRecord(imageId, info);
    m_matching.NoteNewImage(imageId);

    // The events start after list, record and match know the image, so a listener that asks for it
    // finds it. The match event comes first and the image event last.
    MatchAddedEvent added(imageId, QString());
    FireEvent(added);
    MatchImageAddedEvent matchImage(position + 1);
    FireEvent(matchImage);
    ImageAddedEvent image(imageId, position + 1, false);
    FireEvent(image);
    return imageId;
}

// Takes a record of another back-end and writes its settings with the insert itself, in place of
// calling each setter. Rows are shifted to make room at record.Number, and the id of the copy in
// this store is returned.
QString ImageEdits::AddImageWithSettings(ImageOps& sourceBackend, const ImageInfo& record) {
    const ImageAdjustments adjustments = sourceBackend.Records().GetImageAdjustments(record.Reference);
    // The thumbnail is made anew from the other back-end's original with its adjustments. Both are
    // asked for by record.Reference, which is an id of that back-end and not of this one.
    const BitmapPtr thumbnail = m_records.MakeThumbnail(
            record.Type, sourceBackend.Records().GetOriginalBitmap(record.Reference), 0, adjustments);
    const QString path = GetFolderPart(record.PathFileName);
    const QString fileName = GetFileName(record.PathFileName);
    const QString name = GetFileBaseName(record.PathFileName);
    const QByteArray thumbnailBlock = EncodeForDatabase(thumbnail);

    // The global id is chosen in three steps: the record's own GID, then one derived from its
    // reference, then a new one. The last test looks at the result, so it also covers a reference
    // from which no GID could be derived.
    QByteArray gid = record.GID;
    if (gid.isEmpty() && !record.Reference.isEmpty())
        gid = NormaliseImageGid(record.Reference.toUtf8());
    if (gid.isEmpty())
        gid = NewObjectKey().toUtf8();
    const QString key = record.Key.isEmpty() ? MakeRandomCode() : record.Key;
    const CreationStamp stamp = NewCreationStamp();
    const short type = static_cast<short>(record.Type);

    QString imageId;
    try {
        {
            // Leaving the block without Commit, by an exception, rolls back the shift together
            // with the inserts, so no gap stays in the numbers.
            sql::Transaction transaction(m_statements->Connection());
            // A record with number 3 moves 3, 4 and 5 to 4, 5 and 6. If its number lies above all
            // existing ones, no row moves.
            auto shift = m_statements->Prepare("UPDATE Images SET Number=Number+1 WHERE JobID=? AND Type=? AND "
                                               "Number>=? ORDER BY Number DESC");
            BindAll(*shift, {sql::Value(JobId()), sql::Value(type), sql::Value(record.Number)});
            shift->Execute();
            // The column list, the count in ?:28 and the values bound below must stay in step: a
            // new column needs a change in all three, at the same place in the order.
            auto insert = m_statements->Prepare(
                    "INSERT INTO Images (JobID,ImageGID,ImageKey,Type,Number,CreatedAt,CreatedBy,Path,Filename,Name,"
                    "Orientation,FlipVertical,FlipHorizontal,Rotate,TrimX,TrimY,Scale,CropX,CropY,SharpenOn,"
                    "SharpenKernel,SharpenStrength,CcRed,CcGreen,CcBlue,CcIntensity,CcContrast,CcSaturation) VALUES "
                    "(?:28)");
            const ImageCropScale& crop = record.Crop;
            const ImageColorCorrection& cc = record.ColorCorrection;
            BindAll(*insert, {sql::Value(JobId()),
                              sql::Value::FromText(QString::fromUtf8(gid)),
                              sql::Value::FromText(key),
                              sql::Value(type),
                              sql::Value(record.Number),
                              sql::Value::FromDateTime(stamp.CreatedAt),
                              IdOrNull(stamp.CreatedBy),
                              IdOrNull(path),
                              IdOrNull(fileName),
                              IdOrNull(name),
                              sql::Value(adjustments.Rotation),
                              Flag(adjustments.MirrorVertically),
                              Flag(adjustments.MirrorHorizontally),
                              sql::Value(record.Rotate),
                              crop.HasTrim ? sql::Value(crop.TrimWidth) : sql::Value(),
                              crop.HasTrim ? sql::Value(crop.TrimHeight) : sql::Value(),
                              sql::Value(crop.Scale),
                              sql::Value(crop.X),
                              sql::Value(crop.Y),
                              Flag(adjustments.Sharpen.Enabled),
                              sql::Value(adjustments.Sharpen.Kernel),
                              sql::Value(adjustments.Sharpen.Strength),
                              sql::Value(cc.Red),
                              sql::Value(cc.Green),
                              sql::Value(cc.Blue),
                              sql::Value(cc.Intensity),
                              sql::Value(cc.Contrast),
                              sql::Value(cc.Saturation)});
            insert->Execute();
            // The original is stored as NULL and just the thumbnail is written. LAST_INSERT_ID()
            // is the Images row inserted above.
            auto bitmaps = m_statements->Prepare(
                    "INSERT INTO ImageBitmaps (ImageID,Thumbnail,Original) VALUES (LAST_INSERT_ID(),?,NULL)");
            bitmaps->BindValue(0, BlobOrNull(thumbnailBlock));
            bitmaps->Execute();
            transaction.Commit();
        }
        // The value belongs to the connection and outlasts the commit.
        imageId = LastInsertId(*m_statements);
    } catch (...) {
        // Also needed when the commit went through and reading the id failed: the row then exists,
        // and a list kept in memory would lack it.
        m_records.MarkTypeListStale(record.Type);
        throw;
    }
    // Numbers moved and the new image sits among them: the list is read
    // again in number order on its next use.
    m_records.MarkTypeListStale(record.Type);
    // Unlike AddImage, no record is cached here and the id is not put into the list by hand.
    m_records.NoteImageType(imageId, record.Type, false);
    m_matching.NoteNewImage(imageId);

    MatchAddedEvent added(imageId, QString());
    FireEvent(added);
    // The number for the events is asked from the records after the list was marked stale, not
    // taken over from the source record.
    const int number = m_records.GetImageNumber(imageId);
    MatchImageAddedEvent matchImage(number);
    FireEvent(matchImage);
    ImageAddedEvent image(imageId, number, false);
    FireEvent(image);
    // The chroma key has a table of its own and goes through its setter, which queues it if
    // deferral is on. It comes last because the image must exist by then. A key that is switched
    // off is not copied, even if it has a profile.
    if (record.ChromaKey.IsSwitchedOn())
        SetImageChromaKey(imageId, record.ChromaKey);
    return imageId;
}
