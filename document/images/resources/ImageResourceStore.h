#pragma once
// ImageResourceStore: the backgrounds, masks, graphics and colour spaces of
// the open job (ImageResourceOps) over the caches of ImageResourceState.
// Backgrounds, masks and graphics are stored once per job under the content
// key of their picture; the job database keeps a reduced copy and the job's
// auxiliary store, when it has one, the full picture.
#include "document/images/auxiliary/AuxiliaryRows.h"
#include "document/images/auxiliary/AuxiliaryStore.h"
#include "document/images/resources/ImageResourceOps.h"
#include "document/images/resources/ImageResourceState.h"
#include "document/images/ImageStoreHost.h"
#include "document/sql/SqlStore.h"

#include <QStringList>

#include <functional>
#include <memory>

class ImageResourceStore : public ImageResourceOps, protected SqlStore {
public:
    ImageResourceStore(StoreContext& context, ImageStoreHost& host);
    // Empties the store's caches of the open job (part of the job-state reset).
    void ResetState();

    // ---- Backgrounds (Backgrounds.cpp) -------------------------------------------
    QString AddBackgroundData(const QString& key, const QString& code, const QString& source,
                              const QByteArray& image) override;
    QString AddBackground(const BitmapPtr& bitmap, const QString& code, const QString& key) override;
    BitmapPtr GetBackgroundBitmap(const QString& backgroundId, int form) override;
    BitmapPtr GetBackgroundImage(const QString& backgroundId) override;
    QString GetBackgroundCode(const QString& backgroundId) override;
    QString GetBackgroundKey(const QString& backgroundId) override;
    IdList GetBackgroundIds() override;
    QString FindBackgroundCode(const QString& code) override;
    QString FindBackgroundKey(const QString& key) override;
    BackgroundKeyMap GetBackgroundKeys() override;

    // ---- Masks (Masks.cpp) ------------------------------------------------------------
    QString AddMask(const BitmapPtr& picture, const QString& code) override;
    BitmapPtr GetMaskImage(const QString& maskId, int orientation, bool fromAuxiliary) override;
    BitmapPtr GetImageMaskBitmap(const QString& imageId, bool full) override;
    QString GetMaskCode(const QString& maskId) override;
    IdList GetMaskKeys() override;

    // ---- Graphics (Graphics.cpp) -------------------------------------------------------
    QString AddGraphic(const GraphicInfo& graphic, const QString& path) override;
    QString AddGraphicFile(const QString& name) override;
    GraphicInfo GetGraphic(const QString& name, bool full) override;
    QString GetGraphicSource(const QString& key) override;
    QString FindGraphicSourceFile(const QString& key) override;
    IdList GetGraphicKeys() override;
    QString FindGraphicFile(const QString& name) override;
    // The content key of a graphic: its pixel rows or vector bytes, then its
    // mask bitmap's rows or else its mask colour.
    static QString CalcGraphicKey(const GraphicInfo& graphic);
    // The caches of full pictures are given up (the back-end's cache release).
    void PurgeFullPictures() {
        m_resources.fullGraphics.Purge();
        m_resources.auxiliaryMaskPictures.Clear();
    }

    // ---- Colour spaces (ColorSpaces.cpp) ------------------------------------------
    int GetColorSpace(int imageType) override;
    bool SetColorSpace(int colorSpace, int imageType) override;
    bool WriteColorProfile(ColorProfile::ProfileStream& writer, int imageType) override;
    bool SetColorProfileFile(const QString& fileName, int imageType) override;
    bool SetColorProfile(ColorProfileSource& reader, int imageType) override;

protected:
    // What the back-end that binds the auxiliary store provides.
    std::unique_ptr<AuxiliaryStore> OpenImageAuxiliary(bool writable) { return m_host.OpenImageAuxiliary(writable); }
    QStringList ImageSearchFolders() { return m_host.ImageSearchFolders(); }
    QStringList BackgroundSearchFolders() { return m_host.BackgroundSearchFolders(); }
    QStringList GraphicSearchFolders() { return m_host.GraphicSearchFolders(); }
    void NotifyColorSettingsChanged() { m_host.NotifyColorSettingsChanged(); }

    ImageStoreHost& m_host;

private:
    const std::map<QString, QString>& GetKeyMap(ContentKeyMap& map, const QByteArray& query);
    StoredPictureInfo LoadBackgroundInfo(const QString& backgroundId, bool textsOnly);
    BitmapPtr LoadBackgroundFromAuxiliary(const QString& backgroundId);
    BitmapPtr LoadBackgroundFromFile(const QString& backgroundId);
    StoredPictureInfo GetMaskInfo(const QString& maskId, bool textsOnly);
    // Backgrounds and masks alike: the id stored under a content key (empty
    // when none or the key is empty), the reduced row inserted and remembered,
    // the full picture written to the auxiliary store (encoded only when the
    // job has one), and the row read by id through the cache of infos.
    QString FindStoredPicture(ContentKeyMap& keys, const QByteArray& query, const QString& contentKey);
    QString InsertStoredPicture(const QByteArray& insertSql, ContentKeyMap& keys, ObjectIdMap<StoredPictureInfo>& infos,
                                const StoredPictureInfo& info, const QByteArray& reducedBytes);
    void StoreFullPicture(const AuxiliaryPictureTable& table, const QString& id, const QString& code,
                          const std::function<QByteArray()>& encodeFull);
    StoredPictureInfo LoadStoredPicture(ObjectIdMap<StoredPictureInfo>& infos, const char* selectTexts,
                                        const char* selectAll, const QString& id, bool textsOnly);
    const IdList& GetGraphicKeyList();
    GraphicInfo GetGraphicRecord(const QString& key);
    GraphicInfo LoadGraphicFromAuxiliary(const QString& key, const GraphicInfo& preview);
    GraphicInfo LoadGraphicFromFile(const QString& key, const GraphicInfo& preview);
    QString ResolveGraphicSource(const QString& source);
    ColorEntry GetColorEntry(int imageType);
    void StoreColorEntry(const ColorEntry& entry, int imageType);

    ImageResourceState m_resources;
};
