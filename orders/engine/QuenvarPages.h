#pragma once
// The component pages of the engine: the wrapper that numbers a built page's
// captions within its order and keeps its job open, the one-inch page that
// stands for a component that could not be built, and the field sources of
// a component's product and of an order's header.
#include "orders/engine/Quenvar.h"
#include "pages/Page.h"

#include <memory>

class CTheDocumentSQL;

// The page of an order component: most operations go to the page it wraps;
// captions, names and titles start with "N - ", N the component's place in
// its order from 1. Holds the job's back-end and the page's document for as
// long as it lives; the wrapped page goes first.
class CQuenvar::CMyPage : public CPage {
public:
    CMyPage(std::shared_ptr<CTheDocumentSQL> job, std::shared_ptr<CTheDocument> document, std::shared_ptr<CPage> page,
            int index);
    ~CMyPage() override;

    CPage& Wrapped() { return *m_page; }

    QString GetCaption() override { return m_prefix + m_page->GetCaption(); }
    QString GetName() override { return m_prefix + m_page->GetName(); }
    QString GetTitle() override { return m_prefix + m_page->GetTitle(); }
    QString GetImageNumber() override { return m_page->GetImageNumber(); }
    QString GetImageTag() override { return m_page->GetImageTag(); }
    QString GetCorrections() override { return m_page->GetCorrections(); }
    QString GetTypeText() override { return m_page->GetTypeText(); }
    QString GetTypeDescription() override { return m_page->GetTypeDescription(); }
    bool IsVersionUnselected() override { return m_page->IsVersionUnselected(); }
    int GetVersionCount() override { return m_page->GetVersionCount(); }
    int GetSelectedVersion() override { return m_page->GetSelectedVersion(); }
    void SelectVersion(int index) override { m_page->SelectVersion(index); }
    void SetOwner(const ObjectRef& owner) override { m_page->SetOwner(owner); }
    bool IsValid() override { return m_page->IsValid(); }
    pmvImage::MeasuredSize GetPageSize() override { return m_page->GetPageSize(); }
    std::shared_ptr<pmvImage::IImage> GetImage(int kind) override { return m_page->GetImage(kind); }
    bool NeedsPreparation() override { return m_page->NeedsPreparation(); }
    void StartPreparation() override { m_page->StartPreparation(); }
    bool IsPreparationPending() override { return m_page->IsPreparationPending(); }
    bool IsPrepared() override { return m_page->IsPrepared(); }
    bool PrepareStep(int& step) override { return m_page->PrepareStep(step); }
    void PrepareAll() override { m_page->PrepareAll(); }
    CCutMarks GetCutMarks() override { return m_page->GetCutMarks(); }
    bool IsMultiVersion() override { return m_page->IsMultiVersion(); }
    bool IsShareable() override { return m_page->IsShareable(); }
    void Render(RenderDevice& device, int kind, const pmvImage::FrameMapping& mapping, const pmvImage::TPmvFrame& frame,
                const pmvImage::ClipRecord& clip, int flags, int element) override {
        m_page->Render(device, kind, mapping, frame, clip, flags, element);
    }
    ImageKeySet GetObjects() override { return m_page->GetObjects(); }

    // The wrapped page answers, with its own sources; sources added to the
    // wrapper are seen only by QueryHolder.
    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override {
        return m_page->GetValue(object, field, flags, result, kind);
    }
    bool GetHolderValue(const HolderProperties& properties, const QString* object, const QString& field, int flags,
                        VARIANT& result, int kind) override {
        return m_page->GetHolderValue(properties, object, field, flags, result, kind);
    }

private:
    // Released in reverse: the prefix, the page, the document, the job.
    std::shared_ptr<CTheDocumentSQL> m_job;
    std::shared_ptr<CTheDocument> m_document;
    std::shared_ptr<CPage> m_page;
    QString m_prefix;
};

// Stands for a component whose page could not be built: valid, one inch
// square, without image or text. The reason goes to whoever asked for it.
class CQuenvar::CErrorPage : public CPage {
public:
    CErrorPage() : CPage(nullptr) {}
    pmvImage::MeasuredSize GetPageSize() override;
    std::shared_ptr<pmvImage::IImage> GetImage(int) override { return nullptr; }
};

// The fields "productkey", "productcode" and "productdescription" of the
// object "product" (or none), as texts.
class CQuenvar::CComponentInfoSource : public CInfoSource {
public:
    explicit CComponentInfoSource(const QuenvarComponent& component) : m_component(component) {}
    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;

private:
    QuenvarComponent m_component;
};

// The header fields of an order for the object "order" (or none): the
// order's own recipient, address, codes and job.
class CQuenvar::COrderDetailsInfoSource : public CInfoSource {
public:
    explicit COrderDetailsInfoSource(const QuenvarOrder& order) : m_order(order) {}
    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;

private:
    QuenvarOrder m_order;
};
