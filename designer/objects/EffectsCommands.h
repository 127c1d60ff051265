#pragma once
// The effects commands over the edited page, without widgets:
//   - the effects clipboard: two sets, one for objects in relative units
//     (frame units 1), one for every other unit; copy fills the one that fits
//     the object, paste writes the one that fits each target;
//   - paste: every target that carries effects is replaced on the page by a
//     clone with the set, so that the caller makes the whole paste one undo
//     step (the objects themselves, still held by the history, stay as
//     they were);
//   - set effects: a working set and its backup read from one object; the
//     working set is applied to the object live while the dialog runs; OK
//     replaces the object by a clone carrying what it shows and gives the
//     object its old effects back, Cancel only gives them back.
// Objects without an effect list are skipped by all of them.
#include "designer/objects/DesignEffects.h"
#include "imaging/design/Composite.h"

#include <memory>
#include <vector>

namespace designer {

// The object's effect list, or null.
pmvImage::IImageEffects* EffectsOf(pmvImage::IImage* object);

class EffectsClipboard {
public:
    EffectsClipboard();
    // The set for an object framed in these units.
    CDesignEffects& SetFor(std::int32_t units) { return units == pmvImage::UnitsAbstract ? m_relative : m_absolute; }
    const CDesignEffects& SetFor(std::int32_t units) const {
        return units == pmvImage::UnitsAbstract ? m_relative : m_absolute;
    }
    // Reads the object's effects into the set for its frame's units.
    void Copy(pmvImage::IImage& object, const pmvImage::TPmvFrame& frame);

private:
    CDesignEffects m_relative;
    CDesignEffects m_absolute;
};

struct EffectsTarget {
    std::shared_ptr<pmvImage::IImage> object; // a child of the page
    pmvImage::TPmvFrame frame;
};

// The clones that replaced the targets, in the targets' order (targets
// without effects are left in place and out of the result).
std::vector<std::shared_ptr<pmvImage::IImage>>
PasteEffects(pmvImage::Composite& page, const std::vector<EffectsTarget>& targets, const EffectsClipboard& clipboard);

class EffectsEdit {
public:
    // Both sets sized by the frame and read from the object.
    EffectsEdit(std::shared_ptr<pmvImage::IImage> object, const pmvImage::TPmvFrame& frame);

    CDesignEffects& Working() { return m_working; }
    // Writes the working set into the object (the live view).
    void Apply();
    // After OK: the clone of the object as it is now takes its place on the
    // page, and the object gets its effects from before. The clone.
    std::shared_ptr<pmvImage::IImage> Commit(pmvImage::Composite& page);
    // After Cancel: the object gets its effects from before.
    void Restore();

private:
    std::shared_ptr<pmvImage::IImage> m_object;
    CDesignEffects m_working;
    CDesignEffects m_backup;
};

} // namespace designer
