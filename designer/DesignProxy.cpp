/*
 * Holds which version and orientation of a design is being edited, in a proxy that several event
 * sinks share, and carries out the version operations on that design. An operation first insists
 * on a design, then changes the design or the proxy, and fires its event last, so a listener that
 * reads the proxy sees the new state. A sink stays advised to the design of the proxy it holds and
 * moves over when that proxy is swapped.
 */
#include "designer/DesignProxy.h"

#include "base/errors/Exception.h"

namespace {

// The orientation to edit after the edited purpose changed: a dependent
// version is edited horizontally unless an orientation was already chosen.
int OrientationAfterPurposeChange(int oldOrientation, bool dependent) {
    // Vertical stays Vertical between two dependent versions. Passing through one that is not
    // dependent gives Single, and the next dependent version then starts at Horizontal, so the
    // earlier choice is lost.
    if (oldOrientation != OrientationSingle && !dependent)
        return OrientationSingle;
    if (oldOrientation == OrientationSingle && dependent)
        return OrientationHorizontal;
    return oldOrientation;
}

} // namespace

CDesignProxy::CDesignProxy(std::unique_ptr<CDesignInstance> design) : m_design(std::move(design)) {
    if (m_design && m_design->IsVersionOriented(VersionDefault))
        m_orientation = OrientationHorizontal;
}

void CDesignProxy::SetPurpose(int purpose) {
    // The range is checked before HasVersion is asked, and a refused purpose falls back without an
    // error.
    if (purpose < VersionDefault || purpose >= kVersionCount || !m_design || !m_design->HasVersion(purpose))
        purpose = VersionDefault;
    m_purpose = purpose;
    // Uses the purpose left after the fallback, not the one requested.
    const bool dependent = m_design && m_design->IsVersionOriented(purpose);
    m_orientation = OrientationAfterPurposeChange(m_orientation, dependent);
}

CDesignUser::CDesignUser(DesignProxyPtr proxy) : m_proxy(std::move(proxy)) {
    if (CDesignInstance* design = GetDesign())
        design->Advise(this);
}

CDesignUser::~CDesignUser() {
    // m_proxy is released only after this body, so the design still exists here even if this is
    // its last user.
    if (CDesignInstance* design = GetDesign())
        design->Unadvise(this);
}

void CDesignUser::SetProxy(DesignProxyPtr proxy) {
    // Must come before the assignment: replacing m_proxy may destroy the old design, and
    // GetDesign() would then return the new one.
    if (CDesignInstance* design = GetDesign())
        design->Unadvise(this);
    m_proxy = std::move(proxy);
    if (CDesignInstance* design = GetDesign())
        design->Advise(this);
}

DesignImage CDesignUser::GetEditedImage(bool editable) const {
    CDesignInstance* design = GetDesign();
    if (!design)
        return nullptr;
    switch (GetOrientation()) {
    case OrientationSingle:
        return design->GetVersionImage(GetPurpose(), editable);
    case OrientationHorizontal:
        return design->GetHorizontalVersionImage(GetPurpose(), editable);
    case OrientationVertical:
        return design->GetVerticalVersionImage(GetPurpose(), editable);
    default:
        return nullptr;
    }
}

bool CDesignUser::IsOrientationDependent() const {
    return requireDesign().IsVersionOriented(GetPurpose());
}

bool CDesignUser::CanSplitOrientations() const {
    const int purpose = GetPurpose();
    // These two purposes can be split whatever the design allows, and are answered without
    // requiring one.
    if (purpose == VersionPreview || purpose == VersionCustomer)
        return true;
    return requireDesign().AllowsOrientationVersions();
}

CDesignInstance& CDesignUser::requireDesign() const {
    CDesignInstance* design = GetDesign();
    if (!design)
        throw CMyException(E_POINTER, "No design is edited");
    return *design;
}

void CDesignUser::versionChanged() {
    DesignEditVersionChanged event;
    requireDesign().FireEvent(event);
}

void CDesignUser::MakeVersion(int purpose) {
    CDesignInstance& design = requireDesign();
    switch (purpose) {
    case VersionPreview:
        design.AddPreviewVersion();
        break;
    case VersionCustomer:
        design.AddCustomerVersion();
        break;
    case VersionCustomize:
        design.AddCustomizeVersion();
        break;
    default:
        throw CMyException(E_INVALIDARG, "No such version");
    }
    // The version must exist by now, since SetPurpose turns a purpose the design lacks into
    // VersionDefault.
    m_proxy->SetPurpose(purpose);
    versionChanged();
}

void CDesignUser::DiscardVersion(int purpose) {
    CDesignInstance& design = requireDesign();
    switch (purpose) {
    case VersionPreview:
        design.RemovePreviewVersion();
        break;
    case VersionCustomer:
        design.RemoveCustomerVersion();
        break;
    case VersionCustomize:
        design.RemoveCustomizeVersion();
        break;
    default:
        throw CMyException(E_INVALIDARG, "No such version");
    }
    // Editing returns to the default version even if a different one was being edited.
    m_proxy->SetPurpose(VersionDefault);
    versionChanged();
}

void CDesignUser::SelectPurpose(int purpose) {
    requireDesign();
    m_proxy->SetPurpose(purpose);
    versionChanged();
}

void CDesignUser::SelectOrientation(int orientation) {
    requireDesign();
    // A version that is not dependent ignores the request; for a dependent one, anything but
    // Vertical, Single included, selects Horizontal.
    if (!IsOrientationDependent())
        m_proxy->SetOrientation(OrientationSingle);
    else
        m_proxy->SetOrientation(orientation == OrientationVertical ? OrientationVertical : OrientationHorizontal);
    versionChanged();
}

void CDesignUser::SplitOrientations() {
    CDesignInstance& design = requireDesign();
    design.SplitVersion(GetPurpose(), !design.ResizesBothOrientations());
    // Asks the design again, so the orientation matches what the split produced.
    m_proxy->SetOrientation(IsOrientationDependent() ? OrientationHorizontal : OrientationSingle);
    versionChanged();
}

void CDesignUser::MergeOrientations() {
    CDesignInstance& design = requireDesign();
    // The edited orientation picks the join, so it must be read before it is reset below.
    if (GetOrientation() == OrientationHorizontal)
        design.JoinVersionFromHorizontal(GetPurpose());
    else
        design.JoinVersionFromVertical(GetPurpose());
    m_proxy->SetOrientation(IsOrientationDependent() ? OrientationHorizontal : OrientationSingle);
    versionChanged();
}
