/*
 * Guards access to the wrapped page and hands image storage and folder to both the wrapper and
 * that page.
 */
#include "pages/ForwardingPage.h"

#include <stdexcept>

CForwardingPage::CForwardingPage(CTheDocument* document, PagePtr wrapped, const char* missingText)
    : CPage(document), m_wrapped(std::move(wrapped)), m_missingText(missingText) {}

CForwardingPage::~CForwardingPage() = default;

CPage& CForwardingPage::Wrapped() const {
    if (!m_wrapped)
        throw std::runtime_error(m_missingText);
    return *m_wrapped;
}

void CForwardingPage::SetImageStorage(std::shared_ptr<pmvImage::Storage> storage) {
    // The base gets a copy, since the move below empties the parameter. Without a wrapped page
    // only the base is set.
    CPage::SetImageStorage(storage);
    if (m_wrapped)
        m_wrapped->SetImageStorage(std::move(storage));
}

void CForwardingPage::SetImageFileFolder(std::shared_ptr<const QTemporaryDir> folder) {
    CPage::SetImageFileFolder(folder);
    if (m_wrapped)
        m_wrapped->SetImageFileFolder(std::move(folder));
}
