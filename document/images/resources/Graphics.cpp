// Graphics: the pictures of a job's graphic detail fields, stored once per
// job under a content key of their pixels (or vector bytes) and mask, read
// back as a preview from the job database or in full from the auxiliary
// store or the graphic's source file.
#include "base/PathUtils.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "document/images/auxiliary/AuxiliaryRows.h"
#include "document/images/resources/ContentKeys.h"
#include "document/images/resources/GraphicFiles.h"
#include "document/images/resources/ImageResourceHelpers.h"
#include "document/images/resources/ImageResourceStore.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/codecs/Metafile.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Marks a graphic without a mask colour. In the database this is a null MaskColor, and AddGraphic
// and GetGraphicRecord convert between the two.
constexpr std::int32_t kNoMaskColor = -1;

// A vector drawing from its saved bytes; none for no bytes or a failed load.
std::shared_ptr<pmvImage::Metafile> CreateVectorFromStream(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return nullptr;
    auto vector = pmvImage::Metafile::make();
    try {
        vector->load(bytes);
    } catch (const pmvImage::Error&) {
        return nullptr;
    }
    return vector;
}

// The mask colour, else the mask bitmap, goes onto a loaded bitmap.
void ApplyGraphicMask(pmvImage::Dib& bitmap, std::int32_t maskColor, const BitmapPtr& mask) {
    if (maskColor != kNoMaskColor)
        bitmap.setTransparentColour(maskColor);
    else if (mask)
        bitmap.setMaskImage(mask);
}

// A null column becomes empty bytes, which CreateVectorFromStream takes as no drawing. Values that
// are not blobs are taken as their ANSI text bytes.
QByteArray BytesOf(const sql::Value& value) {
    return value.IsNull() ? QByteArray() : (value.GetType() == sql::Value::Blob ? value.GetBlob() : value.ToAnsi());
}

} // namespace

QString ImageResourceStore::CalcGraphicKey(const GraphicInfo& graphic) {
    // Picture and mask go into one context in this order, so the same picture with another mask
    // gets a key of its own. Changing the order or the bytes would stop new keys from matching
    // those already stored.
    Md5Context context;
    if (graphic.Kind == ImagingObjectRef::BitmapKind) {
        DigestBitmapRaster(graphic.Bitmap, context);
    } else if (graphic.Kind == ImagingObjectRef::VectorKind && graphic.Vector) {
        const QByteArray saved = graphic.Vector->save();
        context.Update(saved.constData(), static_cast<std::size_t>(saved.size()));
    }
    if (graphic.Mask) {
        DigestBitmapRaster(graphic.Mask, context);
    } else if (graphic.MaskColor != kNoMaskColor) {
        // The colour is split low byte first, so the key does not depend on the machine's byte
        // order: 0x00FF8040 is digested as 40 80 FF 00.
        const auto color = static_cast<std::uint32_t>(graphic.MaskColor);
        const unsigned char bytes[4] = {static_cast<unsigned char>(color), static_cast<unsigned char>(color >> 8),
                                        static_cast<unsigned char>(color >> 16),
                                        static_cast<unsigned char>(color >> 24)};
        context.Update(bytes, sizeof bytes);
    }
    return KeyOfDigest(context);
}

