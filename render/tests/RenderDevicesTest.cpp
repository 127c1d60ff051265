// Render devices drawing job pictures: conversions that agree with transicc
// (a stored profile, every working space, soft proofing), pictures already
// in the printer's space, colour management off, the targets each device
// takes, failures with their codes and texts, and one transform for a page
// of many parts.
#include "base/errors/CurrentException.h"
#include "base/errors/Exception.h"
#include "imaging/design/BarcodesFills.h"
#include "imaging/bitmap/Dib.h"
#include "render/colour/ColorSpace.h"
#include "render/colour/IcmErrors.h"
#include "render/tests/RenderFixtures.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QTemporaryDir>

using namespace fixtures;

namespace {

class RenderDevices : public RenderDeviceFixture {};

QString errorText() {
    const std::optional<ErrorInfo> info = TakeThreadErrorInfo();
    return info ? info->description : QString();
}

} // namespace

TEST_F(RenderDevices, AChartOfATypeStoringSrgbPrintsAsTransiccConvertsIt) {
    backend->spaces[kIndividualType] = kColorSpaceStoredProfile;
    backend->profiles[kIndividualType] = fileBytes(kSrgbFile);
    for (int intent : {kIntentPerceptual, kIntentRelativeColorimetric}) {
        ColorManagementSettings::SetIntent(intent);
        const Drawn printed = printCharts(document, {kIndividualType});
        ASSERT_EQ(printed.hr, S_OK) << errorText().toStdString();
        const auto expected = transicc(transiccArguments(kSrgbFile, kAdobeFile, intent), chartColours());
        ASSERT_EQ(expected.size(), 256u) << "transicc gave no answer";
        EXPECT_EQ(offColours(partColours(printed.image, 0), expected, 1), 0) << "intent " << intent;
        EXPECT_EQ(printed.transforms, 1);
    }
}

TEST_F(RenderDevices, EachWorkingSpaceConvertsAsItsOwnProfileDoesInTransicc) {
    output->profile = kRec709Name;
    QTemporaryDir folder;
    for (int id = kFirstWorkingSpace; id <= kLastWorkingSpace; ++id) {
        const QString saved = folder.filePath(QStringLiteral("space%1.icc").arg(id));
        {
            QFile file(saved);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(MakeWorkingSpaceProfile(WorkingSpaceDefinitionOf(id)));
        }
        backend->spaces[kIndividualType] = id;
        document.icmChanged();
        const Drawn printed = printCharts(document, {kIndividualType});
        ASSERT_EQ(printed.hr, S_OK) << errorText().toStdString();
        const auto expected = transicc(transiccArguments(saved, kRec709File), chartColours());
        ASSERT_EQ(expected.size(), 256u);
        EXPECT_EQ(offColours(partColours(printed.image, 0), expected, 1), 0) << "working space " << id;
    }
}

TEST_F(RenderDevices, APictureInThePrintersOwnProfileReachesItUnconverted) {
    backend->spaces[kIndividualType] = kColorSpaceStoredProfile;
    backend->profiles[kIndividualType] = fileBytes(kAdobeFile);
    backend->spaces[kGroupType] = kWorkingSpaceSrgb;
    const Drawn printed = printCharts(document, {kIndividualType, kGroupType});
    ASSERT_EQ(printed.hr, S_OK) << errorText().toStdString();
    EXPECT_EQ(partColours(printed.image, 0), chartColours());
    EXPECT_NE(partColours(printed.image, 1), chartColours());
    EXPECT_EQ(printed.transforms, 1); // the sRGB part's only
}

TEST_F(RenderDevices, AVersion4PrinterProfileIsComparedByItsMultiLocalisedDescription) {
    // colord's profiles keep their texts as "mluc": "Apple RGB" names
    // working space 3, so its pictures reach the printer unconverted.
    output->profile = QStringLiteral("colord/AppleRGB.icc");
    backend->spaces[kIndividualType] = kWorkingSpaceAppleRgb;
    backend->spaces[kGroupType] = kColorSpaceStoredProfile;
    backend->profiles[kGroupType] = fileBytes(QStringLiteral("/usr/share/color/icc/colord/AppleRGB.icc"));
    const Drawn printed = printCharts(document, {kIndividualType, kGroupType});
    ASSERT_EQ(printed.hr, S_OK) << errorText().toStdString();
    EXPECT_EQ(partColours(printed.image, 0), chartColours());
    EXPECT_EQ(partColours(printed.image, 1), chartColours());
    EXPECT_EQ(printed.transforms, 0);
}

