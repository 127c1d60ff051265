#include "render/colour/TransformCache.h"

#include "base/errors/Exception.h"
#include "render/colour/IcmErrors.h"

#include <lcms2.h>

namespace {

// The proof leg maps the output's paper white onto the screen's white.
constexpr cmsUInt32Number kProofingIntent = INTENT_RELATIVE_COLORIMETRIC;

// An open LittleCMS profile, closed with its owner.
class OpenProfile {
public:
    OpenProfile(const QByteArray& bytes, const QString& name)
        : m_handle(cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()))) {
        if (!m_handle)
            throw CMyException(kHrInvalidProfile, QStringLiteral("The colour profile \"%1\" cannot be read").arg(name));
        if (cmsGetColorSpace(m_handle) != cmsSigRgbData) {
            cmsCloseProfile(m_handle);
            throw CMyException(kHrInvalidProfile,
                               QStringLiteral("The colour profile \"%1\" is not an RGB profile").arg(name));
        }
    }
    ~OpenProfile() { cmsCloseProfile(m_handle); }
    OpenProfile(const OpenProfile&) = delete;
    OpenProfile& operator=(const OpenProfile&) = delete;
    cmsHPROFILE handle() const { return m_handle; }

private:
    cmsHPROFILE m_handle;
};

// A transform of B, G, R, A pixels, alpha copied.
class LcmsTransform : public pmvImage::ColourTransform {
public:
    explicit LcmsTransform(cmsHTRANSFORM handle) : m_handle(handle) {}
    ~LcmsTransform() override { cmsDeleteTransform(m_handle); }
    LcmsTransform(const LcmsTransform&) = delete;
    LcmsTransform& operator=(const LcmsTransform&) = delete;
    void convert(const uchar* in, uchar* out, int count) const override {
        if (count > 0)
            cmsDoTransform(m_handle, in, out, cmsUInt32Number(count));
    }

private:
    cmsHTRANSFORM m_handle;
};

std::shared_ptr<const pmvImage::ColourTransform> makeTransform(const ColorSpace& source, ColorProfile::Profile& device,
                                                               ColorProfile::Profile* proof, int intent) {
    const OpenProfile from(source.ProfileBytes(), source.Name());
    const OpenProfile to(device.Bytes(), device.ShortName());
    cmsHTRANSFORM handle = nullptr;
    QString names = QStringLiteral("\"%1\" and \"%2\"").arg(source.Name(), device.ShortName());
    if (proof) {
        const OpenProfile through(proof->Bytes(), proof->ShortName());
        handle = cmsCreateProofingTransform(from.handle(), TYPE_BGRA_8, to.handle(), TYPE_BGRA_8, through.handle(),
                                            cmsUInt32Number(intent), kProofingIntent,
                                            cmsFLAGS_SOFTPROOFING | cmsFLAGS_COPY_ALPHA);
        names += QStringLiteral(" through \"%1\"").arg(proof->ShortName());
    } else {
        handle = cmsCreateTransform(from.handle(), TYPE_BGRA_8, to.handle(), TYPE_BGRA_8, cmsUInt32Number(intent),
                                    cmsFLAGS_COPY_ALPHA);
    }
    if (!handle)
        throw CMyException(kHrInvalidProfile, QStringLiteral("The colour profiles %1 cannot be joined").arg(names));
    return std::make_shared<LcmsTransform>(handle);
}

} // namespace

std::shared_ptr<const pmvImage::ColourTransform> TransformCache::Get(const ColorSpacePtr& source,
                                                                     const ColorProfile::ProfilePtr& device,
                                                                     const ColorProfile::ProfilePtr& proof,
                                                                     int intent) {
    if (intent < INTENT_PERCEPTUAL || intent > INTENT_ABSOLUTE_COLORIMETRIC)
        throw CMyException(E_INVALIDARG, QStringLiteral("There is no rendering intent %1").arg(intent));
    for (const Entry& entry : m_entries)
        if (entry.source == source->data() && entry.device == device && entry.proof == proof && entry.intent == intent)
            return entry.transform;
    Entry entry{source->data(), device, proof, intent, makeTransform(*source, *device, proof.get(), intent)};
    m_entries.push_back(entry);
    return entry.transform;
}
