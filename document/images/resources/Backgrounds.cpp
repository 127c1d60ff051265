// Backgrounds: stored once per job under the content key of their picture,
// the reduced JPEG in the job database and the full picture in the
// auxiliary store; read back reduced, in full (from the auxiliary store or
// the background's file) or as their code.
#include "base/errors/Exception.h"
#include "base/PathUtils.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "document/images/auxiliary/AuxiliaryRows.h"
#include "document/images/resources/ContentKeys.h"
#include "document/images/resources/ImageResourceHelpers.h"
#include "document/images/resources/ImageResourceStore.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A local path lies inside one of the folders (compared after resolving
// links and "..").
bool IsInsideFolders(const QString& path, const QStringList& folders) {
    // The canonical path is empty for a file that does not exist, which then counts as outside.
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty())
        return false;
    for (const QString& folder : folders) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        // The separator at the end keeps a sibling folder out: with the root /job/bg, the file
        // /job/bg2/a.jpg would otherwise match. A folder that does not exist has an empty root and
        // is skipped, since each path starts with an empty text.
        if (!root.isEmpty() && file.startsWith(AddTrailingSeparator(root)))
            return true;
    }
    return false;
}

// Gives null for a file that cannot be read and leaves it to the caller whether that is an error.
BitmapPtr LoadPictureFile(const QString& path) {
    auto bitmap = pmvImage::Dib::make();
    return bitmap->loadFile(path).isOk() ? bitmap : nullptr;
}

} // namespace

ImageResourceStore::ImageResourceStore(StoreContext& context, ImageStoreHost& host) : SqlStore(context), m_host(host) {}

// Drops the key maps, records and bitmaps held in m_resources together, so that the next calls
// read the database again.
void ImageResourceStore::ResetState() {
    m_resources.Reset();
}

// Fills the map on first use and answers from memory until it is marked stale. The query must
// select the key and then the id, and take the job as its only parameter. The reference points
// into the caller's map and lives no longer than that.
const std::map<QString, QString>& ImageResourceStore::GetKeyMap(ContentKeyMap& map, const QByteArray& query) {
    if (map.stale) {
        map.keys.clear();
        auto select = m_statements->Prepare(query);
        select->BindValue(0, sql::Value(JobId()));
        auto result = select->Execute();
        sql::Value key;
        sql::Value id;
        while (result->Next()) {
            // Rows that give no key or no id are left out. If a key occurs twice, emplace keeps
            // the first id.
            if (result->Get(0, &key) && result->Get(1, &id))
                map.keys.emplace(key.ToQString(), id.ToQString());
        }
        // Cleared only after the last row: if the query throws, the map stays stale and the next
        // call starts over with an empty one.
        map.stale = false;
    }
    return map.keys;
}

// Stores image bytes that are already encoded, together with their source. Unlike AddBackground it
// makes no reduced picture and writes nothing to the auxiliary store.
QString ImageResourceStore::AddBackgroundData(const QString& key, const QString& code, const QString& source,
                                              const QByteArray& image) {
    // On a duplicate key the row stays as it is, and LAST_INSERT_ID(BackgroundID) makes MySQL
    // report the id of that row. Without this the id read afterwards would not be that of the
    // existing background.
    auto insert =
            m_statements->Prepare("INSERT INTO Backgrounds (BackgroundKey,JobID,Image,Code,Source) VALUES "
                                  "(?,?,?,?,?) ON DUPLICATE KEY UPDATE BackgroundID=LAST_INSERT_ID(BackgroundID)");
    // The values follow the order of the column list. MySQL never treats two NULLs in a unique
    // index as duplicates, so backgrounds without a key each get their own row.
    storesql::BindAll(*insert, {sql::Value::FromTextOrNull(key), sql::Value(JobId()), BlobOrNull(image),
                                storesql::Text(code), sql::Value::FromTextOrNull(source)});
    insert->Execute();
    return LastInsertIdText(*m_statements);
}

