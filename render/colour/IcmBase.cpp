/*
 * Decides which LittleCMS transform a drawn part needs on its device. onRenderIcm takes the
 * device's answers that a CurrentTransform set for the running render and passes them to SetupIcm,
 * which asks the cache by source, device, proof and intent.
 */
#include "render/colour/IcmBase.h"

#include "base/errors/Exception.h"
#include "platform/ComError.h"
#include "render/colour/ColorManagementSettings.h"

std::shared_ptr<const pmvImage::ColourTransform> IcmBase::onRenderIcm(const pmvImage::IImage& part) {
    try {
        if (!m_current)
            throw CMyException(E_UNEXPECTED, QStringLiteral("The colour hook was called outside a render"));
        return SetupIcm(&part, *m_current);
    } catch (const CMyException& e) {
        // The imaging module keeps a ComError's code; a plain exception
        // would reach the caller as E_FAIL.
        throw ComError(e.GetHResult(), ErrorInfo{e.GetText(), QStringLiteral("icmbase"), GUID_NULL});
    }
}

std::shared_ptr<const pmvImage::ColourTransform> IcmBase::SetupIcm(const pmvImage::IImage* part,
                                                                   IcmTransform& transform) {
    // With soft proofing on, a part already in the device's space goes on, since the proof profile
    // may still change it.
    if (!m_softProofing && transform.SourceMatchesDevice(part))
        return nullptr;
    const ColorProfile::ProfilePtr device = transform.GetDeviceProfile();
    ColorProfile::ProfilePtr proof;
    if (m_softProofing && !transform.NoProof())
        proof = transform.GetProofProfile();
    const int intent = ColorManagementSettings::Intent();
    if (const ColorSpacePtr source = transform.GetSourceColorSpace(part))
        return m_transforms.Get(source, device, proof, intent);
    if (transform.NoProof())
        return nullptr;
    // The source here is the proof space itself, so no proof profile is passed.
    return m_transforms.Get(transform.GetProofColorSpace(), device, nullptr, intent);
}
