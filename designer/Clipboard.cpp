/*
 * Holds copied objects with frames as fractions of their source image, and scales them to the
 * target's size on pasting.
 */
#include "designer/Clipboard.h"

using pmvImage::TPmvFrame;

pmvImage::ClipRecord FramePlacement(const TPmvFrame& frame) {
    pmvImage::ClipRecord placement;
    placement.kind = 1;
    placement.frame = frame;
    return placement;
}

void CDesignClipboard::Clear() {
    m_entries.clear();
    m_source.reset();
}

void CDesignClipboard::Copy(const std::shared_ptr<pmvImage::Composite>& source, const std::vector<Entry>& selected) {
    Clear();
    const pmvImage::MeasuredSize size = source->size();
    for (Entry entry : selected) {
        // In an image 10 wide, cx 2 is kept as 0.2, and a paste into one 5 wide gives 1. The units
        // field is left alone, because Paste reads it to tell whether to scale back.
        if (entry.frame.units != pmvImage::UnitsRelative) {
            entry.frame.cx /= size.width;
            entry.frame.width /= size.width;
            entry.frame.cy /= size.height;
            entry.frame.height /= size.height;
        }
        m_entries.push_back(std::move(entry));
    }
    m_source = source;
}

void CDesignClipboard::Paste(pmvImage::Composite& target) const {
    // A source that no longer exists locks to null and so never matches the target; the objects
    // then go in without cloning.
    const bool intoSource = m_source.lock().get() == &target;
    for (const Entry& entry : m_entries) {
        auto object = intoSource ? entry.object->clone() : entry.object;
        TPmvFrame frame = entry.frame;
        if (frame.units != pmvImage::UnitsRelative) {
            const pmvImage::MeasuredSize size = target.size();
            frame.units = size.units;
            frame.cx *= size.width;
            frame.width *= size.width;
            frame.cy *= size.height;
            frame.height *= size.height;
        }
        target.addChild(QString(), QString(), frame, FramePlacement(frame), std::move(object));
    }
}
