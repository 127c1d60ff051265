#include "render/colour/SourceSpaces.h"

#include "base/errors/Exception.h"
#include "document/fields/OrderItemPicture.h"
#include "imaging/design/Graphics.h"
#include "platform/VariantChange.h"
#include "render/colour/DocumentIcmCache.h"

// The key the order items' pictures are marked with.
const QString kIcmKeyName = QLatin1String(kIcmTransformProperty);

std::optional<int> ReadImageIcmKey(const pmvImage::IImage* part) {
    const auto* bitmap = dynamic_cast<const pmvImage::BitmapGraphic*>(part);
    if (!bitmap)
        return std::nullopt;
    const Variant value = bitmap->namedValue(kIcmKeyName);
    if (value.vt == VT_EMPTY)
        return std::nullopt;
    Variant number;
    const HRESULT hr = VariantChangeType(&number, &value, 0, VT_I4);
    if (hr == DISP_E_TYPEMISMATCH)
        return std::nullopt;
    if (FAILED(hr))
        throw CMyException(hr, QStringLiteral("The image's colour key cannot be read"));
    if (number.lVal == 0)
        return std::nullopt;
    return number.lVal;
}

bool IcmSourceSpace::IsSameSpace(const pmvImage::IImage* part, const ColorSpacePtr& other) {
    if (!other)
        throw CMyException(E_INVALIDARG, QStringLiteral("No colour space to compare with"));
    const ColorSpacePtr own = GetColorSpace(part);
    return own && SameColorSpace(*own->data(), *other->data());
}

ColorSpacePtr sRgbSourceSpace::GetColorSpace(const pmvImage::IImage*) {
    if (!m_srgb)
        m_srgb = GetWorkingSpace(kWorkingSpaceSrgb);
    return m_srgb;
}

ImageSourceSpace::ImageSourceSpace(CTheDocument* document)
    : m_cache(document ? DocumentIcmCache::ForDocument(document) : nullptr) {}

ColorSpacePtr ImageSourceSpace::GetColorSpace(const pmvImage::IImage* part) {
    if (!m_cache) {
        if (!m_srgb)
            m_srgb = GetWorkingSpace(kWorkingSpaceSrgb);
        return m_srgb;
    }
    const std::optional<int> key = ReadImageIcmKey(part);
    return key ? m_cache->getDocumentSpace(*key) : m_cache->srgbSpace();
}
