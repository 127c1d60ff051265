#pragma once
// CPackPage: the page of any package, for callers that do not know which
// page kind it needs. Built from a production-queue page (a pack page chosen
// by the object it shows, a collage, a group, a composite or an image page,
// wrapped with the download marker for digital products) or from a target
// object with its pack in hand, it keeps that page and forwards every page
// and field-source operation to it. It keeps no cache of pages: each facade
// builds its own.
//
//     CPackPage page(&document, queuePageId, PurposeDefault);
//     if (page.IsValid()) sizes << page.GetSizeCode();
#include "pages/pack/PackPage.h"

class CPackPage : public CPage {
public:
    // From a production-queue page; the purpose goes to the package pages.
    CPackPage(CTheDocument* document, const QString& queuePageId, int purpose);
    // From a target object (a folder, subject, family or image) with its pack
    // and plate layout; never wrapped.
    CPackPage(CTheDocument* document, const ObjectRef& target, const ObjectRef& owner, const PackPose& pose,
              const QString& backgroundKey, const CPacks::PackRecord& pack, const CPacks::PlateLayoutRecord& plate,
              int purpose);
    ~CPackPage() override;

    // The page the facade holds; null when none could be built.
    const PagePtr& HeldPage() const { return m_page; }

    QByteArray GetHash() override { return Held().GetHash(); }
    std::set<int> GetPageTypes() override { return Held().GetPageTypes(); }
    ObjectRef GetOwner() override { return Held().GetOwner(); }
    ObjectRef GetSubject() override { return Held().GetSubject(); }
    QString GetCaption() override { return Held().GetCaption(); }
    QString GetName() override { return Held().GetName(); }
    QString GetImageNumber() override { return Held().GetImageNumber(); }
    QString GetImageTag() override { return Held().GetImageTag(); }
    QString GetTitle() override { return Held().GetTitle(); }
    QString GetCorrections() override { return Held().GetCorrections(); }
    QString GetDesignName() override { return Held().GetDesignName(); }
    QString GetDesignDescription() override { return Held().GetDesignDescription(); }
    QString GetSizeCode() override { return Held().GetSizeCode(); }
    QString GetPriceCode() override { return Held().GetPriceCode(); }
    QString GetTypeText() override { return Held().GetTypeText(); }
    QString GetTypeDescription() override { return Held().GetTypeDescription(); }
    bool HasVersions() override { return Held().HasVersions(); }
    bool IsVersionSelected() override { return Held().IsVersionSelected(); }
    int GetVersionCount() override { return Held().GetVersionCount(); }
    int GetSelectedVersion() override { return Held().GetSelectedVersion(); }
    void SelectVersion(int index) override { Held().SelectVersion(index); }
    void SelectVersionFor(const ObjectRef& object) override { Held().SelectVersionFor(object); }
    void ClearOwner() override { Held().ClearOwner(); }
    int GetCopies() override { return Held().GetCopies(); }
    bool IsValid() override { return Held().IsValid(); }
    pmvImage::MeasuredSize GetPageSize() override { return Held().GetPageSize(); }
    std::shared_ptr<pmvImage::IImage> GetImage(int kind) override { return Held().GetImage(kind); }
    bool NeedsPreparation() override { return Held().NeedsPreparation(); }
    void StartPreparation() override { Held().StartPreparation(); }
    bool IsPreparationPending() override { return Held().IsPreparationPending(); }
    bool IsPrepared() override { return Held().IsPrepared(); }
    bool PrepareStep(int& step) override { return Held().PrepareStep(step); }
    void PrepareAll() override { Held().PrepareAll(); }
    CCutMarks GetCutMarks() override { return Held().GetCutMarks(); }
    bool IsMultiVersion() override { return Held().IsMultiVersion(); }
    int GetVersionPurpose() override { return Held().GetVersionPurpose(); }
    bool IsShareable() override { return Held().IsShareable(); }
    void Render(RenderDevice& device, int kind, const pmvImage::FrameMapping& mapping, const pmvImage::TPmvFrame& frame,
                const pmvImage::ClipRecord& clip, int flags, int element) override {
        Held().Render(device, kind, mapping, frame, clip, flags, element);
    }
    ImageKeySet GetObjects() override { return Held().GetObjects(); }
    using CPage::GetContents;
    ImageKeySet GetContents(PageContentsContext& context) override { return Held().GetContents(context); }
    void AddInfoSource(std::shared_ptr<CInfoSource> source) override { Held().AddInfoSource(std::move(source)); }

    bool GetHolderValue(const HolderProperties& properties, const QString* object, const QString& field, int flags,
                        VARIANT& result, int kind) override {
        return Held().GetHolderValue(properties, object, field, flags, result, kind);
    }
    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override {
        return Held().GetValue(object, field, flags, result, kind);
    }
    bool IsMultiple() override { return Held().IsMultiple(); }
    void ResetIteration() override { Held().ResetIteration(); }
    bool NextItem() override { return Held().NextItem(); }
    void EndIteration() override { Held().EndIteration(); }

protected:
    // A facade that holds no page: every forwarded operation raises
    // "CPackPage is invalid".
    explicit CPackPage(CTheDocument* document) : CPage(document) {}
    // The page of a queue page's record, before any download wrapping.
    static PagePtr MakeQueuePage(CTheDocument* document, QueuePageRecord record, int purpose);
    // The same with the record shared with the queue's page cache (no copy).
    static PagePtr MakeQueuePage(CTheDocument* document, std::shared_ptr<const QueuePageRecord> record, int purpose);

private:
    // The held page; std::runtime_error "CPackPage is invalid" without one.
    CPage& Held();

    PagePtr m_page;
};

// Whether a queue page's output is a digital download: by resolution, by
// the image's own size (-1 x -1) or by a size.
bool IsDigitalDownload(const DigitalOutput& digital);
// "Image", or "Image w:h" for a page of a given size.
QString ImagePageCaption(const DigitalOutput& digital);
