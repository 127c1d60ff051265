#pragma once
// CDefinitionPage: the base of the pages printed from a stored page
// definition (composite and group pages). Such a page is made for an owner
// or for none, from the product's settings text, whose "resize" element
// scales the design onto another page size; a print run may name another
// owner for a while, whose text then heads the caption.
#include "pages/Page.h"

class CDefinitionPage : public CPage {
public:
    void ClearOwner() override { m_ownerOverride.key.clear(); }
    void SetOwner(const ObjectRef& owner) override { m_ownerOverride = owner; }

protected:
    CDefinitionPage(CTheDocument* document, const ObjectRef& owner, const QString& settings);

    // Whether a print run named an owner.
    bool IsOwnerNamed() const { return m_ownerOverride.kind != ObjectKindNone && !m_ownerOverride.key.isEmpty(); }
    // The caption, headed by the named owner's text when there is one.
    QString HeadedByOwner(const QString& caption);

    const ObjectRef m_owner;
    ObjectRef m_ownerOverride;
    // The settings text's "resize" element ("w:h:mode"); empty for none.
    QString m_resize;
};
