// The document's image methods with logic of their own, over a test
// back-end: the stored-path tests, display names, heights, the
// height-proportional crop and the image commands.
#include "document/TheDocument.h"

#include "base/errors/Exception.h"
#include "document/fields/ImageInfoSource.h"
#include "document/tests/TestBackend.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Answers what the image methods ask for and records the calls that the commands make. Apart from
// IsImage and GetSubjectHeight, the overrides ignore the id they get, so the same number, file
// name, marks and crop come back for any image.
class ImageBackend : public TestBackend {
public:
    using TestBackend::TestBackend;
    QList<int> draftTypes;
    int findImageCalls = 0;
    ImageMarks marks;
    QMap<QString, QString> subjectHeights;
    ImageCropScale crop;

    // The plain TestBackend leaves the draft size command 32881 disabled; answering true here is
    // what lets the command test run it.
    bool CanChooseDraftSize() override { return true; }
    bool ChooseDraftSize(int imageType) override {
        draftTypes << imageType;
        return true;
    }
    // The command test expects this same -1 to arrive in draftTypes, which shows that the default
    // type is passed on unchanged.
    int GetDefaultImageType() override { return -1; }
    bool FindImage() override {
        ++findImageCalls;
        return true;
    }
    bool IsImage(const QString& id) override { return id == QLatin1String("7"); }
    int GetImageNumber(const QString&) override { return 3; }
    QString GetImagePathFileName(const QString&) override { return QStringLiteral("/photos/IMG_0003.JPG"); }
    ImageFileNames GetImageFileName(const QString&, bool withExtension) override {
        return {withExtension ? QStringLiteral("IMG_0003.JPG") : QStringLiteral("IMG_0003"), QString()};
    }
    // The three nonzero arguments show which position feeds which letter of the display name: the
    // first gives R-3, the fourth I+5 and the sixth S+2.
    ImageColorCorrection GetImageColorCorrection(const QString&) override {
        return ImageColorCorrection(-3, 0, 0, 5, 0, 2);
    }
    ImageMarks GetImageMarks(const QString&) override { return marks; }
    ImageCropScale GetImageCropScale(const QString&, const QString&) override { return crop; }
    // An id that is not in the map gives an empty height, which stands for a subject without one.
    QString GetSubjectHeight(const QString& id) override { return subjectHeights.value(id); }
};

class ImageMethods : public ::testing::Test {
protected:
    ImageMethods() : backend(std::make_shared<ImageBackend>(nullptr, 1)), document(backend) {}
    // Must stay declared before document: members are initialised in declaration order, and the
    // document is constructed from this pointer.
    std::shared_ptr<ImageBackend> backend;
    CTheDocument document;
};

TEST(ImagePathTests, AbsoluteAndIncompleteUncPaths) {
    struct Case {
        const char* path;
        bool absolute;
        bool incompleteUnc;
    };
    // Each backslash is doubled in the literals, so the fourth row is \\server. A drive letter
    // needs a separator after the colon to be absolute. A UNC path with a server but no share is
    // incomplete, yet a single trailing separator, as in \\server\, is not reported as incomplete
    // while a double one is.
    const Case cases[] = {
            {"C:file.jpg", false, false},
            {"C:\\photos", true, false},
            {"c:/photos", true, false},
            {"\\\\server", true, true},
            {"\\\\server\\share", true, false},
            {"\\\\server\\\\", true, true},
            {"\\\\server\\", true, false},
            {"\\\\", false, true},
            {"\\\\\\x", true, true},
            {"//server/share", true, false},
            {"/srv/photos", true, false},
            {"ab", false, false},
            {"photos/a.jpg", false, false},
            {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTheDocument::IsAbsolutePath(QString::fromUtf8(c.path)), c.absolute) << c.path;
        EXPECT_EQ(CTheDocument::IsIncompleteUncPath(QString::fromUtf8(c.path)), c.incompleteUnc) << c.path;
    }
}