QString ImageResourceStore::AddBackground(const BitmapPtr& bitmap, const QString& code, const QString& key) {
    // A key handed in by the caller saves calculating one from the picture.
    const QString contentKey = key.isEmpty() ? CalcBackgroundKey(bitmap) : key;
    // An empty key is stored as NULL so that it never stands for a later
    // background.
    const QString found = FindStoredPicture(
            m_resources.backgroundKeys, "SELECT BackgroundKey,BackgroundID FROM Backgrounds WHERE JobID=?", contentKey);
    // A known picture ends here with its existing id: the new code is not stored, and neither
    // picture is written again.
    if (!found.isEmpty())
        return found;

    // The same reduced bitmap goes into the record and, as JPEG, into the row.
    const BitmapPtr reduced = ShrinkColourBitmap(bitmap, kReducedColourBytes, true);
    const QString id = InsertStoredPicture("INSERT INTO Backgrounds (BackgroundKey,JobID,Image,Code) VALUES (?,?,?,?) "
                                           "ON DUPLICATE KEY UPDATE BackgroundID=LAST_INSERT_ID(BackgroundID)",
                                           m_resources.backgroundKeys, m_resources.backgrounds,
                                           BackgroundInfo{reduced, code, contentKey},
                                           EncodeJpeg(reduced, kReducedBackgroundQuality));
    // This comes last because the full picture is filed under the id the insert has just given. It
    // is encoded from the unreduced bitmap, inside a function, so the work is done only if
    // StoreFullPicture calls it.
    StoreFullPicture(kAuxiliaryBackgrounds, id, code, [&] { return EncodeJpeg(bitmap, kFullPictureQuality); });
    return id;
}

// Both queries give the same three columns in the same order. For the texts alone NULL takes the
// place of the image, so the picture is not fetched from the server.
StoredPictureInfo ImageResourceStore::LoadBackgroundInfo(const QString& backgroundId, bool textsOnly) {
    return LoadStoredPicture(
            m_resources.backgrounds, "SELECT NULL,Code,BackgroundKey FROM Backgrounds WHERE BackgroundID=?",
            "SELECT Image,Code,BackgroundKey FROM Backgrounds WHERE BackgroundID=?", backgroundId, textsOnly);
}

// Loads the reduced picture into its cache on first use and answers from there. A background
// without a picture, or one that failed to load, is not put into the cache, so it gives null and
// is tried again on the next call.
BitmapPtr ImageResourceStore::GetBackgroundBitmap(const QString& backgroundId, int form) {
    ImageCache& cache = m_resources.backgroundBitmaps;
    if (!cache.Contains(backgroundId)) {
        try {
            const BackgroundInfo info = LoadBackgroundInfo(backgroundId, false);
            if (info.Picture)
                cache.Put(backgroundId, info.Picture, ColorCorrection(), ImageCacheParams(), 0);
        } catch (const std::exception&) {
            // a background that cannot be read shows as none
        }
    }
    if (!cache.Contains(backgroundId))
        return nullptr;
    // Both processed forms give the same image, as a background is cached with default colour
    // correction and parameters.
    switch (static_cast<BackgroundBitmapForm>(form)) {
    case BackgroundBitmapForm::Source:
        return cache.GetSource(backgroundId);
    case BackgroundBitmapForm::Processed:
    case BackgroundBitmapForm::ProcessedAgain:
        return cache.GetImage(backgroundId, false);
    }
    // Reached only for a form number outside the three cases. An unavailable background has
    // already returned null, whatever the form.
    throw CMyException(E_UNEXPECTED, "E_UNEXPECTED", __FILE__, __LINE__);
}

// Looks for the full picture in the auxiliary store first and then in the background's file.
// Errors from the file search go to the caller, unlike in GetBackgroundBitmap, which turns them
// into null.
BitmapPtr ImageResourceStore::GetBackgroundImage(const QString& backgroundId) {
    ImageCache& cache = m_resources.backgroundImages;
    if (!cache.Contains(backgroundId)) {
        BitmapPtr image = LoadBackgroundFromAuxiliary(backgroundId);
        if (!image)
            image = LoadBackgroundFromFile(backgroundId);
        // The image is not null here: LoadBackgroundFromFile either returns one or throws, so a
        // failure leaves no entry behind.
        cache.Put(backgroundId, image, ColorCorrection(), ImageCacheParams(), 0);
    }
    return cache.Contains(backgroundId) ? cache.GetImage(backgroundId, false) : nullptr;
}

BitmapPtr ImageResourceStore::LoadBackgroundFromAuxiliary(const QString& backgroundId) {
    std::unique_ptr<AuxiliaryStore> store = OpenImageAuxiliary(false);
    QList<sql::Value> row;
    // The store is tested before it is used. No store, no row and a value that is not a blob all
    // end in null, which sends GetBackgroundImage on to the file.
    if (!store || !ReadAuxiliaryPicture(*store, kAuxiliaryBackgrounds, backgroundId, "Image", row))
        return nullptr;
    return row.at(0).GetType() == sql::Value::Blob ? CreateBitmapFromStream(row.at(0).GetBlob()) : nullptr;
}

