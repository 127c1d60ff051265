/*
 * Reads the resize setting once, at construction, and puts a named owner's text before a caption.
 */
#include "pages/DefinitionPage.h"

#include "base/TextUtils.h"
#include "document/TheDocument.h"

CDefinitionPage::CDefinitionPage(CTheDocument* document, const ObjectRef& owner, const QString& settings)
    : CPage(document), m_owner(owner), m_resize(GetXmlElementText(settings, QStringLiteral("resize"))) {}

QString CDefinitionPage::HeadedByOwner(const QString& caption) {
    CTheDocument* document = GetDocument();
    // Without a document or a named owner the caption stays as it is; otherwise "Cover" becomes
    // "Class 2: Cover" for an owner whose text is "Class 2".
    if (!document || !IsOwnerNamed())
        return caption;
    return document->GetObjectText(m_ownerOverride) + QStringLiteral(": ") + caption;
}
