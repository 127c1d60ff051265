#pragma once
// The designer's own clipboard: the objects of the last Copy or Cut and
// their frames, inside the process only. A frame not in relative units is
// kept divided by the source image's size, so a paste into an image of
// another size lands at the same relative place. Pasting into the source
// image inserts clones; pasting elsewhere inserts the objects themselves,
// which is safe because no designer command changes an object in place
// (edits put a changed clone in the object's place).
#include "imaging/design/Composite.h"

#include <memory>
#include <vector>

class CDesignClipboard {
public:
    struct Entry {
        std::shared_ptr<pmvImage::IImage> object;
        pmvImage::TPmvFrame frame; // relative to the source's size unless in units 2
    };

    bool IsEmpty() const { return m_entries.empty(); }
    const std::vector<Entry>& Entries() const { return m_entries; }
    void Clear();

    // Replaces the content by these children of the source (the objects
    // with their frames in the source's space), in order.
    void Copy(const std::shared_ptr<pmvImage::Composite>& source, const std::vector<Entry>& selected);
    // Inserts every entry on top of the target, with an empty key and name
    // and a placement of kind 1 over the same frame. A failure keeps what
    // was inserted before it.
    void Paste(pmvImage::Composite& target) const;

private:
    // Only compared with the paste target; weak, so that another image made
    // later at the same address is never taken for it.
    std::weak_ptr<pmvImage::Composite> m_source;
    std::vector<Entry> m_entries;
};

// The placement a designer command gives a child: kind 1 over its frame.
pmvImage::ClipRecord FramePlacement(const pmvImage::TPmvFrame& frame);
