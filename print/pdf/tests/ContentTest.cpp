// Content streams: the operators that draw an image, its resource names, and
// a content as a compressed stream in the file.
#include "PdfTestSupport.h"

#include "print/pdf/Content.h"
#include "print/pdf/Document.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pdf;
using namespace pdftest;

namespace {

constexpr ObjectRef kImage{3};

TEST(PdfContent, DrawingWritesTheTransformOnlyWhenNeeded) {
    const struct {
        const char* what;
        double x, y, width, height, rotation;
        QByteArray text;
    } cases[] = {
            {"unit square", 0, 0, 1, 1, 0, "/Img1 Do\r\n"},
            {"letter page", 0, 0, 612, 792, 0, "q\r\n612 0 0 792 0 0 cm\r\n/Img1 Do\r\nQ\r\n"},
            {"half turn", 0, 0, 1, 1, 0.5, "q\r\n-1 0 -0 -1 0 0 cm\r\n/Img1 Do\r\nQ\r\n"},
            {"quarter turn", 0, 0, 1, 1, 0.25, "q\r\n0 1 -1 0 0 0 cm\r\n/Img1 Do\r\nQ\r\n"},
            {"three quarters", 0, 0, 1, 1, 0.75, "q\r\n0 -1 1 0 0 0 cm\r\n/Img1 Do\r\nQ\r\n"},
            {"moved, scaled, then turned", 10.5, 20, 100, 50, 0.5,
             "q\r\n100 0 0 50 10.5 20 cm\r\n-1 0 -0 -1 0 0 cm\r\n/Img1 Do\r\nQ\r\n"},
            {"an eighth turn", 0, 0, 1, 1, 0.125,
             "q\r\n0.707107 0.707107 -0.707107 0.707107 0 0 cm\r\n/Img1 Do\r\nQ\r\n"},
    };
    for (const auto& c : cases) {
        Content content(612, 792);
        content.DrawXObject(kImage, c.x, c.y, c.width, c.height, c.rotation);
        EXPECT_EQ(content.Text(), c.text) << c.what;
    }
}

TEST(PdfContent, ImagesAreNamedInOrderOfFirstUse) {
    Content content(100, 100);
    content.DrawXObject(ObjectRef{9}, 0, 0, 1, 1, 0);
    content.DrawXObject(ObjectRef{4}, 0, 0, 1, 1, 0);
    content.DrawXObject(ObjectRef{9}, 0, 0, 1, 1, 0);
    EXPECT_EQ(content.Text(), QByteArray("/Img1 Do\r\n/Img2 Do\r\n/Img1 Do\r\n"));
    const std::map<ObjectRef, QByteArray> expected{{ObjectRef{4}, "Img2"}, {ObjectRef{9}, "Img1"}};
    EXPECT_EQ(content.ImageNames(), expected);
}

TEST(PdfContent, FileHoldsTheCompressedOperators) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("turned.pdf"));
    {
        Document doc(path, 1.5);
        const ImageRef image = doc.AddJpeg(GoldenPath(QStringLiteral("pixel.jpg")), false, ImageOptions());
        Page page(200, 100);
        page.DrawXObject(image.object, 0, 0, 200, 100, 0.5);
        doc.AddPage(page, 1);
        Page blank(200, 100);
        doc.AddPage(blank, 1);
        doc.Close();
    }
    ExpectValidPdf(path);
    EXPECT_EQ(PageContent(path, 1), QByteArray("q\r\n200 0 0 100 0 0 cm\r\n-1 0 -0 -1 0 0 cm\r\n/Img1 Do\r\nQ\r\n"));
    EXPECT_EQ(PageContent(path, 2), QByteArray());
}

} // namespace
