#include "orders/engine/ComponentPage.h"

#include "document/TheDocument.h"
#include "document/fields/FieldAnswers.h"

ComponentPage::ComponentPage(std::shared_ptr<CTheDocumentImpl> job, std::shared_ptr<CTheDocument> document,
                             std::shared_ptr<CPage> page, int index)
    : CForwardingPage(document.get(), std::move(page), "ComponentPage: no page to wrap"), m_job(std::move(job)),
      m_document(std::move(document)), m_prefix(QStringLiteral("%1 - ").arg(index + 1)) {}

ComponentPage::~ComponentPage() {
    m_prefix.clear();
    // The base class is destroyed after the members, so without this call the page would outlive
    // the document it was built on.
    ReleaseWrapped();
    m_document.reset();
    m_job.reset();
}

pmvImage::MeasuredSize ComponentErrorPage::GetPageSize() {
    pmvImage::MeasuredSize size;
    size.units = pmvImage::UnitsInch;
    size.width = 1.0;
    size.height = 1.0;
    return size;
}

bool ComponentInfoSource::GetValue(const QString* object, const QString& field, int, VARIANT& result, int kind) {
    // A null object means that the field was asked for without naming one, and is accepted.
    // Refusals leave the result untouched.
    if (kind == FieldKindHolder || (object && !IsObjectName(object, "product")))
        return false;
    if (IsFieldName(field, "productkey"))
        return AnswerText(result, m_component.ProductKey);
    if (IsFieldName(field, "productcode"))
        return AnswerText(result, m_component.ProductCode);
    if (IsFieldName(field, "productdescription"))
        return AnswerText(result, m_component.ProductDescription);
    return false;
}
