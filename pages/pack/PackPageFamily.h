#pragma once
// CPackPageFamily: the package page of one family. Its holders show the
// family's pictures, or for fill 3 its home folder's, chosen by pose; fill 4
// shows the family's own picture for the listed poses; the named holders
// "folder" and "family" show the home folder's and the family's picture.
// Texts come from the family (a source per picture shown), from a family
// found by a label, then the pack, order, customer and job.
#include "pages/pack/PosePackPage.h"

class CFamilyInfoSource;

class CPackPageFamily : public CPosePackPage {
public:
    // The page shows the given picture.
    CPackPageFamily(CTheDocument* document, const QString& familyKey, const ObjectRef& owner, const QString& imageKey,
                    const QString& backgroundKey, const CPacks::PackRecord& pack,
                    const CPacks::PlateLayoutRecord& plate, const OrderItemTexts& pageTexts, int purpose);
    // The page's picture is chosen by the pose.
    CPackPageFamily(CTheDocument* document, const QString& familyKey, const ObjectRef& owner, const PackPose& pose,
                    const QString& backgroundKey, const CPacks::PackRecord& pack,
                    const CPacks::PlateLayoutRecord& plate, const OrderItemTexts& pageTexts, int purpose);
    // From a production-queue page.
    CPackPageFamily(CTheDocument* document, const QString& queuePageId, int purpose);
    CPackPageFamily(CTheDocument* document, std::shared_ptr<const QueuePageRecord> record, int purpose);
    ~CPackPageFamily() override;

    QByteArray GetHash() override;
    ObjectRef GetOwner() override;
    ObjectRef GetSubject() override { return {ObjectKindFamily, m_family}; }
    QString GetCaption() override;

protected:
    int PoseObjectKind(int fill) const override;
    std::map<int, PoseSet> FindPoses() override;
    QString ResolvePose(int objectKind, const QString& pose) override;
    bool ObjectFillImage(int fill, const QString& holderPose, bool hasPoses, QString& imageKey) override;
    bool NamedHolderImage(const QString& field, QString& imageKey) override;
    std::optional<bool> AskObjectSources(const QString* object, const QString& field, int flags, VARIANT& result,
                                         int kind) override;
    void LoadDetails() override;

private:
    void FindKeys() override;

    QString m_family;
    std::map<QString, std::shared_ptr<CFamilyInfoSource>, ObjectIdCompare> m_sources;
};
