// Image look-ups (by user key, global id, name, type and number) and the
// accessors of the cached image record.
#include "base/PathUtils.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/details/DetailOps.h"
#include "document/images/records/ImageRecords.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The first column of the first row as text, empty when there is none.
QString FirstText(sql::PreparedStmt& statement) {
    const sql::Value value = statement.Execute()->GetScalar(false);
    // No row and a NULL column both give an empty text, so callers cannot tell the two apart.
    return value.IsNull() ? QString() : value.ToQString();
}

// The file-name part of a stored path: after the last "/", "\" or ":",
// without its last extension unless withExtension.
QString FileNamePart(const QString& path, bool withExtension) {
    const QString name = GetFileName(path);
    if (withExtension)
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes: "team.final.jpg" becomes "team.final", and a name without a
    // dot is returned whole.
    return dot < 0 ? name : name.left(dot);
}

// A cached id column of Images (MaskID, BackgroundID) as text.
QString CachedIdColumn(StatementCache& statements, ObjectIdMap<QString>& cache, const QByteArray& query,
                       const QString& imageId) {
    const auto found = cache.find(imageId);
    // An empty text in the cache is a hit as well; it records that the image has no such id and
    // saves asking again.
    if (found != cache.end())
        return found->second;
    auto select = statements.Prepare(query);
    select->BindValue(0, sql::Value::FromText(imageId));
    auto result = select->Execute();
    QString text;
    sql::Value value;
    if (result->Next() && result->Get(0, &value))
        text = value.ToQString();
    // What was found is cached even when it is empty. Later writes must therefore go through
    // CacheMask, CacheBackground or ForgetImage, or the old answer stays.
    return cache.emplace(imageId, text).first->second;
}

} // namespace

// ---------------------------------------------------------------------------
// Look-ups by statement

bool ImageRecords::IsImage(const QString& imageId) {
    // Answered here so that an empty id causes no statement and leaves no entry in the type cache.
    if (imageId.isEmpty())
        return false;
    // Being in the list of its type decides, so an id whose type can be read but which that list
    // lacks is not an image here.
    return GetImageIdsByType(GetImageType(imageId)).Contains(imageId);
}

// Searches the current job only; FindImageKeyInAnyJob is the counterpart without that limit. Empty
// when no image has the key.
QString ImageRecords::FindImageKey(const QString& userKey) {
    auto select = m_statements->Prepare("SELECT ImageID FROM Images WHERE JobID=? AND ImageKey=?");
    select->BindValue(0, sql::Value(JobId()));
    select->BindValue(1, sql::Value::FromText(userKey));
    return FirstText(*select);
}

QString ImageRecords::FindImageByGID(const QByteArray& gid) {
    auto select = m_statements->Prepare("SELECT ImageID FROM Images WHERE JobID=? AND ImageGID=?");
    select->BindValue(0, sql::Value(JobId()));
    select->BindValue(1, sql::Value::FromAnsi(gid));
    return FirstText(*select);
}

// An image matches when either its file name or its name equals the text, so several ids can come
// back.
IdList ImageRecords::FindImagesByName(const QString& name, int imageType) {
    auto select =
            m_statements->Prepare("SELECT ImageID FROM Images WHERE JobID=? AND (Filename=? OR Name=?) AND Type=?");
    select->BindValue(0, sql::Value(JobId()));
    select->BindValue(1, sql::Value::FromText(name));
    select->BindValue(2, sql::Value::FromText(name));
    select->BindValue(3, sql::Value(static_cast<std::int16_t>(imageType)));
    auto result = select->Execute();
    return storesql::ReadIds(*result);
}

int ImageRecords::GetImageType(const QString& imageId) {
    const auto found = m_recordState.types.find(imageId);
    if (found != m_recordState.types.end())
        return found->second;
    // An image keeps its type, so a loaded list that holds it tells the type
    // without a read.
    int type = 0;
    // Stale lists are passed over because their contents may be out of date. The scan covers the
    // lists already in memory and loads none.
    const auto listed = std::find_if(m_recordState.lists.begin(), m_recordState.lists.end(), [&](const auto& list) {
        return !list.second.stale && list.second.index.Contains(imageId);
    });
    if (listed != m_recordState.lists.end()) {
        type = listed->first;
    } else {
        auto select = m_statements->Prepare("SELECT Type FROM Images WHERE ImageID=?");
        select->BindValue(0, sql::Value::FromText(imageId));
        type = select->Execute()->GetScalar(false).ToInt();
    }
    // Remembered in both directions, by image and by type, whichever source gave the answer.
    // ForgetImage has to undo both.
    m_recordState.types.emplace(imageId, type);
    m_recordState.referencesOfType[type].insert(imageId);
    return type;
}

QString ImageRecords::GetImageMask(const QString& imageId) {
    return CachedIdColumn(*m_statements, m_recordState.masks, "SELECT MaskID FROM Images WHERE ImageID=?", imageId);
}

QString ImageRecords::GetImageBackground(const QString& imageId) {
    return CachedIdColumn(*m_statements, m_recordState.backgrounds, "SELECT BackgroundID FROM Images WHERE ImageID=?",
                          imageId);
}

// ---------------------------------------------------------------------------
// Look-ups in the lists

int ImageRecords::GetImageCount(int imageType) {
    return GetImageIdsByType(imageType).Count();
}

IdList ImageRecords::GetImageKeys(int imageType) {
    return GetImageIdsByType(imageType).References();
}

IdList ImageRecords::GetAllImageKeys() {
    constexpr int kGroupImages = -2;
    constexpr int kIndividualImages = -1;
    // Group images come first, then individual ones, each in the order of its list. Images of
    // other types are not included.
    return GetImageIdsByType(kGroupImages).References() + GetImageIdsByType(kIndividualImages).References();
}

