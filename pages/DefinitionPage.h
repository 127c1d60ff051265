#pragma once
// CDefinitionPage: the base of the pages printed from a stored page
// definition (composite and group pages). Such a page is made for an owner
// or for none, from the product's settings text, whose "resize" element
// scales the design onto another page size (ResizeTransform maps the
// design's frames); a print run may name another owner for a while, whose
// text then heads the caption.
#include "imaging/Geometry.h"
#include "pages/Page.h"

// Maps a frame of the unresized design onto the resized page.
struct ResizeTransform {
    double scaleX = 1;
    double scaleY = 1;
    double offsetX = 0;
    double offsetY = 0;
    bool IsIdentity() const { return scaleX == 1 && scaleY == 1 && offsetX == 0 && offsetY == 0; }
    pmvImage::TPmvFrame Map(const pmvImage::TPmvFrame& frame) const {
        return pmvImage::TPmvFrame::Make(frame.units, scaleX * frame.cx + offsetX, scaleY * frame.cy + offsetY,
                                         scaleX * frame.width, scaleY * frame.height, frame.rotation);
    }
};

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