// Tries the stored source as a full path first, then its bare file name in each background folder.
// It never returns null: it ends with a picture or an exception.
BitmapPtr ImageResourceStore::LoadBackgroundFromFile(const QString& backgroundId) {
    QString code, source;
    {
        // The inner block ends the statement and its result before the slower work on files
        // begins.
        auto select = m_statements->Prepare("SELECT  Code,Source FROM Backgrounds WHERE BackgroundID=?");
        select->BindValue(0, storesql::IdOrNull(backgroundId), !backgroundId.isEmpty());
        auto result = select->Execute();
        if (!result->Next())
            throw CMyException(E_CANNOT_FIND_IMAGE_FILE, "E_CANNOT_FIND_IMAGE_FILE", __FILE__, __LINE__);
        sql::Value value;
        if (result->Get(0, &value))
            code = value.ToQString();
        if (result->Get(1, &value))
            source = value.ToQString();
    }

    // Source may come from the portal: a full path is followed only into the
    // job's own background and image folders.
    const QStringList folders = BackgroundSearchFolders();
    // A full path that does not exist, lies outside the folders or cannot be read is no error yet:
    // the search by name below still follows.
    if (IsFullStoredPath(source)) {
        const QString path = ResolveExistingPath(source);
        if (!path.isEmpty() && IsInsideFolders(path, folders + ImageSearchFolders())) {
            if (BitmapPtr image = LoadPictureFile(path))
                return image;
        }
    }

    // Only the name part is used from here on, so a path from another machine can still find its
    // file in the local folders. Without a source the code serves as the name.
    const QString name = MakeValidFileName(CodeFileName(source.isEmpty() ? code : source));
    if (!name.isEmpty()) {
        for (const QString& folder : folders) {
            const QString path = ResolveExistingPath(CombinePath(folder, name));
            if (path.isEmpty() || !QFileInfo(path).isFile())
                continue;
            if (BitmapPtr image = LoadPictureFile(path))
                return image;
            // The first folder that has the file decides. If that file cannot be read, the search
            // stops with an error of its own kind, so that a damaged picture is not reported as
            // missing and no other file of that name takes its place.
            throw CMyException(E_CANNOT_OPEN_IMAGE_FILE, "E_CANNOT_OPEN_IMAGE_FILE", __FILE__, __LINE__);
        }
    }
    throw CMyException(E_CANNOT_FIND_IMAGE_FILE, "E_CANNOT_FIND_IMAGE_FILE", __FILE__, __LINE__);
}

// Asks for the texts only, so reading a code does not load the picture.
QString ImageResourceStore::GetBackgroundCode(const QString& backgroundId) {
    return LoadBackgroundInfo(backgroundId, true).Code;
}

QString ImageResourceStore::GetBackgroundKey(const QString& backgroundId) {
    return LoadBackgroundInfo(backgroundId, true).Key;
}

// The order by code is part of the answer, for callers that show the list as it comes.
IdList ImageResourceStore::GetBackgroundIds() {
    auto select = m_statements->Prepare("SELECT BackgroundID FROM Backgrounds WHERE JobID=? ORDER BY Code");
    select->BindValue(0, sql::Value(JobId()));
    auto result = select->Execute();
    return storesql::ReadIds(*result);
}

// Asks the database each time instead of a cached map, and gives an empty id if the job has no
// such code.
QString ImageResourceStore::FindBackgroundCode(const QString& code) {
    auto select = m_statements->Prepare("SELECT BackgroundID FROM Backgrounds WHERE JobID=? AND Code=?");
    storesql::BindAll(*select, {sql::Value(JobId()), storesql::Text(code)});
    auto result = select->Execute();
    return storesql::ReadFirstText(*result);
}

QString ImageResourceStore::FindBackgroundKey(const QString& key) {
    // Empty keys are stored as NULL, which no comparison with = can match, so the query is spared.
    if (key.isEmpty())
        return QString();
    auto select = m_statements->Prepare("SELECT BackgroundID FROM Backgrounds WHERE JobID=? AND BackgroundKey=?");
    storesql::BindAll(*select, {sql::Value(JobId()), sql::Value::FromText(key)});
    auto result = select->Execute();
    return storesql::ReadFirstText(*result);
}

BackgroundKeyMap ImageResourceStore::GetBackgroundKeys() {
    // A new map is used instead of the cached one, so the answer also has rows that others added
    // since that one was filled. This relies on a new ContentKeyMap starting out stale.
    ContentKeyMap fresh;
    return GetKeyMap(fresh, "SELECT BackgroundKey,BackgroundID FROM Backgrounds WHERE JobID=?");
}
