/*
 * Carries effect lists between objects, the clipboard and the dialog's working set. Paste and
 * Commit both put a clone on the page in place of the object, so the original can go back
 * unchanged. An EffectsEdit reads its backup when it is made, and Restore can write that backup at
 * any later time.
 */
#include "designer/objects/EffectsCommands.h"

namespace designer {

namespace {

pmvImage::TPmvFrame UnitSquare() {
    return pmvImage::TPmvFrame::Make(pmvImage::UnitsRelative, 0, 0, 1, 1);
}

} // namespace

pmvImage::IImageEffects* EffectsOf(pmvImage::IImage* object) {
    // A cast across to another interface of the same object; it gives null for a null object too.
    return dynamic_cast<pmvImage::IImageEffects*>(object);
}

EffectsClipboard::EffectsClipboard() : m_relative(UnitSquare()), m_absolute(UnitSquare()) {}

void EffectsClipboard::Copy(pmvImage::IImage& object, const pmvImage::TPmvFrame& frame) {
    SetFor(frame.units).ReadFrom(EffectsOf(&object));
}

std::vector<std::shared_ptr<pmvImage::IImage>>
PasteEffects(pmvImage::Composite& page, const std::vector<EffectsTarget>& targets, const EffectsClipboard& clipboard) {
    std::vector<std::shared_ptr<pmvImage::IImage>> clones;
    for (const EffectsTarget& target : targets) {
        if (!target.object || !EffectsOf(target.object.get()))
            continue;
        auto clone = target.object->clone();
        // The set is chosen by the target's own units, so one paste may use both sets.
        clipboard.SetFor(target.frame.units).WriteTo(EffectsOf(clone.get()));
        page.replaceChild(pmvImage::ChildRef(target.object), clone);
        clones.push_back(std::move(clone));
    }
    return clones;
}

EffectsEdit::EffectsEdit(std::shared_ptr<pmvImage::IImage> object, const pmvImage::TPmvFrame& frame)
    : m_object(std::move(object)), m_working(frame), m_backup(frame) {
    m_working.ReadFrom(EffectsOf(m_object.get()));
    m_backup.ReadFrom(EffectsOf(m_object.get()));
}

void EffectsEdit::Apply() {
    m_working.WriteTo(EffectsOf(m_object.get()));
}

std::shared_ptr<pmvImage::IImage> EffectsEdit::Commit(pmvImage::Composite& page) {
    auto clone = m_object->clone();
    // The clone must be taken before this: it carries the effects applied live, and after Restore
    // the object shows the old ones again.
    Restore();
    page.replaceChild(pmvImage::ChildRef(m_object), clone);
    return clone;
}

void EffectsEdit::Restore() {
    m_backup.WriteTo(EffectsOf(m_object.get()));
}

} // namespace designer
