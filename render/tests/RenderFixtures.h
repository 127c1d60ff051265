#pragma once
// What the render device tests share: a job whose image types have the
// colour spaces and stored profiles a test gives them, a print output whose
// profile a test chooses (counting how often it is asked), pages of
// 16 x 16 colour charts (tests/support/Transicc.h: their colours and
// transicc's answers for them).
#include "document/TheDocument.h"
#include "document/tests/TestBackend.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Graphics.h"
#include "imaging/drawing/RenderTarget.h"
#include "render/RenderDevices.h"
#include "render/colour/SourceSpaces.h"
#include "render/tests/ChosenPrintOutput.h"
#include "render/tests/SettingsFixture.h"
#include "tests/support/Transicc.h"

#include <QFile>

#include <array>
#include <atomic>
#include <map>
#include <vector>

namespace fixtures {

using namespace pmvImage;

const QString kSrgbFile = QStringLiteral("/usr/share/color/icc/sRGB.icc");
const QString kAdobeName = QStringLiteral("compatibleWithAdobeRGB1998.icc");
const QString kAdobeFile = QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
// An output profile whose curves have a linear toe: near black, where a pure
// power curve is steep, 8-bit and floating-point conversions into it agree.
const QString kRec709Name = QStringLiteral("colord/Rec709.icc");
const QString kRec709File = QStringLiteral("/usr/share/color/icc/colord/Rec709.icc");
constexpr int kSide = 16;
constexpr int kIndividualType = -1;
constexpr int kGroupType = -2;

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A job whose types have the colour spaces of `spaces` and the profiles of
// `profiles` (bytes), asked through the document.
class ColourBackend : public TestBackend {
public:
    using TestBackend::TestBackend;
    std::map<int, int> spaces;
    std::map<int, QByteArray> profiles;
    int colorSpaceQuestions = 0;

    int GetColorSpace(int imageType) override {
        ++colorSpaceQuestions;
        const auto found = spaces.find(imageType);
        return found == spaces.end() ? kColorSpaceNotSet : found->second;
    }
    bool WriteColorProfile(ColorProfile::ProfileStream& writer, int imageType) override {
        const auto found = profiles.find(imageType);
        if (spaces[imageType] != kColorSpaceStoredProfile || found == profiles.end())
            return false;
        return writer.Write(found->second.constData(), found->second.size());
    }
};

// The chart as a job picture of an image type (0: no type).
inline std::shared_ptr<BitmapGraphic> chartPicture(int imageType) {
    QImage chart(kSide, kSide, QImage::Format_RGB32);
    for (int i = 0; i < kSide * kSide; ++i)
        chart.setPixel(i % kSide, i / kSide, chartColour(i));
    auto dib = Dib::make();
    dib->attachBitmap(chart);
    auto picture = BitmapGraphic::make();
    picture->setBitmap(dib);
    if (imageType != 0)
        picture->setNamedValue(kIcmKeyName, Variant::FromI4(imageType));
    return picture;
}

// A page of charts in a row, one device pixel to a unit.
inline std::shared_ptr<Composite> chartPage(const std::vector<int>& imageTypes) {
    auto page = Composite::make();
    MeasuredSize size;
    size.units = UnitsAbstract;
    size.width = kSide * double(imageTypes.size());
    size.height = kSide;
    page->setSize(size);
    for (std::size_t i = 0; i < imageTypes.size(); ++i)
        page->addChild(QString(), QString(),
                       TPmvFrame::Make(UnitsAbstract, kSide * (i + 0.5), kSide / 2.0, kSide, kSide), ClipRecord(),
                       chartPicture(imageTypes[i]));
    return page;
}

inline QImage whitePage(int parts) {
    QImage image(kSide * parts, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// The page drawn by the device onto its target.
inline HRESULT draw(RenderDevice& device, IcmSourceSpace& source, Composite& page) {
    const MeasuredSize size = page.size();
    const TPmvFrame frame = TPmvFrame::Make(UnitsAbstract, size.width / 2, size.height / 2, size.width, size.height);
    FrameMapping mapping;
    mapping.Set(frame, Rect{0, 0, int(size.width), int(size.height)});
    ClipRecord clip;
    clip.kind = 1;
    clip.frame = frame;
    return device.Render(source, page, mapping, frame, clip, 0);
}

// A page of charts drawn by a fresh device of kind Device (made with the
// target and `extra`): the render's code, the page and the transforms made.
struct Drawn {
    HRESULT hr = S_OK;
    QImage image;
    int transforms = 0;
};

template <class Device, class... Extra>
Drawn drawCharts(CTheDocument& document, const std::vector<int>& imageTypes, Extra... extra) {
    auto page = chartPage(imageTypes);
    Drawn drawn;
    drawn.image = whitePage(int(imageTypes.size()));
    RenderTarget target(drawn.image, 96, 96);
    Device device(target, extra...);
    ImageSourceSpace source(&document);
    drawn.hr = draw(device, source, *page);
    drawn.transforms = device.TransformsMade();
    return drawn;
}

inline Drawn printCharts(CTheDocument& document, const std::vector<int>& imageTypes) {
    return drawCharts<ThePrinterDevice>(document, imageTypes, 1);
}

inline Drawn showCharts(CTheDocument& document, const std::vector<int>& imageTypes) {
    return drawCharts<DisplayDevice>(document, imageTypes);
}

// The colours of part `part` of a drawn page, in chart order.
inline std::vector<QRgb> partColours(const QImage& image, int part) {
    std::vector<QRgb> colours;
    for (int i = 0; i < kSide * kSide; ++i)
        colours.push_back(image.pixel(part * kSide + i % kSide, i / kSide));
    return colours;
}

// transicc's arguments for a conversion, bounded: colours outside the
// output's gamut are clipped, as in 8 bits.
inline QStringList transiccArguments(const QString& from, const QString& to, int intent = 0) {
    return {QStringLiteral("-i") + from, QStringLiteral("-o") + to, QStringLiteral("-t%1").arg(intent),
            QStringLiteral("-s")};
}

// How many colours differ from transicc's by more than `levels`.
inline int offColours(const std::vector<QRgb>& ours, const std::vector<std::array<double, 3>>& theirs, int levels) {
    if (ours.size() != theirs.size())
        return int(ours.size());
    int off = 0;
    for (std::size_t i = 0; i < ours.size(); ++i)
        if (!withinLevels(ours[i], theirs[i], levels))
            ++off;
    return off;
}

// A document over a ColourBackend, colour management on, and the print
// output's profile chosen.
class RenderDeviceFixture : public SettingsFixture {
protected:
    RenderDeviceFixture() : backend(std::make_shared<ColourBackend>(nullptr, 1)), document(backend) {}
    void SetUp() override {
        SettingsFixture::SetUp();
        ColorManagementSettings::SetEnabled(true);
        SetPrintOutput(output);
    }

    std::shared_ptr<ColourBackend> backend;
    CTheDocument document;
    std::shared_ptr<ChosenPrintOutput> output = std::make_shared<ChosenPrintOutput>(kAdobeName);
};

} // namespace fixtures
