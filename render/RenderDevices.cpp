/*
 * Draws images and bitmaps onto a render target, converting their colours to the device's profile
 * when colour management is on. A device subclass decides in its constructor whether it accepts
 * the target and later names its profiles; the base class does the drawing. During a call a small
 * adapter joins the device to that call's source space and passes the colour set-up's questions to
 * whichever of the two can answer. Profiles and spaces are built at the first question and kept in
 * the device, and exceptions thrown while drawing come back as an HRESULT.
 */
#include "render/RenderDevices.h"

#include "base/errors/CurrentException.h"
#include "base/errors/Exception.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Image.h"
#include "imaging/drawing/RenderTarget.h"
#include "render/colour/ColorManagementSettings.h"
#include "render/colour/IcmErrors.h"
#include "render/colour/MonitorProfile.h"
#include "render/PrintOutput.h"

#include <QPaintDevice>
#include <QPainterPath>

namespace {

const QString kSrgbName = QStringLiteral("sRGB");
const QString kMonitorName = QStringLiteral("the monitor's profile");

// A target without a paint device counts as UnknownDevice and so falls to the default: not a
// screen.
bool isScreen(const pmvImage::RenderTarget& target) {
    const QPaintDevice* device = target.paintDevice();
    switch (device ? device->devType() : QInternal::UnknownDevice) {
    case QInternal::Widget:
    case QInternal::Pixmap:
    case QInternal::Image:
    case QInternal::Pbuffer:
    case QInternal::FramebufferObject:
    case QInternal::CustomRaster:
    case QInternal::PaintBuffer:
    case QInternal::OpenGL:
        return true;
    default:
        return false; // printers, PDF files, recorded drawings
    }
}

bool isPrintable(const pmvImage::RenderTarget& target) {
    const QPaintDevice* device = target.paintDevice();
    return device && device->devType() != QInternal::Picture;
}

ColorProfile::ProfilePtr srgbProfile() {
    return std::make_shared<ColorProfile::Profile>(SrgbDeviceProfile(), kSrgbName);
}

// A render call's answers to the colour-management set-up: the device's,
// with the call's source space.
class PeloxIcmTransform : public IcmTransform {
public:
    PeloxIcmTransform(RenderDevice& device, IcmSourceSpace& source) : m_device(device), m_source(source) {}
    bool NoProof() override { return m_device.NoProof(); }
    bool SourceMatchesDevice(const pmvImage::IImage* part) override {
        return m_device.SourceMatchesDevice(m_source, part);
    }
    ColorSpacePtr GetSourceColorSpace(const pmvImage::IImage* part) override { return m_source.GetColorSpace(part); }
    // Goes to the caching DeviceProfile(), not to the device's virtual GetDeviceProfile(), which
    // would build a new profile for each question.
    ColorProfile::ProfilePtr GetDeviceProfile() override { return m_device.DeviceProfile(); }
    ColorProfile::ProfilePtr GetProofProfile() override { return m_device.ProofProfile(); }
    ColorSpacePtr GetProofColorSpace() override { return m_device.GetProofColorSpace(); }

private:
    RenderDevice& m_device;
    IcmSourceSpace& m_source;
};

} // namespace

ColorProfile::ProfilePtr CurrentOutputProfile() {
    const QString name = CurrentPrintOutput()->GetIcmProfile();
    if (name.isEmpty())
        throw CMyException(kHrInvalidProfile, QStringLiteral("No colour profile is chosen for the print output"));
    return std::make_shared<ColorProfile::Profile>(name);
}

RenderDevice::RenderDevice(pmvImage::RenderTarget* target, bool softProofing)
    : IcmBase(softProofing, ColorManagementSettings::Enabled()), m_target(target) {}

HRESULT RenderDevice::Render(IcmSourceSpace& source, pmvImage::IImage& image, const pmvImage::FrameMapping& mapping,
                             const pmvImage::TPmvFrame& frame, const pmvImage::ClipRecord& clip, int flags) {
    // A refused target ends here with E_FAIL alone; no error information is set, unlike in the
    // catch block below.
    if (!m_target)
        return E_FAIL;
    try {
        if (!Enabled()) {
            image.render(*m_target, mapping, frame, clip, flags);
            return S_OK;
        }
        PeloxIcmTransform transform(*this, source);
        // Declared after transform, so it is destroyed first and does not outlast the object it
        // was given.
        CurrentTransform current(*this, transform);
        image.renderWithCallback(*m_target, mapping, frame, clip, flags, this);
        return S_OK;
    } catch (...) {
        return CurrentException().SetErrorInfo();
    }
}

