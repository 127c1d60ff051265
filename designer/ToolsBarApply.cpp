/*
 * Writes the tools bar's values into the design. An object's frame goes to its parent composite
 * inside an event pair, while a page size goes to the page and, where both orientations share it,
 * to their images first.
 */
#include "designer/ToolsBarApply.h"

#include "designer/Clipboard.h"
#include "templates/layouts/NewTemplateSizes.h"

namespace {

// Fires DesignMultipleEnd however the batch is left.
class MultipleChange {
public:
    explicit MultipleChange(CDesignInstance* design) : m_design(design) {
        if (m_design) {
            DesignMultipleBegin begin;
            m_design->FireEvent(begin);
        }
    }
    ~MultipleChange() {
        if (m_design) {
            DesignMultipleEnd end;
            m_design->FireEvent(end); // the event bus swallows handler failures
        }
    }
    MultipleChange(const MultipleChange&) = delete;
    MultipleChange& operator=(const MultipleChange&) = delete;

private:
    CDesignInstance* m_design;
};

} // namespace

void ApplyObjectFrame(CDesignInstance* design, pmvImage::Composite& parent,
                      const std::shared_ptr<pmvImage::IImage>& child, const pmvImage::TPmvFrame& frame) {
    // Must stay ahead of both setters: its destructor fires the end event after them, or during
    // unwinding when one throws.
    MultipleChange batch(design);
    const pmvImage::ChildRef ref(child);
    parent.setChildFrame(ref, frame);
    parent.setChildPlacement(ref, FramePlacement(frame));
}

bool ApplyPageSize(CDesignInstance& design, int purpose, pmvImage::IImage& page, const pmvImage::MeasuredSize& size) {
    if (!design.CanResizePage())
        return false;
    if (purpose == VersionDefault && design.IsVersionOriented(VersionDefault) && design.ResizesBothOrientations()) {
        if (auto horizontal = design.GetHorizontalVersionImage(VersionDefault, true))
            horizontal->setSize(size);
        // Either orientation may be absent and is then skipped.
        if (auto vertical = design.GetVerticalVersionImage(VersionDefault, true))
            vertical->setSize(size);
    }
    // Sets the edited page itself in every allowed case, whatever its purpose.
    page.setSize(size);
    // Reached only once the sizes are set, so a throwing setSize leaves the remembered size alone.
    if (purpose == VersionDefault && design.IsNewFile())
        SetNewTemplateSize(design.GetKind(), size);
    return true;
}
