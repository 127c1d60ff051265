#pragma once
// A device's LittleCMS transforms, one per (source space, device profile,
// proof profile, rendering intent), each made the first time it is needed
// or taken from the last few its thread made of the same profiles' bytes.
// A transform works on the renderer's pixels (B, G, R, A bytes, alpha
// copied). Owned by one device and so by one thread: never shared.
#include "imaging/drawing/ColourHook.h"
#include "render/colour/ColorSpace.h"

#include <memory>
#include <vector>

class TransformCache {
public:
    // The transform from `source` into `device`; with `proof`, the device
    // shows how the proof profile (the print output) renders the source.
    // Throws CMyException HRESULT_FROM_WIN32(ERROR_INVALID_PROFILE) for a
    // profile that cannot be read or is not an RGB profile, and
    // E_INVALIDARG for an intent outside 0..3.
    std::shared_ptr<const pmvImage::ColourTransform> Get(const ColorSpacePtr& source,
                                                         const ColorProfile::ProfilePtr& device,
                                                         const ColorProfile::ProfilePtr& proof, int intent);

    // How many transforms this device took.
    int TransformsMade() const { return int(m_entries.size()); }

private:
    struct Entry {
        std::shared_ptr<const ColorSpace::Data> source;
        ColorProfile::ProfilePtr device;
        ColorProfile::ProfilePtr proof;
        int intent = 0;
        std::shared_ptr<const pmvImage::ColourTransform> transform;
    };
    std::vector<Entry> m_entries;
};
