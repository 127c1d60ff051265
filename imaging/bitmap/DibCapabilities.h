#pragma once
// The capabilities a Dib offers, each asked for with query<...>() the way
// the callers ask for an interface. A Dib offers all of them; other objects
// (later, design objects) may offer some.
#include "imaging/bitmap/BitmapProcess.h"
#include "imaging/Error.h"
#include "imaging/persistence/Records.h"
#include "imaging/persistence/Variant.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

class QIODevice;

namespace pmvImage {

// {916CFD04-2A0A-11D3-BD11-00608C84C060}: stream load and save, processors.
class IDibStream {
public:
    virtual ~IDibStream() = default;
    virtual Status loadStream(QIODevice& device, int bpp) = 0;
    virtual void saveStream(QIODevice& device, int format, int bpp, int quality) const = 0;
    virtual void process(IBitmapProcess& processor, int mode) = 0;
};

// {916CFD01-2A0A-11D3-BD11-00608C84C060}: mirror, rotate, sharpen.
class IDibTransform {
public:
    virtual ~IDibTransform() = default;
    virtual void mirrorH() = 0;
    virtual void mirrorV() = 0;
    virtual void rotate(double turns) = 0;
    virtual void sharpen(int kernel, int strength) = 0;
};

// {A0AC3036-5123-4F4B-9F31-2B8400989726}
class IRotateWithFill {
public:
    virtual ~IRotateWithFill() = default;
    virtual void rotateWithFill(double turns, int reserved, std::uint32_t colorRef) = 0;
};

// {FB5B9AA8-0A58-4E32-980E-C47575395D83}
class IProfileKeyer {
public:
    virtual ~IProfileKeyer() = default;
    virtual void keyProfile(const QString& profileText) = 0;
};

// {24C868C0-B568-4837-BF5B-9E1991DAE887}
class IRegionKeyer {
public:
    virtual ~IRegionKeyer() = default;
    virtual void keyRegions(const QString& opaque, const QString& garbage, double turns) = 0;
};

// {51965FFE-61C7-42D7-BCFB-A440B6FFE625}
class ISaturation {
public:
    virtual ~ISaturation() = default;
    virtual void applySaturation(double factor) = 0;
};

// {916CFD00-2A0A-11D3-BD11-00608C84C060}
class ILutTarget {
public:
    virtual ~ILutTarget() = default;
    virtual void applyLut(const LutValues& values) = 0;
    // The values as a VT_ARRAY|VT_UI1 variant of 256 x 4 bytes, each curve
    // contiguous; anything else throws Error (E_INVALIDARG).
    void setLutValues(const Variant& values) {
        LutValues parsed;
        if (!LutValues::fromBytes(variantBytes(values), &parsed))
            fail(E_INVALIDARG, QStringLiteral("ILutTarget::setLutValues"),
                 QStringLiteral("LUT values must be 4 curves of 256 bytes"));
        applyLut(parsed);
    }
};

// {E947D97C-DC72-4597-B79C-3B9740F7F470}
class IImageResolution {
public:
    virtual ~IImageResolution() = default;
    virtual void setResolution(double dpiX, double dpiY) = 0;
};

// {6643C860-5C77-49EF-A0BA-63B50CE33852}
class IImageAlpha {
public:
    virtual ~IImageAlpha() = default;
    virtual QImage alphaMask() const = 0;
};

} // namespace pmvImage
