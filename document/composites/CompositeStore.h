#pragma once
// CompositeStore: the composite page operations of the SQL back-end, over
// the caches of CompositeStoreState: definitions read once and kept in step
// with the store's own writes, version tweaks, solved arrangements and the
// pages that show a subject.
#include "document/composites/CompositeOps.h"
#include "document/composites/CompositeStoreState.h"
#include "document/sql/SqlStore.h"

class CompositeStore : public CompositeOps, protected SqlStore {
public:
    explicit CompositeStore(StoreContext& context);
    // Empties the store's caches of the open job (part of the job-state reset).
    void ResetState();

    IdList GetCompositePages() override;
    QString AddCompositePage(const CompositeDescription& description, const CompositeObjects& objects,
                             const CompositeVersions& versions) override;
    void RemoveCompositePage(const QString& pageId) override;
    QString LookupCompositePageKey(const QString& pageId) override;
    QString SetCompositePageKey(const QString& pageId) override;
    QString GetCompositePageKey(const QString& pageId) override;
    QString FindCompositePage(const QString& key) override;
    CompositeDescription GetCompositeDescription(const QString& pageId) override;
    void SetCompositeDescription(const QString& pageId, const CompositeDescription& description) override;
    CompositeObjects GetCompositeObjects(const QString& pageId) override;
    void SetCompositeObjects(const QString& pageId, const CompositeObjects& objects) override;
    CompositeVersions GetCompositeVersions(const QString& pageId) override;
    void SetCompositeVersions(const QString& pageId, const CompositeVersions& versions) override;
    CompositeSubjects GetCompositeSubjects(const QString& pageId) override;
    void SetCompositeVersionTweak(const QString& pageId, const QString& versionKey,
                                  const CompositeItemGroup& staticGroup, const CompositeItemGroup& staticSource,
                                  const CompositeItemGroup& rotatedGroup,
                                  const CompositeItemGroup& rotatedSource) override;
    void GetCompositeVersionTweaks(const QString& pageId, const QString& versionKey,
                                   const CompositeItemGroup& staticTarget,
                                   const CompositeItemGroup& rotatedTarget) override;
    bool HasCompositeVersionTweaks(const QString& pageId, const QString& versionKey) override;
    void RemoveCompositeVersionTweaks(const QString& pageId, const QString& versionKey) override;
    QString LoadCompositeArrangement(const QString& key) override;
    void StoreCompositeArrangement(const QString& key, const QString& text) override;
    IdList GetCompositePagesFor(const QString& subjectId, const QString& subType) override;
    IdList GetCompositePagesFor(const QString& subjectId) override;
    void NoteCompositesFolderRemoved(const QString& folderId) override;
    void NoteCompositesSubjectRemoved(const QString& subjectId) override;

    // The cached definition of the page, read on first use (an id without a
    // row reads as an empty definition).
    const CompositeDefinition& GetCompositeDefinition(const QString& pageId);

private:
    CompositeDefinition ReadDefinition(const QString& pageId);
    void LoadCompositePageIds();
    void WriteObjectRows(const QString& pageId, const CompositeObjects& objects);
    void WriteVersionRows(const QString& pageId, const CompositeVersions& versions);
    void DropTweaksOf(const QString& pageId);
    const CompositeVersionTweaks& LoadCompositeVersionTweaks(const QString& pageId, const QString& versionKey);
    // The version row's id, empty when the version has no row.
    QString FindVersionRow(const QString& pageId, const QString& versionKey);
    void WriteTweakColumn(const QByteArray& column, const QString& versionRow, const TweakMap& map);
    ArrangementEntry& ArrangementCacheEntry(const QString& key);
    IdList QueryCompositePagesFor(const QString& subjectId, const QString* subType);

    CompositeStoreState m_composites;
};
