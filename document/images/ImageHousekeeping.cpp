// The small operations on images: a new user key, a new file (and mask
// file), renaming and removing view sets, and removing images.
#include "base/PathUtils.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Value.h"
#include "document/images/ImageEvents.h"
#include "document/images/ImageStore.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/sql/TheDocumentSQLHelpers.h"

using namespace storesql;

// The cached key changes only after the UPDATE has succeeded, so a failed write leaves the old key
// in use. No event is fired here; the caller learns the new key from the return value.
QString ImageStore::NewImageKey(const QString& imageId) {
    const QString key = MakeRandomCode();
    auto update = m_statements->Prepare("UPDATE Images SET ImageKey=? WHERE ImageID=?");
    BindAll(*update, {Text(key), IdOrNull(imageId)});
    update->Execute();
    m_records.SetCachedKey(imageId, key);
    return key;
}

void ImageStore::RemoveImage(const QString& imageId) {
    DeleteImage(imageId);
}

void ImageStore::RemoveImages(const IdList& imageIds) {
    // Each image is deleted on its own, with its own events and no transaction around the run. If
    // one deletion throws, the images before it stay deleted and those after it are not reached.
    for (const QString& imageId : imageIds)
        DeleteImage(imageId);
}

void ImageStore::SetImageFile(const QString& imageId, const QString& pathFileName,
                              const std::optional<QString>& maskFileName) {
    m_records.GetImageInfo(imageId);
    // Name is overwritten as well, with the base name of the new file.
    auto update = m_statements->Prepare("UPDATE Images SET Path=?,Filename=?,Name=? WHERE ImageID=?");
    BindAll(*update, {Text(GetFolderPart(pathFileName)), Text(GetFileName(pathFileName)),
                      Text(GetFileBaseName(pathFileName)), IdOrNull(imageId)});
    update->Execute();
    m_records.SetCachedImageFile(imageId, pathFileName);
    // No value means the mask file stays as it is. An empty string is a value and goes on to the
    // write below.
    if (!maskFileName)
        return;
    // The image may not have a mask row yet, hence the upsert. The table gets only the file name,
    // while the cache is given the string as passed.
    auto mask = m_statements->Prepare("INSERT INTO ImageMasks (ImageID,Filename) VALUES (?,?) ON DUPLICATE KEY UPDATE "
                                      "Filename=VALUES(Filename)");
    BindAll(*mask, {IdOrNull(imageId), IdOrNull(GetFileName(*maskFileName))});
    mask->Execute();
    m_records.SetCachedMaskFile(imageId, *maskFileName);
}

void ImageStore::RenameImageViewSet(const QString& viewKey, const QString& code) {
    auto update = m_statements->Prepare("UPDATE ImageViewSets SET Code=? WHERE ImageViewID=?");
    BindAll(*update, {Text(code), IdOrNull(viewKey)});
    update->Execute();
    // The cached view sets are dropped before the event, so that a listener asking for them again
    // doesn't get the old code.
    m_matching.DropViewSets();
    FireEvents<ImageViewsChangeEvent>();
}

void ImageStore::RemoveImageViewSet(const QString& viewKey) {
    // As in renaming, the row changes first, then the cache is dropped, and the event comes last.
    auto remove = m_statements->Prepare("DELETE FROM ImageViewSets WHERE ImageViewID=?");
    remove->BindValue(0, IdOrNull(viewKey));
    remove->Execute();
    m_matching.DropViewSets();
    FireEvents<ImageViewsChangeEvent>();
}
