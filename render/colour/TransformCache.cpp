#include "render/colour/TransformCache.h"

#include "base/errors/Exception.h"
#include "render/colour/IcmErrors.h"

#include <lcms2.h>

#include <list>
#include <utility>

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

// The transforms this thread made lately, by what makes them: the profiles'
// bytes and the intent. Devices live for a page; a print run's pages all
// want the same transform, which takes LittleCMS milliseconds to make.
class RecentTransforms {
public:
    static RecentTransforms& OfThisThread() {
        thread_local RecentTransforms recent;
        return recent;
    }

    std::shared_ptr<const pmvImage::ColourTransform> Get(const ColorSpace& source, ColorProfile::Profile& device,
                                                         ColorProfile::Profile* proof, int intent) {
        QByteArray key;
        for (const QByteArray& bytes : {source.ProfileBytes(), device.Bytes(), proof ? proof->Bytes() : QByteArray()})
            key += QByteArray::number(bytes.size()) + ':' + bytes;
        key += QByteArray::number(intent) + (proof ? "p" : "");
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->first == key) {
                m_entries.splice(m_entries.begin(), m_entries, it);
                return it->second;
            }
        auto transform = makeTransform(source, device, proof, intent);
        m_entries.emplace_front(std::move(key), transform);
        if (m_entries.size() > kKept)
            m_entries.pop_back();
        return transform;
    }

private:
    static constexpr std::size_t kKept = 8;
    // Most recently used first.
    std::list<std::pair<QByteArray, std::shared_ptr<const pmvImage::ColourTransform>>> m_entries;
};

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
    Entry entry{source->data(), device, proof, intent,
                RecentTransforms::OfThisThread().Get(*source, *device, proof.get(), intent)};
    m_entries.push_back(entry);
    return entry.transform;
}
