// The colour spaces of the seeded job's image types as render devices use
// them: a stored profile, a type switched to another working space, one
// cache for all source spaces of the document, and a type without colour
// space.
#include "document/tests/db/JobFixture.h"
#include "render/colour/DocumentIcmCache.h"
#include "render/colour/IcmErrors.h"
#include "render/tests/RenderFixtures.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace fixtures;

namespace {

class DocumentColourSpaces : public JobFixture {
protected:
    DocumentColourSpaces() : JobFixture(QStringLiteral("colour")) {}

    void SetUp() override {
        JobFixture::SetUp();
        ASSERT_TRUE(m_profile.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_profile.path());
        ColorManagementSettings::SetEnabled(true);
        SetPrintOutput(output);
    }
    void TearDown() override {
        SetPrintOutput(nullptr);
        JobFixture::TearDown();
    }

    // The chart of `imageType` printed; its colours, or the render's code.
    HRESULT Print(int imageType, std::vector<QRgb>& colours) {
        const Drawn printed = printCharts(document, {imageType});
        colours = partColours(printed.image, 0);
        return printed.hr;
    }

    // transicc's colours of the chart from the profile of working space `id`
    // into Rec. 709.
    std::vector<std::array<double, 3>> FromWorkingSpace(int id) {
        const QString path = m_profile.filePath(QStringLiteral("space%1.icc").arg(id));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(MakeWorkingSpaceProfile(WorkingSpaceDefinitionOf(id)));
        file.close();
        return transicc(transiccArguments(path, kRec709File), chartColours());
    }

    std::shared_ptr<ChosenPrintOutput> output = std::make_shared<ChosenPrintOutput>(kAdobeName);

private:
    QTemporaryDir m_profile;
};

} // namespace

TEST_F(DocumentColourSpaces, ATypeStoringAProfileRendersThroughIt) {
    ASSERT_TRUE(backend->ImageResources().SetColorProfileFile(QStringLiteral("sRGB.icc"), kIndividualType));
    ASSERT_EQ(document.GetColorSpace(kIndividualType), kColorSpaceStoredProfile);
    std::vector<QRgb> colours;
    ASSERT_EQ(Print(kIndividualType, colours), S_OK);
    const auto expected = transicc(transiccArguments(kSrgbFile, kAdobeFile), chartColours());
    EXPECT_EQ(offColours(colours, expected, 1), 0);
}

TEST_F(DocumentColourSpaces, ATypeSwitchedFromOneToTwoRendersWithTwoAfterIcmChanged) {
    output->profile = kRec709Name;
    ASSERT_TRUE(backend->ImageResources().SetColorSpace(kWorkingSpaceSrgb, kIndividualType));
    std::vector<QRgb> colours;
    ASSERT_EQ(Print(kIndividualType, colours), S_OK);
    EXPECT_EQ(offColours(colours, FromWorkingSpace(kWorkingSpaceSrgb), 1), 0);

    QSignalSpy changed(&document, &TheDocumentSignals::icmChanged);
    ASSERT_TRUE(backend->ImageResources().SetColorSpace(kWorkingSpaceAdobeRgb, kIndividualType));
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(Print(kIndividualType, colours), S_OK);
    EXPECT_EQ(offColours(colours, FromWorkingSpace(kWorkingSpaceAdobeRgb), 1), 0);
}

TEST_F(DocumentColourSpaces, TwoSourceSpacesShareOneCache) {
    ASSERT_TRUE(backend->ImageResources().SetColorSpace(kWorkingSpaceAdobeRgb, kGroupType));
    ImageSourceSpace first(&document), second(&document);
    auto picture = chartPicture(kGroupType);
    const ColorSpacePtr a = first.GetColorSpace(picture.get());
    const ColorSpacePtr b = second.GetColorSpace(picture.get());
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(DocumentIcmCache::ForDocument(&document), DocumentIcmCache::ForDocument(&document));
    EXPECT_EQ(document.findChildren<DocumentIcmCache*>().size(), 1);
}

TEST_F(DocumentColourSpaces, ATypeWithColourSpaceZeroFailsWithUnexpected) {
    ASSERT_EQ(document.GetColorSpace(kIndividualType), kColorSpaceNotSet);
    std::vector<QRgb> colours;
    EXPECT_EQ(Print(kIndividualType, colours), E_UNEXPECTED);
}