QString ImageResourceStore::AddGraphic(const GraphicInfo& graphic, const QString& path) {
    const QString key = CalcGraphicKey(graphic);
    const bool isBitmap = graphic.Kind == ImagingObjectRef::BitmapKind;
    const bool isVector = graphic.Kind == ImagingObjectRef::VectorKind && graphic.Vector;
    // The job row holds a reduced JPEG and a shrunken mask as the preview, while a vector drawing
    // is stored whole. The key was taken from the unreduced picture.
    const QByteArray bitmapBytes =
            isBitmap ? EncodeJpeg(ShrinkColourBitmap(graphic.Bitmap, kReducedColourBytes, true), kReducedGraphicQuality)
                     : QByteArray();
    const QByteArray vectorBytes = isVector ? graphic.Vector->save() : QByteArray();
    const QByteArray maskBytes = graphic.Mask ? EncodeOwnFormat(ShrinkGreyBitmap(graphic.Mask, 0, true)) : QByteArray();

    // For a key the job already has, the stored pictures stay and just Name and Source are
    // replaced. LAST_INSERT_ID(GraphicID) makes the server report the existing row's id, which the
    // key map and the auxiliary store need below.
    auto insert = m_statements->Prepare(
            "INSERT INTO Graphics (GraphicKey,JobID,Bitmap,Vector,MaskColor,MaskBitmap,Name,Source) VALUES "
            "(?,?,?,?,?,?,?,?) ON DUPLICATE KEY UPDATE GraphicID=LAST_INSERT_ID(GraphicID),Name=VALUES(Name),"
            "Source=VALUES(Source)");
    storesql::BindAll(*insert,
                      {sql::Value::FromText(key), sql::Value(JobId()), BlobOrNull(bitmapBytes), BlobOrNull(vectorBytes),
                       graphic.MaskColor == kNoMaskColor ? sql::Value() : sql::Value(graphic.MaskColor),
                       BlobOrNull(maskBytes), storesql::Text(path.isEmpty() ? QString() : GetFileBaseName(path)),
                       storesql::Text(path)});
    insert->Execute();
    const QString id = LastInsertIdText(*m_statements);

    // A stale list is left alone, since its next load reads this row from the database anyway.
    // Appending breaks the order and may repeat a known key, so the sorted flag is cleared and
    // GetGraphicKeyList puts both right.
    if (!m_resources.graphicKeyListStale) {
        m_resources.graphicKeyList.append(key);
        m_resources.graphicKeyListSorted = false;
    }
    // The map from key to id follows the same rule: it is extended when loaded and left to its
    // next load when stale.
    if (!m_resources.graphicKeys.stale)
        m_resources.graphicKeys.keys[key] = id;

    // A graphic with a path can be read again from its source file by LoadGraphicFromFile. One
    // without a path has no other full-size copy, so it goes to the auxiliary store; if that
    // cannot be opened, the preview in the job row remains.
    if (path.isEmpty()) {
        if (std::unique_ptr<AuxiliaryStore> store = OpenImageAuxiliary(true)) {
            const QByteArray full = isBitmap ? EncodeJpeg(graphic.Bitmap, kFullPictureQuality) : QByteArray();
            const QByteArray mask = graphic.Mask ? EncodeOwnFormat(graphic.Mask) : QByteArray();
            if (full.isEmpty() && vectorBytes.isEmpty() && mask.isEmpty())
                ReplaceAuxiliaryPicture(*store, kAuxiliaryGraphics, id, "Filename,Bitmap,Vector,Mask", {});
            else
                ReplaceAuxiliaryPicture(
                        *store, kAuxiliaryGraphics, id, "Filename,Bitmap,Vector,Mask",
                        {storesql::Text(QString()), BlobOrNull(full), BlobOrNull(vectorBytes), BlobOrNull(mask)});
        }
    }
    return key;
}

// Two flags split the work: stale means reading from the database again, unsorted means just
// putting the list in order. The result refers to the member itself, so a later AddGraphic changes
// what a caller still holds; GetGraphicKeys gives a copy instead.
const IdList& ImageResourceStore::GetGraphicKeyList() {
    if (m_resources.graphicKeyListStale) {
        auto select = m_statements->Prepare("SELECT GraphicKey FROM Graphics WHERE JobID=?");
        select->BindValue(0, sql::Value(JobId()));
        auto result = select->Execute();
        m_resources.graphicKeyList = storesql::ReadIds(*result);
        m_resources.graphicKeyListStale = false;
        m_resources.graphicKeyListSorted = false;
    }
    if (!m_resources.graphicKeyListSorted) {
        IdList& keys = m_resources.graphicKeyList;
        // Sorting must come first, because std::unique drops just neighbouring repeats.
        // GetGraphic's binary search relies on this same ObjectIdLess order.
        std::sort(keys.begin(), keys.end(), ObjectIdLess);
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        m_resources.graphicKeyListSorted = true;
    }
    return m_resources.graphicKeyList;
}

IdList ImageResourceStore::GetGraphicKeys() {
    return GetGraphicKeyList();
}