int ImageRecords::GetImageNumber(const QString& imageId) {
    // Positions count from 0 and numbers from 1, so the first image of its type has number 1.
    // GetImageByNumber is the inverse.
    return GetImageIdsByType(GetImageType(imageId)).PositionOf(imageId) + 1;
}

QString ImageRecords::GetImageByNumber(int number, int imageType) {
    const KeyIndex& images = GetImageIdsByType(imageType);
    // With five images the numbers 1 to 5 are accepted and 5 reads position 4. For a type without
    // images every number throws.
    if (number < 1 || number > images.Count())
        throw std::out_of_range(QStringLiteral("No image of type %1 has the number %2 (they are numbered 1 to %3)")
                                        .arg(imageType)
                                        .arg(number)
                                        .arg(images.Count())
                                        .toStdString());
    return images.At(number - 1);
}

// ---------------------------------------------------------------------------
// Record accessors

ImageInfo ImageRecords::GetImageRecord(const QString& imageId) {
    // Returns a copy, so later changes to the cached record do not reach the caller. The face list
    // and view crops are shared with it, which is why the cache's setters replace them instead of
    // editing them.
    return GetImageInfo(imageId);
}

QByteArray ImageRecords::GetImageGID(const QString& imageId) {
    // Called for its effect: it brings the record into the cache, which at() on the next line
    // relies on.
    GetImageInfo(imageId);
    ImageInfo& info = m_recordState.records.at(imageId);
    // A record without a global id gets one derived from the image id on first request. It is kept
    // in the cached record only and is not written to the database here; an empty image id leaves
    // it empty.
    if (info.GID.isEmpty() && !imageId.isEmpty())
        info.GID = NormaliseImageGid(imageId.toUtf8());
    return info.GID;
}

QString ImageRecords::GetImageUserKey(const QString& imageId) {
    return GetImageInfo(imageId).Key;
}

QString ImageRecords::GetImagePathFileName(const QString& imageId) {
    return GetImageInfo(imageId).PathFileName;
}

ImageFileNames ImageRecords::GetImageFileName(const QString& imageId, bool withExtension) {
    const ImageInfo& info = GetImageInfo(imageId);
    const bool hasFile = info.HasFile();
    // Only a real file path is cut down to its name. For an image without a file the stored text
    // is passed on whole, whatever withExtension says.
    auto transform = [&](const QString& path) { return hasFile ? FileNamePart(path, withExtension) : path; };
    ImageFileNames names;
    names.Image = transform(info.PathFileName);
    // Mask stays empty when the record names no mask file.
    if (!info.MaskFileName.isEmpty())
        names.Mask = transform(info.MaskFileName);
    return names;
}

ImageAdjustments ImageRecords::GetImageAdjustments(const QString& imageId) {
    return GetImageInfo(imageId).GetAdjustments();
}

ImageColorCorrection ImageRecords::GetImageColorCorrection(const QString& imageId) {
    return GetImageInfo(imageId).ColorCorrection;
}

ImageCacheParams ImageRecords::GetImageChromaKey(const QString& imageId) {
    return GetImageInfo(imageId).ChromaKey;
}

int ImageRecords::GetImageRotation(const QString& imageId) {
    return GetImageInfo(imageId).Rotate;
}

ImageMarks ImageRecords::GetImageMarks(const QString& imageId) {
    return GetImageInfo(imageId).Marks;
}

ImageFaceList ImageRecords::GetImageFaces(const QString& imageId, bool& facesUnknown) {
    const ImageInfo& info = GetImageInfo(imageId);
    // Tells an empty list that means no faces from one that means nobody has looked yet; callers
    // need the flag and the list together.
    facesUnknown = info.FacesUnknown;
    return info.Faces;
}

DetailsValues ImageRecords::GetImageDetails(const QString& imageId) {
    return GetImageInfo(imageId).Details;
}

VARIANT ImageRecords::GetImageDetail(const QString& imageId, const QString& fieldName) {
    // Values are kept under the field's key; callers name the field.
    const DetailsFields fields = m_context.Details().GetDetailFieldSets().Images;
    // A text that is not a known field name is tried as the key itself, so callers may pass either
    // one.
    const QString key = fields.HasName(fieldName) ? fields.GetByName(fieldName).Key : fieldName;
    return GetImageInfo(imageId).Details.Lookup(key);
}

DetailsValues ImageRecords::GetImageExtras(const QString& imageId) {
    return GetImageInfo(imageId).ExtraValues;
}

// Job ids are not compared, so several jobs may hold the key; the first row the database returns
// is taken, in no set order.
QString ImageRecords::FindImageKeyInAnyJob(const QString& userKey) {
    auto statement = m_statements->Prepare("SELECT ImageID FROM Images WHERE ImageKey=?", 1);
    statement->BindValue(0, sql::Value::FromText(userKey));
    return FirstText(*statement);
}

int ImageRecords::GetImageJobId(const QString& imageId) {
    bool isNumber = false;
    const unsigned id = imageId.toUInt(&isNumber);
    // Ids that are not plain unsigned numbers, such as "" or "-5", give 0 without a statement.
    if (!isNumber)
        return 0;
    auto statement = m_statements->Prepare("SELECT JobID FROM Images WHERE ImageID=?", 1);
    statement->BindValue(0, sql::Value(id));
    const sql::Value value = statement->Execute()->GetScalar(false);
    // 0 also stands for an image that does not exist, so callers must not take 0 for a job.
    return value.IsNull() ? 0 : value.ToInt();
}
