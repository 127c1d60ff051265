#pragma once
// Pages that show another page with a small picture in the bottom-right
// corner: CDownloadPage marks a product delivered as a download (a globe
// over a downward arrow), CRetouchingPage an image ordered for retouching
// (a paint brush; opaque once the image has been retouched). Everything but
// the image (hash, captions, size, versions, copies, contents, attached
// sources) is the wrapped page's. Customer versions are shown unmarked.
//
// The pictures are the resources ":/pages/Download.png" and
// ":/pages/Retouch.png" of this library.
#include "pages/Page.h"

#include <array>
#include <memory>

namespace pmvImage {
class BitmapGraphic;
}

class CMarkerPage : public CPage {
public:
    enum class Marker { Download, Retouch };

    CMarkerPage(CTheDocument* document, PagePtr wrapped, Marker marker, bool opaque);
    ~CMarkerPage() override;

    QByteArray GetHash() override { return m_page->GetHash(); }
    std::set<int> GetPageTypes() override { return m_page->GetPageTypes(); }
    ObjectRef GetOwner() override { return m_page->GetOwner(); }
    ObjectRef GetSubject() override { return m_page->GetSubject(); }
    QString GetCaption() override { return m_page->GetCaption(); }
    QString GetName() override { return m_page->GetName(); }
    QString GetImageNumber() override { return m_page->GetImageNumber(); }
    QString GetImageTag() override { return m_page->GetImageTag(); }
    QString GetTitle() override { return m_page->GetTitle(); }
    QString GetCorrections() override { return m_page->GetCorrections(); }
    QString GetDesignName() override { return m_page->GetDesignName(); }
    QString GetDesignDescription() override { return m_page->GetDesignDescription(); }
    QString GetSizeCode() override { return m_page->GetSizeCode(); }
    QString GetPriceCode() override { return m_page->GetPriceCode(); }
    QString GetTypeText() override { return m_page->GetTypeText(); }
    QString GetTypeDescription() override { return m_page->GetTypeDescription(); }
    bool HasVersions() override { return m_page->HasVersions(); }
    bool IsVersionSelected() override { return m_page->IsVersionSelected(); }
    bool IsVersionUnselected() override { return m_page->IsVersionUnselected(); }
    int GetVersionCount() override { return m_page->GetVersionCount(); }
    int GetSelectedVersion() override { return m_page->GetSelectedVersion(); }
    void SelectVersion(int index) override { m_page->SelectVersion(index); }
    void SelectVersionFor(const ObjectRef& object) override { m_page->SelectVersionFor(object); }
    void ClearOwner() override { m_page->ClearOwner(); }
    void SetOwner(const ObjectRef& owner) override { m_page->SetOwner(owner); }
    int GetCopies() override { return m_page->GetCopies(); }
    bool IsValid() override { return m_page->IsValid(); }
    pmvImage::MeasuredSize GetPageSize() override { return m_page->GetPageSize(); }
    std::shared_ptr<pmvImage::IImage> GetImage(int kind) override;
    bool NeedsPreparation() override { return m_page->NeedsPreparation(); }
    void StartPreparation() override { m_page->StartPreparation(); }
    bool IsPreparationPending() override { return m_page->IsPreparationPending(); }
    bool IsPrepared() override { return m_page->IsPrepared(); }
    bool PrepareStep(int& step) override { return m_page->PrepareStep(step); }
    void PrepareAll() override { m_page->PrepareAll(); }
    bool IsMultiVersion() override { return m_page->IsMultiVersion(); }
    int GetVersionPurpose() override { return m_page->GetVersionPurpose(); }
    bool IsShareable() override { return m_page->IsShareable(); }
    ImageKeySet GetObjects() override { return m_page->GetObjects(); }
    using CPage::GetContents;
    ImageKeySet GetContents(PageContentsContext& context) override { return m_page->GetContents(context); }
    void AddInfoSource(std::shared_ptr<CInfoSource> source) override { m_page->AddInfoSource(std::move(source)); }

    const PagePtr& WrappedPage() const { return m_page; }

private:
    std::shared_ptr<pmvImage::IImage> Picture();

    PagePtr m_page;
    Marker m_marker;
    bool m_opaque;
    bool m_pictureMade = false;
    std::shared_ptr<pmvImage::BitmapGraphic> m_picture;
    std::array<std::shared_ptr<pmvImage::IImage>, 3> m_images;
};

class CDownloadPage : public CMarkerPage {
public:
    CDownloadPage(CTheDocument* document, PagePtr wrapped)
        : CMarkerPage(document, std::move(wrapped), Marker::Download, false) {}
};

class CRetouchingPage : public CMarkerPage {
public:
    // retouched: the image has retouch records already; the picture loses
    // its transparency.
    CRetouchingPage(CTheDocument* document, PagePtr wrapped, bool retouched)
        : CMarkerPage(document, std::move(wrapped), Marker::Retouch, retouched) {}
};

// The picture's square relative to the page: side 0.3 of the shorter side,
// its right edge 0.1 side inside the page's, its bottom 0.2 side above it.
pmvImage::TPmvFrame MarkerFrame(const pmvImage::MeasuredSize& page);
