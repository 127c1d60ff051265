#pragma once
// The colour management of one render device: the imaging module's colour
// hook. For each part drawn it answers the transform from the part's source
// space into the device's profile, none when the part reaches the device as
// it is, from what the device says (IcmTransform) and the device's
// LittleCMS transforms (TransformCache).
#include "imaging/drawing/ColourHook.h"
#include "render/colour/SourceSpaces.h"
#include "render/colour/TransformCache.h"

// What a device says of the part being drawn, asked by SetupIcm.
class IcmTransform {
public:
    virtual ~IcmTransform() = default;
    // True when the device has no proof (output) profile.
    virtual bool NoProof() = 0;
    // True when the part is in the device's own space already.
    virtual bool SourceMatchesDevice(const pmvImage::IImage* part) = 0;
    // The part's source space; empty when it has none.
    virtual ColorSpacePtr GetSourceColorSpace(const pmvImage::IImage* part) = 0;
    virtual ColorProfile::ProfilePtr GetDeviceProfile() = 0;
    // Asked only when NoProof() is false.
    virtual ColorProfile::ProfilePtr GetProofProfile() = 0;
    virtual ColorSpacePtr GetProofColorSpace() = 0;
};

class IcmBase : public pmvImage::IRenderIcmCallback {
public:
    IcmBase(bool softProofing, bool enabled) : m_softProofing(softProofing), m_enabled(enabled) {}

    // The hook: SetupIcm for the part with the transform of the render
    // running (E_UNEXPECTED outside one). Failures are thrown as ComError
    // with their HRESULT and text.
    std::shared_ptr<const pmvImage::ColourTransform> onRenderIcm(const pmvImage::IImage& part) override;

    // The part's transform; null when it goes to the device unconverted:
    // its source is the device's own (soft proofing off), or it has no
    // source and the device no proof profile. A part without a source on a
    // device with one (a screen showing the print output) is taken to be in
    // the output's space.
    std::shared_ptr<const pmvImage::ColourTransform> SetupIcm(const pmvImage::IImage* part, IcmTransform& transform);

    bool Enabled() const { return m_enabled; }
    bool SoftProofing() const { return m_softProofing; }
    int TransformsMade() const { return m_transforms.TransformsMade(); }

protected:
    // The transform of the render running (borrowed), set by the device.
    class CurrentTransform {
    public:
        CurrentTransform(IcmBase& base, IcmTransform& transform) : m_base(base) { m_base.m_current = &transform; }
        ~CurrentTransform() { m_base.m_current = nullptr; }
        CurrentTransform(const CurrentTransform&) = delete;
        CurrentTransform& operator=(const CurrentTransform&) = delete;

    private:
        IcmBase& m_base;
    };

private:
    bool m_softProofing;
    bool m_enabled;
    IcmTransform* m_current = nullptr;
    TransformCache m_transforms;
};
