#pragma once
// The source colour space of each drawn part. A job image carries its image
// type as the named value "_Pelox_IcmTransform"; the job keeps a colour
// space per image type (DocumentIcmCache.h). Everything else (texts, fills,
// barcodes, graphics and bitmaps without the value) is sRGB.
#include "render/colour/ColorSpace.h"

#include <optional>

class CTheDocument;
class DocumentIcmCache;

namespace pmvImage {
class IImage;
}

// The named value that carries a job image's type.
extern const QString kIcmKeyName;

// The image type of a part: a bitmap image whose "_Pelox_IcmTransform" is a
// non-zero integer (or converts to one); none for anything else, a missing
// value or one that is no number. Throws CMyException when the value cannot
// be converted for any other reason (an overflow).
std::optional<int> ReadImageIcmKey(const pmvImage::IImage* part);

class IcmSourceSpace {
public:
    virtual ~IcmSourceSpace() = default;
    // The part's source space; empty when it has none (a type whose colour
    // space is "none"). A null part (a plain bitmap) has no key.
    virtual ColorSpacePtr GetColorSpace(const pmvImage::IImage* part) = 0;
    // Whether the part's space is `other`: false when the part has none;
    // CMyException E_INVALIDARG for an empty `other`.
    bool IsSameSpace(const pmvImage::IImage* part, const ColorSpacePtr& other);
};

// Everything is sRGB.
class sRgbSourceSpace : public IcmSourceSpace {
public:
    ColorSpacePtr GetColorSpace(const pmvImage::IImage* part) override;

private:
    ColorSpacePtr m_srgb;
};

// Job images in their type's space through the document's cache; without
// a document everything is sRGB.
class ImageSourceSpace : public IcmSourceSpace {
public:
    explicit ImageSourceSpace(CTheDocument* document);
    ColorSpacePtr GetColorSpace(const pmvImage::IImage* part) override;

private:
    DocumentIcmCache* m_cache = nullptr;
    ColorSpacePtr m_srgb;
};