TEST_F(ImageMethods, DisplayNamesFollowTheImageNameFormat) {
    // @no becomes 3 and @tag the file name without its extension. With no image the tags turn
    // empty but the literal text stays, which leaves two spaces and the brackets.
    backend->sets.ImageTags.Code.Value = QStringLiteral("@no @tag (@corrections)");
    EXPECT_EQ(document.GetImageDisplayName(QStringLiteral("7")), QStringLiteral("3 IMG_0003 (I+5/C0/R-3/G0/B0/S+2)"));
    // No image: no naming information.
    EXPECT_EQ(document.GetEmptyImageDisplayName(), QStringLiteral("  ()"));
    backend->sets.ImageTags.Code.Value.clear();
    EXPECT_EQ(document.GetImageDisplayName(QStringLiteral("7")), document.GetEmptyImageDisplayName());
}

TEST_F(ImageMethods, HeightsReadCodesFeetAndInches) {
    EXPECT_EQ(document.HeightToInches(QStringLiteral("5'6\"")), 66.0);
    EXPECT_EQ(document.HeightToInches(QStringLiteral("48")), 48.0);
    EXPECT_EQ(document.HeightToInches(QString()), 0.0);
    // Two letters with their heights form a scale: A is 48 inches and E is 60. C lies two of four
    // steps along, so 48 + 12 * 2 / 4 = 54.
    backend->heights = {QChar('A'), QStringLiteral("4'0"), QChar('E'), QStringLiteral("5'0")};
    EXPECT_EQ(document.HeightToInches(QStringLiteral("C")), 54.0);
}

TEST_F(ImageMethods, TheCropFollowsTheSubjectsHeights) {
    backend->crop.Normalise(0.1, 0.0, 1.0);
    backend->marks.Head = {0.9, false};
    backend->marks.Feet = {0.2, false};
    backend->subjectHeights.insert(QStringLiteral("1"), QStringLiteral("60"));
    backend->subjectHeights.insert(QStringLiteral("2"), QStringLiteral("5'0"));
    backend->subjectHeights.insert(QStringLiteral("3"), QStringLiteral("40"));
    // Image 7 belongs to subject 3, so 40 inches is the height to scale. The tallest in the list
    // is subject 1 with 60; subject 4 has no height, and subject 2 is not in the list.
    const QList<QPair<QString, QString>> subjects{{"1", "8"}, {"3", "7"}, {"4", "9"}};
    const ImageCropScale scaled = document.GetImageCropScaleForHeights(QStringLiteral("7"), 0.8, 0.3, subjects);
    // 40 of 60 inches over a span of 0.5 and marks 0.7 apart.
    const double scale = 40.0 * 0.5 / 60.0 / 0.7;
    // The scale is about 0.476 and is rounded to two decimals, 0.48. X is rounded from the
    // unrounded scale, 0.0476 to 0.05.
    EXPECT_NEAR(scaled.Scale, std::round(scale * 100) / 100, 1e-9);
    EXPECT_NEAR(scaled.X, std::round(0.1 * scale * 100) / 100, 1e-9);

    // Head below feet: the image's own crop.
    backend->marks.Head = {0.2, false};
    // The marks are now -0.7 apart, which would turn the scale negative.
    backend->marks.Feet = {0.9, false};
    EXPECT_EQ(document.GetImageCropScaleForHeights(QStringLiteral("7"), 0.8, 0.3, subjects), backend->crop);
}

TEST_F(ImageMethods, CommandsLookUpImagesAndOpenThePreviewsOfTheDefaultType) {
    ASSERT_TRUE(document.Commands().Query(32835).enabled);
    EXPECT_TRUE(document.Commands().Execute(32835));
    EXPECT_TRUE(document.Commands().Execute(32881));
    // Both commands end in ChooseDraftSize with the default type, one entry for each.
    EXPECT_EQ(backend->draftTypes, (QList<int>{-1, -1}));
    EXPECT_TRUE(document.Commands().Execute(35401));
    EXPECT_EQ(backend->findImageCalls, 1);
    try {
        CTheDocument::RaiseUnexpectedError();
        // Reached only if the call returns without throwing.
        FAIL();
    } catch (const CMyException& e) {
        EXPECT_EQ(e.GetHResult(), E_UNEXPECTED);
    }
    EXPECT_EQ(CTheDocument::GetColorManagedImageTypes(), (std::set<int>{-2, -1}));
}

} // namespace
