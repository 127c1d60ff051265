#pragma once
// The pages ComponentPages hands out: the wrapper of a component's built
// page, which numbers its captions within the order and keeps its job open,
// the one-inch page that stands for a component that could not be built,
// and the field source of a component's product.
#include "document/fields/InfoSource.h"
#include "orders/engine/QuenvarOrderTree.h"
#include "pages/ForwardingPage.h"

#include <memory>

class CTheDocument;
class CTheDocumentImpl;

// The page of an order component: every operation goes to the page it wraps
// (CForwardingPage), but captions, names and titles start with "N - ", N the
// component's place in its order from 1. Holds the job's back-end and the
// page's document for as long as it lives; the wrapped page goes first.
class ComponentPage : public CForwardingPage {
public:
    ComponentPage(std::shared_ptr<CTheDocumentImpl> job, std::shared_ptr<CTheDocument> document,
                  std::shared_ptr<CPage> page, int index);
    ~ComponentPage() override;

    QString GetCaption() override { return m_prefix + Wrapped().GetCaption(); }
    QString GetName() override { return m_prefix + Wrapped().GetName(); }
    QString GetTitle() override { return m_prefix + Wrapped().GetTitle(); }

private:
    // Released in reverse: the prefix, the page, the document, the job.
    std::shared_ptr<CTheDocumentImpl> m_job;
    std::shared_ptr<CTheDocument> m_document;
    QString m_prefix;
};

// Stands for a component whose page could not be built: valid, one inch
// square, without image or text. The reason goes to whoever asked for it.
class ComponentErrorPage : public CPage {
public:
    ComponentErrorPage() : CPage(nullptr) {}
    pmvImage::MeasuredSize GetPageSize() override;
    std::shared_ptr<pmvImage::IImage> GetImage(int) override { return nullptr; }
};

// The fields "productkey", "productcode" and "productdescription" of the
// object "product" (or none), as texts.
class ComponentInfoSource : public CInfoSource {
public:
    explicit ComponentInfoSource(const QuenvarComponent& component) : m_component(component) {}
    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;

private:
    QuenvarComponent m_component;
};
