#pragma once
// The colour hook of rendering. Every leaf of a design (a picture in its
// hole, a text, a barcode, a fill ...) is drawn into a layer of its own in
// the leaf's source space: a bitmap as stored, everything else sRGB. Before
// the layer is composed onto the target the renderer asks the hook once for
// that leaf: the hook answers a transform into the device's space, or none
// when the layer goes to the device as it is (colour management off, or the
// source already in the device's space). The program's render devices
// implement the hook; they choose the transform from the part's named value
// "_Pelox_IcmTransform" (the job image type), their profiles and intent.
//
// A transform works on unpremultiplied 8-bit pixels in memory order B, G,
// R, A (QImage::Format_ARGB32 on a little-endian machine); the renderer
// keeps every pixel's alpha as it was.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

namespace pmvImage {

class IImage;

class ColourTransform {
public:
    virtual ~ColourTransform() = default;
    // Converts `count` pixels; `in` and `out` may be the same buffer. The
    // alpha bytes of `out` are copied from `in` or left as they are.
    virtual void convert(const uchar* in, uchar* out, int count) const = 0;
};

// The hook (IRenderIcmCallback). onRenderIcm is called once for every leaf
// drawn, with the object whose pixels the layer holds (for a hole: the
// picture it shows). A null answer leaves the layer as it is. Whatever it
// throws fails the render with the exception's text.
class IRenderIcmCallback {
public:
    virtual ~IRenderIcmCallback() = default;
    virtual std::shared_ptr<const ColourTransform> onRenderIcm(const IImage& part) = 0;
};

// A LittleCMS transform between two ICC profiles for the pixels above.
// Not to be used by two threads at once.
class IccTransform : public ColourTransform {
public:
    // Intents 0 perceptual, 1 relative colorimetric, 2 saturation, 3
    // absolute colorimetric. Throws Error (E_INVALIDARG) when a profile
    // cannot be read or the two cannot be joined.
    IccTransform(const QByteArray& sourceProfile, const QByteArray& deviceProfile, int intent);
    static std::shared_ptr<IccTransform> fromFiles(const QString& sourcePath, const QString& devicePath, int intent);
    ~IccTransform() override;
    IccTransform(const IccTransform&) = delete;
    IccTransform& operator=(const IccTransform&) = delete;

    void convert(const uchar* in, uchar* out, int count) const override;

private:
    void* m_transform = nullptr; // cmsHTRANSFORM
};

// Converts a layer (Format_ARGB32_Premultiplied, or ARGB32 / RGB32) in
// place: fully transparent pixels are skipped, opaque runs go to the
// transform as they are, others are unpremultiplied around it.
void convertLayer(QImage& layer, const ColourTransform& transform);

} // namespace pmvImage
