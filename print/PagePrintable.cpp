/*
 * Presents a page to print output by handing each question on to it. The constructor refuses a
 * null page, so the other methods use m_page without a check. MakePrintablePage tests for null
 * beforehand and answers null instead of letting the constructor throw.
 */
#include "print/PagePrintable.h"

#include <stdexcept>

CPagePrintable::CPagePrintable(PagePtr page) : m_page(std::move(page)) {
    // Tests the member, since the parameter has been moved from by now.
    if (!m_page)
        throw std::invalid_argument("CPagePrintable: no page");
}

CTheDocument* CPagePrintable::GetDocument() {
    return m_page->GetDocument();
}
QString CPagePrintable::GetCaption() {
    return m_page->GetCaption();
}
ObjectRef CPagePrintable::GetOwner() {
    return m_page->GetOwner();
}
bool CPagePrintable::HasVersions() {
    return m_page->HasVersions();
}
bool CPagePrintable::IsVersionSelected() {
    return m_page->IsVersionSelected();
}
QString CPagePrintable::GetImageNumber() {
    return m_page->GetImageNumber();
}
QString CPagePrintable::GetImageTag() {
    return m_page->GetImageTag();
}
QString CPagePrintable::GetTitle() {
    return m_page->GetTitle();
}
QString CPagePrintable::GetCorrections() {
    return m_page->GetCorrections();
}
QString CPagePrintable::GetTypeText() {
    return m_page->GetTypeText();
}
QString CPagePrintable::GetTypeDescription() {
    return m_page->GetTypeDescription();
}
void CPagePrintable::PrepareAll() {
    m_page->PrepareAll();
}
// The handle goes to the caller and no copy is kept here, so how long it lives is up to the
// caller.
std::shared_ptr<void> CPagePrintable::MakeFinalImageModeScope(int mode) {
    return CPage::MakeFinalImageModeScope(m_page->GetDocument(), mode);
}

// The page fills `result` directly, and its answer is returned unchanged.
bool CPagePrintable::GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) {
    return m_page->GetValue(object, field, flags, result, kind);
}
bool CPagePrintable::GetHolderValue(const HolderProperties& properties, const QString* object, const QString& field,
                                    int flags, VARIANT& result, int kind) {
    return m_page->GetHolderValue(properties, object, field, flags, result, kind);
}

PrintablePagePtr MakePrintablePage(PagePtr page) {
    if (!page)
        return nullptr;
    return std::make_shared<CPagePrintable>(std::move(page));
}