GraphicInfo ImageResourceStore::GetGraphic(const QString& name, bool full) {
    const IdList& keys = GetGraphicKeyList();
    // A name that is no stored key is treated as a file name and read through the search folders.
    // That result does not enter the job's graphic caches.
    if (!std::binary_search(keys.begin(), keys.end(), name, ObjectIdLess))
        return ReadNamedGraphic(name, [this](const QString& candidate) { return FindGraphicFile(candidate); });

    DocumentCache& cache = full ? m_resources.fullGraphics : m_resources.previewGraphics;
    if (!cache.Contains(name)) {
        // The preview record is needed for a full load too, as it supplies the mask, Source and
        // Path. The auxiliary copy is tried first and the source file second; if both fail, a
        // record without a picture is cached, still carrying Source and Path.
        const GraphicInfo preview = GetGraphicRecord(name);
        if (full) {
            GraphicInfo record = LoadGraphicFromAuxiliary(name, preview);
            if (record.Kind == ImagingObjectRef::NoGraphic)
                record = LoadGraphicFromFile(name, preview);
            record.Source = preview.Source;
            record.Path = preview.Path;
            cache.Insert(name, record);
        } else {
            cache.Insert(name, preview);
        }
    }
    return cache.Find(name);
}

GraphicInfo ImageResourceStore::GetGraphicRecord(const QString& key) {
    // Records are kept by key, including the empty one for a key without a row, so previews, full
    // loads and GetGraphicSource share one query.
    const auto cached = m_resources.graphicRecords.find(key);
    if (cached != m_resources.graphicRecords.end())
        return cached->second;
    auto select = m_statements->Prepare(
            "SELECT  Bitmap,Vector,MaskColor,MaskBitmap,Source FROM Graphics WHERE JobID=? AND GraphicKey=?");
    storesql::BindAll(*select, {sql::Value(JobId()), sql::Value::FromText(key)});
    GraphicInfo record;
    {
        auto result = select->Execute();
        if (result->Next()) {
            sql::Value bitmap, vector, maskColor, maskBitmap, source;
            result->Get(0, &bitmap);
            result->Get(1, &vector);
            result->Get(2, &maskColor);
            result->Get(3, &maskBitmap);
            result->Get(4, &source);
            // This key is made from the content key, so it stays the same each time the preview is
            // loaded.
            const ContentKey objectKey = GraphicObjectKey("graphic/", key);
            const BitmapPtr mask = DecodeStored(maskBitmap);
            const std::int32_t color = maskColor.IsNull() ? kNoMaskColor : maskColor.ToInt();
            // A bitmap that decodes wins over the vector column. The mask is set on the decoded
            // picture in place, before the record is built around it.
            if (BitmapPtr picture = DecodeStored(bitmap)) {
                ApplyGraphicMask(*picture, color, mask);
                record = GraphicInfo(ImagingObjectRef(picture, mask, objectKey));
                // The object reference is built without the colour, so it is set here. Both
                // full-size loaders read it from the preview to mask their own picture.
                record.MaskColor = color;
            } else if (auto drawing = CreateVectorFromStream(BytesOf(vector))) {
                record = GraphicInfo(ImagingObjectRef(drawing, objectKey));
            }
            record.Source = source.IsNull() ? QString() : source.ToQString();
        }
    }
    m_resources.graphicRecords[key] = record;
    return record;
}

