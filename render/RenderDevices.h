#pragma once
// Render devices: the targets of every drawing of design objects, a render
// target plus the colour management that belongs to it. Made on the stack
// for one drawing pass by the thread that owns the target, never shared.
//
//   ThePrinterDevice device(target, align);     // a printer, or bitmap output
//   ImageSourceSpace source(&document);
//   HRESULT hr = device.Render(source, *page, mapping, frame, clip, RenderFinal);
//
// Each device answers which profile describes it, whether it has a proof
// (output) profile and which, and whether a part is in its own space
// already. Colour management is on when the settings say so at the
// device's making; off, parts are drawn unconverted and no profile is
// asked. A failed render answers its HRESULT and leaves its text as the
// thread's error information (TakeThreadErrorInfo, base/errors/CurrentException.h).
#include "imaging/Geometry.h"
#include "imaging/persistence/Records.h"
#include "platform/Hresult.h"
#include "render/colour/IcmBase.h"

#include <QRect>

#include <cstdint>

namespace pmvImage {
class Dib;
class IImage;
class RenderTarget;
} // namespace pmvImage

class RenderDevice : public IcmBase {
public:
    ~RenderDevice() override = default;
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // Draws the image; E_FAIL when the device refused its target.
    HRESULT Render(IcmSourceSpace& source, pmvImage::IImage& image, const pmvImage::FrameMapping& mapping,
                   const pmvImage::TPmvFrame& frame, const pmvImage::ClipRecord& clip, int flags);
    // Draws the `from` part of a bitmap (sRGB unless the source space says
    // otherwise) into `to`; rop: only SRCCOPY (0x00CC0020) is known.
    HRESULT DrawBitmap(IcmSourceSpace& source, const pmvImage::Dib& bitmap, const QRect& to, const QRect& from,
                       std::uint32_t rop);

    // Whether the device accepted its target.
    bool HasTarget() const { return m_target != nullptr; }
    // The target drawn on; null when the device refused it.
    pmvImage::RenderTarget* Target() const { return m_target; }

    virtual bool NoProof() { return true; }
    virtual bool SourceMatchesDevice(IcmSourceSpace& source, const pmvImage::IImage* part);

    // The device's profile, asked once per device.
    ColorProfile::ProfilePtr DeviceProfile();
    // The proof profile, asked once per device; null with NoProof().
    ColorProfile::ProfilePtr ProofProfile();
    // The proof profile as a colour space, made once.
    ColorSpacePtr GetProofColorSpace();

protected:
    // target: null when the device refuses it.
    RenderDevice(pmvImage::RenderTarget* target, bool softProofing);

    virtual ColorProfile::ProfilePtr GetDeviceProfile() = 0;
    // Throws CMyException E_UNEXPECTED: only devices with a proof have one.
    virtual ColorProfile::ProfilePtr GetProofProfile();

private:
    pmvImage::RenderTarget* m_target;
    ColorProfile::ProfilePtr m_deviceProfile;
    ColorProfile::ProfilePtr m_proofProfile;
    ColorSpacePtr m_proofSpace;
};

// An sRGB bitmap: any target.
class sRgbDevice : public RenderDevice {
public:
    explicit sRgbDevice(pmvImage::RenderTarget& target);

protected:
    ColorProfile::ProfilePtr GetDeviceProfile() override;
};

// A screen: a window, a pixmap or a bitmap shown on it, never a printer or
// a PDF file. Its profile is the monitor's (sRGB when the desktop
// publishes none); its proof profile is the current print output's, through
// which it shows images with soft proofing on.
class DisplayDevice : public RenderDevice {
public:
    explicit DisplayDevice(pmvImage::RenderTarget& target);
    bool NoProof() override { return false; }

protected:
    ColorProfile::ProfilePtr GetDeviceProfile() override;
    ColorProfile::ProfilePtr GetProofProfile() override;
};

class PrinterDevice : public RenderDevice {
public:
    // Where the page sits on the paper (the print settings' "Align").
    virtual int GetAlign() = 0;

protected:
    using RenderDevice::RenderDevice;
};

// A printer or bitmap output: any target but a recorded drawing
// (QPicture). Its profile is the current print output's; a part whose
// space is that profile's reaches it unconverted.
class ThePrinterDevice : public PrinterDevice {
public:
    ThePrinterDevice(pmvImage::RenderTarget& target, int align);
    int GetAlign() override { return m_align; }
    bool SourceMatchesDevice(IcmSourceSpace& source, const pmvImage::IImage* part) override;

protected:
    ColorProfile::ProfilePtr GetDeviceProfile() override;

private:
    int m_align;
    ColorSpacePtr m_deviceSpace;
};

// An sRGB printer (digital delivery's pictures): any target, alignment 0.
class sRgbPrinterDevice : public PrinterDevice {
public:
    explicit sRgbPrinterDevice(pmvImage::RenderTarget& target);
    int GetAlign() override { return 0; }

protected:
    ColorProfile::ProfilePtr GetDeviceProfile() override;
};

// The profile of the current print output; throws CMyException
// HRESULT_FROM_WIN32(ERROR_INVALID_PROFILE) when none is chosen.
ColorProfile::ProfilePtr CurrentOutputProfile();
