// The shared shape of backgrounds and masks: pictures stored once per job
// under their content key, a reduced copy in the job database and the full
// picture in the auxiliary store, looked up by key and read back by id.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "document/images/auxiliary/AuxiliaryRows.h"
#include "document/images/resources/ContentKeys.h"
#include "document/images/resources/ImageResourceHelpers.h"
#include "document/images/resources/ImageResourceStore.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

QString ImageResourceStore::FindStoredPicture(ContentKeyMap& keys, const QByteArray& query, const QString& contentKey) {
    // An empty key names no picture: it is never looked up.
    if (contentKey.isEmpty())
        return QString();
    // The query passed in selects the content key first and the row id second, matching the map's
    // key and value.
    const auto& map = GetKeyMap(keys, query);
    const auto found = map.find(contentKey);
    return found != map.end() ? found->second : QString();
}

QString ImageResourceStore::InsertStoredPicture(const QByteArray& insertSql, ContentKeyMap& keys,
                                                ObjectIdMap<StoredPictureInfo>& infos, const StoredPictureInfo& info,
                                                const QByteArray& reducedBytes) {
    auto insert = m_statements->Prepare(insertSql);
    // Values are bound by position, so insertSql must take key, job, image and code in this order.
    storesql::BindAll(*insert, {sql::Value::FromTextOrNull(info.Key), sql::Value(JobId()), BlobOrNull(reducedBytes),
                                storesql::Text(info.Code)});
    insert->Execute();
    const QString id = LastInsertIdText(*m_statements);

    // Only a map already loaded needs the new entry added; a stale one is read from the database
    // on its next use and finds the row there. An empty key is left out because FindStoredPicture
    // never looks one up.
    if (!info.Key.isEmpty() && !keys.stale)
        keys.keys[info.Key] = id;
    // The record holds picture and texts, so LoadStoredPicture can serve this id without a query.
    infos[id] = info;
    return id;
}

void ImageResourceStore::StoreFullPicture(const AuxiliaryPictureTable& table, const QString& id, const QString& code,
                                          const std::function<QByteArray()>& encodeFull) {
    std::unique_ptr<AuxiliaryStore> store = OpenImageAuxiliary(true);
    if (!store)
        return;
    const QByteArray full = encodeFull();
    // When encoding gives no bytes, the call gets an empty value list instead of a file name
    // paired with an empty image.
    if (full.isEmpty())
        ReplaceAuxiliaryPicture(*store, table, id, "Filename,Image", {});
    else
        ReplaceAuxiliaryPicture(*store, table, id, "Filename,Image",
                                {storesql::Text(CodeFileName(code)), sql::Value::FromBlob(full)});
}

StoredPictureInfo ImageResourceStore::LoadStoredPicture(ObjectIdMap<StoredPictureInfo>& infos, const char* selectTexts,
                                                        const char* selectAll, const QString& id, bool textsOnly) {
    const auto cached = infos.find(id);
    // A cached record is returned whatever textsOnly says, which is why only complete records may
    // enter the cache.
    if (cached != infos.end())
        return cached->second;
    auto select = m_statements->Connection().Prepare(textsOnly ? selectTexts : selectAll, 1);
    select->BindValue(0, storesql::IdOrNull(id), !id.isEmpty());
    // Stays empty when no row has the id; the caller gets empty texts and a null picture, not an
    // error.
    StoredPictureInfo info;
    {
        auto result = select->Execute();
        if (result->Next()) {
            sql::Value image, code, key;
            result->Get(0, &image);
            result->Get(1, &code);
            result->Get(2, &key);
            info.Code = code.ToQString();
            info.Key = key.ToQString();
            if (!textsOnly)
                info.Picture = DecodeStored(image);
        }
    }
    // A record read for its texts has no picture; cached, it would make later full reads return
    // null. A full read that finds no row does cache the empty record, so the id is not queried
    // again until the entry is replaced or the cache reset.
    if (!textsOnly)
        infos[id] = info;
    return info;
}