GraphicInfo ImageResourceStore::LoadGraphicFromAuxiliary(const QString& key, const GraphicInfo& preview) {
    std::unique_ptr<AuxiliaryStore> store = OpenImageAuxiliary(false);
    if (!store)
        return GraphicInfo();
    // Auxiliary rows are found by GraphicID, not by content key, so the key is translated first. A
    // key missing from the map gives an empty id.
    const auto& ids = GetKeyMap(m_resources.graphicKeys, "SELECT GraphicKey,GraphicID FROM Graphics WHERE JobID=?");
    const auto id = ids.find(key);
    QList<sql::Value> row;
    if (!ReadAuxiliaryPicture(*store, kAuxiliaryGraphics, id == ids.end() ? QString() : id->second,
                              "Bitmap,Vector,Mask", row))
        return GraphicInfo();
    // Each origin has its own prefix: "graphic/" for the preview, this one for the auxiliary copy
    // and "graphic/file/" for the source file. With a shared prefix, the preview and the full-size
    // picture of one key would have the same object key in the render caches.
    const ContentKey objectKey = GraphicObjectKey("sql/graphic/aux/", key);
    if (BitmapPtr picture = DecodeStored(row.at(0))) {
        // The stored mask is decoded just when there is no mask colour, because ApplyGraphicMask
        // would ignore it otherwise. It comes from the auxiliary row and not from the shrunken
        // preview mask.
        ApplyGraphicMask(*picture, preview.MaskColor,
                         preview.MaskColor == kNoMaskColor ? DecodeStored(row.at(2)) : nullptr);
        return GraphicInfo(ImagingObjectRef(picture, objectKey));
    }
    if (auto drawing = CreateVectorFromStream(BytesOf(row.at(1))))
        return GraphicInfo(ImagingObjectRef(drawing, objectKey));
    return GraphicInfo();
}

GraphicInfo ImageResourceStore::LoadGraphicFromFile(const QString& key, const GraphicInfo& preview) {
    QString source;
    {
        // The source is read from the table and not from the cached record, so a path that
        // AddGraphic has replaced in the meantime is used.
        auto select = m_statements->Prepare("SELECT  Source FROM Graphics WHERE JOBID=? AND GraphicKey=?");
        storesql::BindAll(*select, {sql::Value(JobId()), sql::Value::FromText(key)});
        auto result = select->Execute();
        source = storesql::ReadFirstText(*result);
    }
    if (source.isEmpty())
        return GraphicInfo();
    const QString path = ResolveGraphicSource(source);
    if (path.isEmpty())
        return GraphicInfo();
    GraphicInfo record = ReadGraphicFile(path, QString(), "graphic/file/");
    // The mask belongs to the job and not to the file, so it is put on again after loading, from
    // the preview. Vector drawings take no mask.
    if (record.Kind == ImagingObjectRef::BitmapKind)
        ApplyGraphicMask(*record.Bitmap, preview.MaskColor, preview.Mask);
    return record;
}

QString ImageResourceStore::GetGraphicSource(const QString& key) {
    return GetGraphicRecord(key).Source;
}

QString ImageResourceStore::FindGraphicSourceFile(const QString& key) {
    // Empty when the graphic has no source or its file is not found on this machine.
    return ResolveGraphicSource(GetGraphicSource(key));
}

QString ImageResourceStore::AddGraphicFile(const QString& name) {
    const QString path =
            FindGraphicFileAnyExtension(name, [this](const QString& candidate) { return FindGraphicFile(candidate); });
    if (path.isEmpty())
        return QString();
    const GraphicInfo graphic = ReadGraphicFile(path, name, "graphic/");
    if (graphic.Kind == ImagingObjectRef::NoGraphic)
        return QString();
    // Passing the path makes it the stored Source, and AddGraphic then writes no auxiliary copy.
    return AddGraphic(graphic, path);
}

QString ImageResourceStore::FindGraphicFile(const QString& name) {
    return FindGraphicFileIn(name, GraphicSearchFolders());
}

QString ImageResourceStore::ResolveGraphicSource(const QString& source) {
    // The graphic folders come first, and they also accept an existing full path.
    const QString found = FindGraphicFile(source);
    if (!found.isEmpty() || source.isEmpty())
        return found;
    // The second attempt uses just the file name, in the image folders. A source "D:\art\logo.tif"
    // from another workstation is sought there as "logo.tif".
    const QString name = MakeValidFileName(CodeFileName(source));
    if (name.isEmpty())
        return QString();
    for (const QString& folder : ImageSearchFolders()) {
        // A relative folder would depend on the current directory of the process, so it is passed
        // over.
        if (!IsAbsolutePath(folder))
            continue;
        const QString path = ResolveExistingPath(CombinePath(folder, name));
        if (!path.isEmpty() && QFileInfo(path).isFile())
            return path;
    }
    return QString();
}
