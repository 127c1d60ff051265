#pragma once
// CForwardingPage: the base of the pages that stand for another page (the
// package page facade, the download and retouching pages, the production
// engine's component page). Every operation of the page base, of its
// field-source side and of the holder interface goes to the wrapped page
// here, once, with the same arguments and result; a wrapper overrides only
// what it changes. So a wrapper answers what print output and previews ask
// (owner, hash, copies, codes, versions, fields) as the page it shows does,
// and a new page operation reaches every wrapper by being added here.
//
// The non-virtual parts of the page base stay the wrapper's own, except the
// image storage and image file folder a back-end sets, which reach the
// wrapped page, since it loads the images.
#include "pages/Page.h"

#include <memory>

class CForwardingPage : public CPage {
public:
    ~CForwardingPage() override;

    // The page that answers; std::runtime_error with the wrapper's text when
    // it holds none.
    CPage& Wrapped() const;
    // Null only while a wrapper holds no page.
    const PagePtr& WrappedPage() const { return m_wrapped; }

    QByteArray GetHash() override { return Wrapped().GetHash(); }
    std::set<int> GetPageTypes() override { return Wrapped().GetPageTypes(); }
    ObjectRef GetOwner() override { return Wrapped().GetOwner(); }
    ObjectRef GetSubject() override { return Wrapped().GetSubject(); }
    QString GetCaption() override { return Wrapped().GetCaption(); }
    QString GetName() override { return Wrapped().GetName(); }
    QString GetImageNumber() override { return Wrapped().GetImageNumber(); }
    QString GetImageTag() override { return Wrapped().GetImageTag(); }
    QString GetTitle() override { return Wrapped().GetTitle(); }
    QString GetCorrections() override { return Wrapped().GetCorrections(); }
    QString GetDesignName() override { return Wrapped().GetDesignName(); }
    QString GetDesignDescription() override { return Wrapped().GetDesignDescription(); }
    QString GetSizeCode() override { return Wrapped().GetSizeCode(); }
    QString GetPriceCode() override { return Wrapped().GetPriceCode(); }
    QString GetTypeText() override { return Wrapped().GetTypeText(); }
    QString GetTypeDescription() override { return Wrapped().GetTypeDescription(); }
    bool HasVersions() override { return Wrapped().HasVersions(); }
    bool IsVersionSelected() override { return Wrapped().IsVersionSelected(); }
    bool IsVersionUnselected() override { return Wrapped().IsVersionUnselected(); }
    int GetVersionCount() override { return Wrapped().GetVersionCount(); }
    int GetSelectedVersion() override { return Wrapped().GetSelectedVersion(); }
    void SelectVersion(int index) override { Wrapped().SelectVersion(index); }
    void SelectVersionFor(const ObjectRef& object) override { Wrapped().SelectVersionFor(object); }
    void ClearOwner() override { Wrapped().ClearOwner(); }
    void SetOwner(const ObjectRef& owner) override { Wrapped().SetOwner(owner); }
    int GetCopies() override { return Wrapped().GetCopies(); }
    bool IsValid() override { return Wrapped().IsValid(); }
    pmvImage::MeasuredSize GetPageSize() override { return Wrapped().GetPageSize(); }
    std::shared_ptr<pmvImage::IImage> GetImage(int kind) override { return Wrapped().GetImage(kind); }
    bool NeedsPreparation() override { return Wrapped().NeedsPreparation(); }
    void StartPreparation() override { Wrapped().StartPreparation(); }
    bool IsPreparationPending() override { return Wrapped().IsPreparationPending(); }
    bool IsPrepared() override { return Wrapped().IsPrepared(); }
    bool PrepareStep(int& step) override { return Wrapped().PrepareStep(step); }
    void PrepareAll() override { Wrapped().PrepareAll(); }
    CCutMarks GetCutMarks() override { return Wrapped().GetCutMarks(); }
    bool IsMultiVersion() override { return Wrapped().IsMultiVersion(); }
    int GetVersionPurpose() override { return Wrapped().GetVersionPurpose(); }
    bool IsShareable() override { return Wrapped().IsShareable(); }
    void Render(RenderDevice& device, int kind, const pmvImage::FrameMapping& mapping, const pmvImage::TPmvFrame& frame,
                const pmvImage::ClipRecord& clip, int flags, int element) override {
        Wrapped().Render(device, kind, mapping, frame, clip, flags, element);
    }
    ImageKeySet GetObjects() override { return Wrapped().GetObjects(); }
    using CPage::GetContents;
    ImageKeySet GetContents(PageContentsContext& context) override { return Wrapped().GetContents(context); }
    void AddInfoSource(std::shared_ptr<CInfoSource> source) override { Wrapped().AddInfoSource(std::move(source)); }
    CDesigns* GetDesigns() override { return Wrapped().GetDesigns(); }
    void SetImageStorage(std::shared_ptr<pmvImage::Storage> storage) override;
    void SetImageFileFolder(std::shared_ptr<const QTemporaryDir> folder) override;

    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override {
        return Wrapped().GetValue(object, field, flags, result, kind);
    }
    bool GetHolderValue(const HolderProperties& properties, const QString* object, const QString& field, int flags,
                        VARIANT& result, int kind) override {
        return Wrapped().GetHolderValue(properties, object, field, flags, result, kind);
    }
    CHolderPage* QueryHolder(int holderKind, const QString& name, const HolderProperties& properties) override {
        return Wrapped().QueryHolder(holderKind, name, properties);
    }
    bool IsMultiple() override { return Wrapped().IsMultiple(); }
    void ResetIteration() override { Wrapped().ResetIteration(); }
    bool NextItem() override { return Wrapped().NextItem(); }
    bool IsCurrentEmpty() override { return Wrapped().IsCurrentEmpty(); }
    QString GetCurrentRowName() override { return Wrapped().GetCurrentRowName(); }
    QString GetCurrentRowSuffix() override { return Wrapped().GetCurrentRowSuffix(); }
    void EndIteration() override { Wrapped().EndIteration(); }

protected:
    // missingText: the error of every operation while no page is held.
    CForwardingPage(CTheDocument* document, PagePtr wrapped, const char* missingText);

    // For a wrapper that decides its page while it is built.
    void SetWrapped(PagePtr page) { m_wrapped = std::move(page); }
    // For a wrapper whose own members the wrapped page uses: lets it go
    // before them.
    void ReleaseWrapped() { m_wrapped.reset(); }

private:
    PagePtr m_wrapped;
    const char* m_missingText;
};