// Draws into an off-screen layer the size of `to`, converts that layer and only then composes it,
// so the target's own pixels are not converted.
HRESULT RenderDevice::DrawBitmap(IcmSourceSpace& source, const pmvImage::Dib& bitmap, const QRect& to,
                                 const QRect& from, std::uint32_t rop) {
    if (!m_target)
        return E_FAIL;
    try {
        m_target->check();
        std::shared_ptr<const pmvImage::ColourTransform> transform;
        if (Enabled()) {
            PeloxIcmTransform binding(*this, source);
            // The part is null, as a bitmap belongs to no image part. binding ends with this
            // block; the transform is kept, and a null one leaves the layer unconverted.
            transform = SetupIcm(nullptr, binding);
        }
        QImage layer(to.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        // The layer has its own origin: a `to` of 20 x 10 at (100, 50) is drawn at (0, 0) here and
        // put back at (100, 50) by compose.
        bitmap.drawTo(layer, QRect(QPoint(0, 0), to.size()), from, rop);
        if (transform)
            pmvImage::convertLayer(layer, *transform);
        m_target->compose(layer, to.topLeft(), QPainterPath());
        return S_OK;
    } catch (...) {
        return CurrentException().SetErrorInfo();
    }
}

bool RenderDevice::SourceMatchesDevice(IcmSourceSpace&, const pmvImage::IImage*) {
    return false;
}

ColorProfile::ProfilePtr RenderDevice::DeviceProfile() {
    // If GetDeviceProfile() throws, nothing is stored and the next call asks again.
    if (!m_deviceProfile)
        m_deviceProfile = GetDeviceProfile();
    return m_deviceProfile;
}

ColorProfile::ProfilePtr RenderDevice::ProofProfile() {
    if (NoProof())
        return nullptr;
    if (!m_proofProfile)
        m_proofProfile = GetProofProfile();
    return m_proofProfile;
}

ColorSpacePtr RenderDevice::GetProofColorSpace() {
    // Without a proof the space stays null, so callers must allow for null.
    if (!m_proofSpace && !NoProof())
        m_proofSpace = MakeProfileSpace(ProofProfile());
    return m_proofSpace;
}

ColorProfile::ProfilePtr RenderDevice::GetProofProfile() {
    // ProofProfile() gets here only when a subclass answers NoProof() with false but does not
    // override this method.
    throw CMyException(E_UNEXPECTED, "E_UNEXPECTED");
}

sRgbDevice::sRgbDevice(pmvImage::RenderTarget& target) : RenderDevice(&target, false) {}

ColorProfile::ProfilePtr sRgbDevice::GetDeviceProfile() {
    return srgbProfile();
}

// A target that is no screen becomes null here, so the object is still made but its drawing calls
// answer E_FAIL.
DisplayDevice::DisplayDevice(pmvImage::RenderTarget& target)
    : RenderDevice(isScreen(target) ? &target : nullptr, ColorManagementSettings::SoftProofing()) {}

ColorProfile::ProfilePtr DisplayDevice::GetDeviceProfile() {
    const QByteArray monitor = ApplicationMonitorProfile();
    return monitor.isEmpty() ? srgbProfile() : std::make_shared<ColorProfile::Profile>(monitor, kMonitorName);
}

ColorProfile::ProfilePtr DisplayDevice::GetProofProfile() {
    return CurrentOutputProfile();
}

ThePrinterDevice::ThePrinterDevice(pmvImage::RenderTarget& target, int align)
    : PrinterDevice(isPrintable(target) ? &target : nullptr, false), m_align(align) {}

ColorProfile::ProfilePtr ThePrinterDevice::GetDeviceProfile() {
    return CurrentOutputProfile();
}

bool ThePrinterDevice::SourceMatchesDevice(IcmSourceSpace& source, const pmvImage::IImage* part) {
    // Kept after the first question, so later parts are compared without building the space again.
    if (!m_deviceSpace)
        m_deviceSpace = MakeProfileSpace(DeviceProfile());
    return source.IsSameSpace(part, m_deviceSpace);
}

sRgbPrinterDevice::sRgbPrinterDevice(pmvImage::RenderTarget& target) : PrinterDevice(&target, false) {}

ColorProfile::ProfilePtr sRgbPrinterDevice::GetDeviceProfile() {
    return srgbProfile();
}
