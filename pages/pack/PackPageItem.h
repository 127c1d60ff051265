#pragma once
// CPackPageItem: the package page of one subject. Its holders choose the
// subject's pictures by pose (fill 3: its folder's, fill 4: its family's),
// named holders show the folder's or family's picture or a template of that
// name, a holder named by a relationship shows that subject's picture, and
// page holders embed the subject's composite or group page of the holder's
// name (made by the registered CEmbeddedPageFactory), whose cut marks join
// the page's.
#include "pages/pack/PosePackPage.h"

#include <tuple>

class CItemInfoSource;

class CPackPageItem : public CPosePackPage {
public:
    CPackPageItem(CTheDocument* document, const QString& subjectKey, const ObjectRef& owner, const QString& imageKey,
                  const QString& backgroundKey, const CPacks::PackRecord& pack, const CPacks::PlateLayoutRecord& plate,
                  const OrderItemTexts& pageTexts, int purpose);
    CPackPageItem(CTheDocument* document, const QString& subjectKey, const ObjectRef& owner, const PackPose& pose,
                  const QString& backgroundKey, const CPacks::PackRecord& pack, const CPacks::PlateLayoutRecord& plate,
                  const OrderItemTexts& pageTexts, int purpose);
    CPackPageItem(CTheDocument* document, const QString& queuePageId, int purpose);
    CPackPageItem(CTheDocument* document, std::shared_ptr<const QueuePageRecord> record, int purpose);
    ~CPackPageItem() override;

    // The page's options text (a product's settings text; from a queue page,
    // its Specialize text), which the embedded group pages take, so that its
    // "resize" element resizes them as it would each printed on its own.
    void SetOptions(const QString& options);
    const QString& Options() const { return m_options; }

    QByteArray GetHash() override;
    std::set<int> GetPageTypes() override;
    ObjectRef GetOwner() override;
    ObjectRef GetSubject() override { return {ObjectKindSubject, m_subject}; }
    QString GetCaption() override;
    std::vector<PagePtr> GetSubPages() override;
    CCutMarks GetHolderCutMarks() override;
    CHolderPage* QueryHolder(int holderKind, const QString& name, const HolderProperties& properties) override;

protected:
    int PoseObjectKind(int fill) const override;
    std::map<int, PoseSet> FindPoses() override;
    QString ResolvePose(int objectKind, const QString& pose) override;
    bool ObjectFillImage(int fill, const QString& holderPose, bool hasPoses, QString& imageKey) override;
    bool NamedHolderImage(const QString& field, QString& imageKey) override;
    std::optional<bool> AskObjectSources(const QString* object, const QString& field, int flags, VARIANT& result,
                                         int kind) override;
    bool PlateFramesSteeredHolders() const override { return false; }
    QString NamedHolderBackground() const override { return m_backgroundKey; }
    void LoadDetails() override;

private:
    // A page holder as QueryHolder is asked: kind, name, properties as text.
    using HolderDescription = std::tuple<int, QString, QString>;
    struct EmbeddedHolder {
        CPage* page = nullptr;
        pmvImage::TPmvFrame frame;
        int placement = 0;
        bool ignoreCutMarks = false;
    };

    void FindKeys() override;
    void CollectHolders();
    // The orientation of the layout whose page holders are collected: the
    // plate's when there is a plate, else the picture's.
    bool HoldersLayoutHorizontal();
    PagePtr MakeEmbeddedPage(int holderKind, const QString& name, const HolderProperties& properties);

    QString m_subject;
    QString m_options;
    std::map<QString, std::shared_ptr<CItemInfoSource>, ObjectIdCompare> m_sources;
    bool m_holdersCollected = false;
    std::map<HolderDescription, PagePtr> m_embeddedPages;
    std::vector<EmbeddedHolder> m_embeddedHolders;
    bool m_cutMarksGuard = false;
};

// The cut marks a page placed in a frame adds along the axis: its start, its
// own marks scaled to the placed extent, and its end; all hard.
void AddPlacedPageMarks(CCutMarks& marks, const pmvImage::TPmvFrame& placed, const pmvImage::MeasuredSize& pageSize,
                        const CCutMarks& pageMarks);
