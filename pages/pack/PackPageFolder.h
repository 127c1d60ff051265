#pragma once
// CPackPageFolder: the package page of one folder (a class, a team), built
// as the family page is, with these differences: every holder chooses among
// the folder's pictures, "{folder}" is a pose like any other, fill 3 shows
// the folder's own picture for the listed poses (the family page's fill 4),
// the one named holder is "folder", there is no labelled object, and "fill"
// is read once more as a 16-bit integer before the answer.
#include "pages/pack/PosePackPage.h"

class CFolderInfoSource;

class CPackPageFolder : public CPosePackPage {
public:
    CPackPageFolder(CTheDocument* document, const QString& folderKey, const ObjectRef& owner, const QString& imageKey,
                    const QString& backgroundKey, const CPacks::PackRecord& pack,
                    const CPacks::PlateLayoutRecord& plate, const OrderItemTexts& pageTexts, int purpose);
    CPackPageFolder(CTheDocument* document, const QString& folderKey, const ObjectRef& owner, const PackPose& pose,
                    const QString& backgroundKey, const CPacks::PackRecord& pack,
                    const CPacks::PlateLayoutRecord& plate, const OrderItemTexts& pageTexts, int purpose);
    CPackPageFolder(CTheDocument* document, const QString& queuePageId, int purpose);
    CPackPageFolder(CTheDocument* document, std::shared_ptr<const QueuePageRecord> record, int purpose);
    ~CPackPageFolder() override;

    QByteArray GetHash() override;
    ObjectRef GetOwner() override;
    ObjectRef GetSubject() override { return {ObjectKindFolder, m_folder}; }
    QString GetCaption() override;

protected:
    int PoseObjectKind(int) const override { return ObjectKindFolder; }
    std::map<int, PoseSet> FindPoses() override;
    QString ResolvePose(int objectKind, const QString& pose) override;
    bool ObjectFillImage(int fill, const QString& holderPose, bool hasPoses, QString& imageKey) override;
    bool NamedHolderImage(const QString& field, QString& imageKey) override;
    std::optional<bool> AskObjectSources(const QString* object, const QString& field, int flags, VARIANT& result,
                                         int kind) override;
    bool ReadsFillAsShort() const override { return true; }
    void LoadDetails() override;

private:
    void FindKeys() override;

    QString m_folder;
    std::map<QString, std::shared_ptr<CFolderInfoSource>, ObjectIdCompare> m_sources;
};
