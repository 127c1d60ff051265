#pragma once
// The design being edited and the version of it being edited, shared by
// every designer window that works on it (frame, tools bar, view), and the
// base those windows derive from. A version operation changes the design
// and the proxy, then fires DesignEditVersionChanged on the design so that
// every window follows. Main thread only.
#include "base/Event.h"
#include "templates/DesignInstance.h"

#include <memory>

// Which image of the edited version is edited.
enum DesignOrientation : int {
    OrientationSingle = 0, // the one image used for every source orientation
    OrientationHorizontal = 1,
    OrientationVertical = 2,
};

class CDesignProxy {
public:
    // Purpose 0; the horizontal image when the printable version is
    // orientation-dependent. Owns the design (null: none).
    explicit CDesignProxy(std::unique_ptr<CDesignInstance> design);
    CDesignProxy(const CDesignProxy&) = delete;
    CDesignProxy& operator=(const CDesignProxy&) = delete;

    CDesignInstance* Design() const { return m_design.get(); }
    int Purpose() const { return m_purpose; }
    int Orientation() const { return m_orientation; }

    // A purpose of 1 to 3 whose version the design lacks becomes 0; the
    // orientation follows the new version.
    void SetPurpose(int purpose);
    void SetOrientation(int orientation) { m_orientation = orientation; }

private:
    std::unique_ptr<CDesignInstance> m_design;
    int m_purpose = VersionDefault;
    int m_orientation = OrientationSingle;
};

using DesignProxyPtr = std::shared_ptr<CDesignProxy>;

// An event sink bound to the shared proxy: advised to the source of the
// proxy's design, at most one at a time.
class CDesignUser : public EventSink {
public:
    explicit CDesignUser(DesignProxyPtr proxy = nullptr);
    ~CDesignUser() override;

    // Unadvises from the current design (OnUnadvise runs), takes the new
    // pointer, advises to its design (OnAdvise runs).
    void SetProxy(DesignProxyPtr proxy);
    const DesignProxyPtr& Proxy() const { return m_proxy; }

    CDesignInstance* GetDesign() const { return m_proxy ? m_proxy->Design() : nullptr; }
    // The proxy must exist.
    int GetPurpose() const { return m_proxy->Purpose(); }
    int GetOrientation() const { return m_proxy->Orientation(); }

    // The image of the edited version and orientation; null without a
    // design or for an unknown orientation.
    DesignImage GetEditedImage(bool editable) const;
    bool IsOrientationDependent() const;
    bool CanSplitOrientations() const;

    // The version operations; each needs a design and fires
    // DesignEditVersionChanged at the end.
    void MakeVersion(int purpose);
    void DiscardVersion(int purpose);
    void SelectPurpose(int purpose);
    void SelectOrientation(int orientation);
    void SplitOrientations();
    void MergeOrientations();

private:
    CDesignInstance& requireDesign() const;
    void versionChanged();

    DesignProxyPtr m_proxy;
};