TEST_F(RenderDevices, StoredProfilesAreReadInMemoryWithoutTemporaryFiles) {
    QTemporaryDir temporary;
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", temporary.path().toLocal8Bit());
    backend->spaces[kIndividualType] = kColorSpaceStoredProfile;
    backend->profiles[kIndividualType] = fileBytes(kSrgbFile);
    EXPECT_EQ(printCharts(document, {kIndividualType}).hr, S_OK) << errorText().toStdString();
    EXPECT_TRUE(QDir(temporary.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    qputenv("TMPDIR", oldTemporary);
}

TEST_F(RenderDevices, WithColourManagementOffNothingIsConvertedAndNoProfileIsAsked) {
    ColorManagementSettings::SetEnabled(false);
    output->profile.clear(); // would fail if asked
    backend->spaces[kIndividualType] = kWorkingSpaceAdobeRgb;
    for (const Drawn& drawn :
         {printCharts(document, {kIndividualType, 0}), showCharts(document, {kIndividualType, 0})}) {
        EXPECT_EQ(drawn.hr, S_OK);
        EXPECT_EQ(partColours(drawn.image, 0), chartColours());
        EXPECT_EQ(partColours(drawn.image, 1), chartColours());
        EXPECT_EQ(drawn.transforms, 0);
    }
    EXPECT_EQ(output->profileQuestions, 0);
    EXPECT_EQ(backend->colorSpaceQuestions, 0);
}

TEST_F(RenderDevices, ASoftProofingDisplayShowsTheOutputOnTheMonitor) {
    ColorManagementSettings::SetSoftProofing(true);
    backend->spaces[kIndividualType] = kColorSpaceStoredProfile;
    backend->profiles[kIndividualType] = fileBytes(kSrgbFile);
    const Drawn shown = showCharts(document, {kIndividualType}); // offscreen: the monitor is sRGB
    ASSERT_EQ(shown.hr, S_OK) << errorText().toStdString();
    const auto expected = transicc(transiccArguments(kSrgbFile, QStringLiteral("*sRGB")) +
                                           QStringList{QStringLiteral("-p") + kAdobeFile, QStringLiteral("-m1")},
                                   chartColours());
    ASSERT_EQ(expected.size(), 256u);
    EXPECT_EQ(offColours(partColours(shown.image, 0), expected, 1), 0);
}

TEST_F(RenderDevices, APictureWithoutSourceSpaceIsShownAsInTheOutputSpaceAndPrintedUnconverted) {
    backend->spaces[kIndividualType] = kColorSpaceNone;
    for (bool softProofing : {false, true}) {
        ColorManagementSettings::SetSoftProofing(softProofing);
        const Drawn shown = showCharts(document, {kIndividualType});
        const Drawn printed = printCharts(document, {kIndividualType});
        ASSERT_EQ(shown.hr, S_OK) << errorText().toStdString();
        ASSERT_EQ(printed.hr, S_OK) << errorText().toStdString();
        const auto expected = transicc(transiccArguments(kAdobeFile, QStringLiteral("*sRGB")), chartColours());
        EXPECT_EQ(offColours(partColours(shown.image, 0), expected, 1), 0) << "soft proofing " << softProofing;
        EXPECT_EQ(partColours(printed.image, 0), chartColours());
    }
    EXPECT_GE(backend->colorSpaceQuestions, 4); // "none" is asked again every time
}

TEST_F(RenderDevices, APageOfThreeHundredPartsOfOneTypeMakesOneTransform) {
    backend->spaces[kIndividualType] = kWorkingSpaceAdobeRgb;
    const Drawn printed = printCharts(document, std::vector<int>(300, kIndividualType));
    ASSERT_EQ(printed.hr, S_OK);
    EXPECT_EQ(printed.transforms, 1);
    EXPECT_EQ(partColours(printed.image, 299), partColours(printed.image, 0));
}

TEST_F(RenderDevices, EachDeviceTakesItsKindsOfTarget) {
    QImage bitmap = whitePage(1);
    QPicture recording;
    QPainter onRecording(&recording);
    QTemporaryDir folder;
    QPdfWriter pdf(folder.filePath(QStringLiteral("page.pdf")));
    QPainter onPdf(&pdf);
    RenderTarget bitmapTarget(bitmap, 96, 96), recordingTarget(onRecording), pdfTarget(onPdf);
    struct Case {
        const char* what;
        RenderTarget& target;
        bool display, printer;
    };
    const Case cases[] = {{"a bitmap (a screen's memory)", bitmapTarget, true, true},
                          {"a PDF file", pdfTarget, false, true},
                          {"a recorded drawing", recordingTarget, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayDevice(c.target).HasTarget(), c.display) << c.what;
        EXPECT_EQ(ThePrinterDevice(c.target, 1).HasTarget(), c.printer) << c.what;
        EXPECT_TRUE(sRgbDevice(c.target).HasTarget()) << c.what;
        EXPECT_TRUE(sRgbPrinterDevice(c.target).HasTarget()) << c.what;
    }
    // A refused target is left as it was.
    DisplayDevice refused(pdfTarget);
    auto page = chartPage({0});
    sRgbSourceSpace source;
    EXPECT_EQ(draw(refused, source, *page), E_FAIL);
}

TEST_F(RenderDevices, FailuresAnswerTheirCodeAndText) {
    QTemporaryDir folder;
    const QString broken = folder.filePath(QStringLiteral("broken.icc"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a profile at all");
    }
    struct Case {
        const char* what;
        QString profile;
        int colorSpace;
        HRESULT hr;
        QString text;
    };
    const Case cases[] = {
            {"no output profile", QString(), kWorkingSpaceSrgb, kHrInvalidProfile,
             QStringLiteral("No colour profile is chosen for the print output")},
            {"a broken output profile", broken, kWorkingSpaceSrgb, kHrInvalidProfile,
             QStringLiteral("The colour profile \"%1\" cannot be read").arg(broken)},
            {"a missing output profile", QStringLiteral("nowhere.icc"), kWorkingSpaceSrgb, kHrFileNotFound,
             QStringLiteral("The colour profile \"nowhere.icc\" cannot be found")},
            {"a type without colour space", kAdobeName, kColorSpaceNotSet, E_UNEXPECTED,
             QStringLiteral("Image type -1 has no colour space set in the job")},
    };
    for (const Case& c : cases) {
        output->profile = c.profile;
        backend->spaces[kIndividualType] = c.colorSpace;
        document.icmChanged();
        EXPECT_EQ(printCharts(document, {kIndividualType}).hr, c.hr) << c.what;
        EXPECT_EQ(errorText(), c.text) << c.what;
    }
}

TEST_F(RenderDevices, TheOutputProfileIsAskedOncePerDevice) {
    backend->spaces[kIndividualType] = kWorkingSpaceSrgb;
    auto page = chartPage({kIndividualType});
    QImage first = whitePage(1);
    RenderTarget target(first, 96, 96);
    ThePrinterDevice device(target, 1);
    ImageSourceSpace source(&document);
    ASSERT_EQ(draw(device, source, *page), S_OK);
    output->profile = QStringLiteral("sRGB.icc");
    first.fill(Qt::white);
    ASSERT_EQ(draw(device, source, *page), S_OK);
    EXPECT_EQ(output->profileQuestions, 1);
    const Drawn next = printCharts(document, {kIndividualType});
    ASSERT_EQ(next.hr, S_OK);
    EXPECT_NE(partColours(next.image, 0), partColours(first, 0)); // the new device prints to sRGB.icc
}

TEST_F(RenderDevices, BitmapsAreDrawnAsSrgbThroughTheDevice) {
    QTemporaryDir folder;
    const QString srgb = folder.filePath(QStringLiteral("srgb.icc"));
    {
        QFile file(srgb);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(MakeWorkingSpaceProfile(WorkingSpaceDefinitionOf(kWorkingSpaceSrgb)));
    }
    output->profile = kRec709Name;
    auto picture = chartPicture(0);
    QImage image = whitePage(1);
    RenderTarget target(image, 96, 96);
    ThePrinterDevice device(target, 1);
    sRgbSourceSpace source;
    ASSERT_EQ(device.DrawBitmap(source, *picture->bitmap(), QRect(0, 0, kSide, kSide), QRect(), 0x00CC0020), S_OK)
            << errorText().toStdString();
    const auto expected = transicc(transiccArguments(srgb, kRec709File), chartColours());
    EXPECT_EQ(offColours(partColours(image, 0), expected, 1), 0);
}

TEST(ImageIcmKey, WhatCountsAsAnImageType) {
    auto fill = Fill::make();
    fill->setNamedValue(kIcmKeyName, Variant::FromI4(-1));
    struct Case {
        const char* what;
        Variant value; // VT_EMPTY: none set
        std::optional<int> key;
    };
    const Case cases[] = {{"missing", Variant(), std::nullopt},
                          {"zero", Variant::FromI4(0), std::nullopt},
                          {"a type", Variant::FromI4(-2), -2},
                          {"a short", Variant::FromI2(-1), -1},
                          {"a number in text", Variant::FromBstr(QStringLiteral("-1")), -1},
                          {"a text that is no number", Variant::FromBstr(QStringLiteral("portrait")), std::nullopt},
                          {"a real", Variant::FromR8(2.0), 2}};
    for (const Case& c : cases) {
        auto picture = chartPicture(0);
        if (c.value.vt != VT_EMPTY)
            picture->setNamedValue(kIcmKeyName, c.value);
        EXPECT_EQ(ReadImageIcmKey(picture.get()), c.key) << c.what;
    }
    EXPECT_EQ(ReadImageIcmKey(fill.get()), std::nullopt) << "not a bitmap image";
    EXPECT_EQ(ReadImageIcmKey(nullptr), std::nullopt);
    auto huge = chartPicture(0);
    huge->setNamedValue(kIcmKeyName, Variant::FromR8(1e20));
    EXPECT_THROW(ReadImageIcmKey(huge.get()), CMyException);
}
