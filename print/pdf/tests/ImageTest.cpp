// JPEG image XObjects: embedded byte for byte and drawn on pages of their
// size, grey masks inverted, references to colour spaces and soft masks, and
// files that are no usable JPEG.
#include "PdfTestSupport.h"

#include "imaging/bitmap/Dib.h"
#include "print/pdf/Content.h"
#include "print/pdf/Document.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace pdf;
using namespace pdftest;

namespace {

ImageRef DrawOnPage(Document& doc, const ImageRef& image, double width, double height, unsigned copies) {
    Page page(width, height);
    page.DrawXObject(image.object, 0, 0, width, height, 0);
    doc.AddPage(page, copies);
    return image;
}

TEST(PdfImage, JpegIsEmbeddedOnceByteForByteOnPagesOfTheirSize) {
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("page.jpg"));
    const QByteArray bytes = WriteJpeg(jpeg, SmoothPicture(200, 300));
    const QString path = dir.filePath(QStringLiteral("pages.pdf"));
    {
        Document doc(path, 1.5);
        const ImageRef image = doc.AddJpeg(jpeg, false, ImageOptions());
        EXPECT_EQ(image.width, 200);
        EXPECT_EQ(image.height, 300);
        DrawOnPage(doc, image, 144, 216, 3);
        DrawOnPage(doc, image, 612, 792, 1);
        doc.Close();
    }
    ExpectValidPdf(path);

    const ToolResult info = RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                                QStringLiteral("-l"), QStringLiteral("4"), path});
    const QString sizes = QString::fromLatin1(info.out);
    for (const char* line :
         {"Page +1 size: +144 x 216 pts", "Page +3 size: +144 x 216 pts", "Page +4 size: +612 x 792 pts"})
        EXPECT_TRUE(sizes.contains(QRegularExpression(QLatin1String(line)))) << line << "\n" << qPrintable(sizes);

    // One image object, drawn on every page.
    const ToolResult list = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    const QStringList rows = QString::fromLatin1(list.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(rows.size(), 4) << list.out.constData();
    for (const QString& row : rows) {
        const QStringList columns = row.simplified().split(QLatin1Char(' '));
        EXPECT_EQ(columns.value(8), QStringLiteral("jpeg")) << qPrintable(row);
        EXPECT_EQ(columns.value(10) + QLatin1Char(' ') + columns.value(11), QStringLiteral("1 0")) << qPrintable(row);
    }
    const ToolResult extract =
            RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-j"), path, dir.filePath(QStringLiteral("out"))});
    ASSERT_EQ(extract.exitCode, 0) << qPrintable(extract.err);
    const QStringList extracted = QDir(dir.path()).entryList({QStringLiteral("out-*.jpg")});
    ASSERT_EQ(extracted.size(), 4);
    for (const QString& name : extracted)
        EXPECT_EQ(ReadFile(dir.filePath(name)), bytes) << qPrintable(name);
}

TEST(PdfImage, DictionaryNamesColourSpaceMaskAndSource) {
    QTemporaryDir dir;
    const QString grey = dir.filePath(QStringLiteral("grey.jpg"));
    const QString colour = dir.filePath(QStringLiteral("colour.jpg"));
    QImage greyPicture(8, 8, QImage::Format_Grayscale8);
    greyPicture.fill(90);
    WriteJpeg(grey, greyPicture);
    WriteJpeg(colour, SmoothPicture(8, 8));
    const QString path = dir.filePath(QStringLiteral("images.pdf"));
    const QByteArray profile = ReadFile(QStringLiteral("/usr/share/color/icc/sRGB.icc"));
    ASSERT_FALSE(profile.isEmpty());
    QByteArray pdf;
    {
        Document doc(path, 1.5);
        const ImageRef mask = doc.AddJpeg(grey, false, ImageOptions());                          // 1, 2
        const ObjectRef space = doc.AddICCColorSpace(profile.constData(), profile.size());       // 3, 4
        const ImageRef masked = doc.AddJpeg(colour, false, ImageOptions{space, mask.object});    // 5, 6
        const ImageRef greyInSpace = doc.AddJpeg(grey, false, ImageOptions{space, ObjectRef()}); // 7, 8
        const ImageRef linked = doc.AddJpeg(colour, true, ImageOptions());                       // 9
        EXPECT_EQ(linked.object, ObjectRef{9});
        for (const ImageRef& image : {mask, masked, greyInSpace, linked})
            DrawOnPage(doc, image, 8, 8, 1);
        doc.Close();
    }
    ExpectValidPdf(path);
    pdf = ReadFile(path);
    const QByteArray common = "\t/Type /XObject\r\n\t/Subtype /Image\r\n\t/Width 8\r\n\t/Height 8\r\n"
                              "\t/BitsPerComponent 8\r\n\t/Interpolate true\r\n";
    EXPECT_EQ(ObjectText(pdf, 1), "1 0 obj\r\n<<\r\n" + common +
                                          "\t/ColorSpace /DeviceGray\r\n\t/S /Alpha\r\n\t/Decode [ 1 0 ]\r\n"
                                          "\t/Filter /DCTDecode\r\n\t/Length 2 0 R\r\n>>\r\nstream\r\n" +
                                          ReadFile(grey) + "\r\nendstream\r\nendobj");
    EXPECT_TRUE(ObjectText(pdf, 5).contains(common + "\t/ColorSpace 3 0 R\r\n\t/SMask 1 0 R\r\n\t/Filter /DCTDecode"));
    EXPECT_TRUE(ObjectText(pdf, 7).contains(common + "\t/ColorSpace 3 0 R\r\n\t/S /Alpha\r\n\t/Decode [ 1 0 ]\r\n"));
    EXPECT_EQ(ObjectText(pdf, 9), "9 0 obj\r\n<<\r\n" + common +
                                          "\t/ColorSpace /DeviceRGB\r\n\t/FFilter /DCTDecode\r\n\t/F <<\r\n"
                                          "\t\t/Type /Filespec\r\n\t\t/F (" +
                                          QFile::encodeName(colour) +
                                          ")\r\n\t>>\r\n\t/Length 0\r\n>>\r\nstream\r\nendstream\r\nendobj");
}

TEST(PdfImage, FileThatIsNoUsableJpegGivesZeroAndWritesNothing) {
    QTemporaryDir dir;
    const QByteArray jpeg = ReadFile(GoldenPath(QStringLiteral("pixel.jpg")));
    const int frame = jpeg.indexOf("\xFF\xC0");
    ASSERT_GT(frame, 0);
    QByteArray fourComponents = jpeg;
    fourComponents[frame + 9] = 4;
    QByteArray twelveBits = jpeg;
    twelveBits[frame + 4] = 12;
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
            {"text", "not a picture"},
            {"PNG signature", "\x89PNG\r\n\x1a\n"},
            {"JPEG cut before its frame header", jpeg.left(frame)},
            {"four components", fourComponents},
            {"twelve-bit samples", twelveBits},
    };
    const QString path = dir.filePath(QStringLiteral("none.pdf"));
    Document doc(path, 1.5);
    for (const auto& c : cases) {
        const QString file = dir.filePath(QStringLiteral("bad.jpg"));
        ASSERT_TRUE(WriteFile(file, c.bytes));
        const ImageRef image = doc.AddJpeg(file, false, ImageOptions());
        EXPECT_TRUE(image.object.IsNull() && image.width == 0 && image.height == 0) << c.what;
    }
    EXPECT_TRUE(doc.AddJpeg(dir.filePath(QStringLiteral("missing.jpg")), false, ImageOptions()).object.IsNull());
    EXPECT_EQ(doc.NewObjectNumber(), ObjectRef{1}) << "a number was used";
    doc.WriteObjectAt(ObjectRef{1}, 0);
    doc.Close();
    ExpectValidPdf(path);
}

// The mask holds 255 - alpha, so the "Decode" [1 0] of grey images turns it
// back; rendered, the page shows the picture laid over white.
TEST(PdfImage, MaskedPictureRendersAsTheSourceOverWhite) {
    constexpr int kWidth = 96;
    constexpr int kHeight = 64;
    QImage source(kWidth, kHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            source.setPixel(x, y, qRgba(60 + x, 200 - y, 120 + x / 2, 255 * x / (kWidth - 1) * y / (kHeight - 1)));
    auto dib = pmvImage::Dib::make();
    dib->attachBitmap(source);
    const QImage mask = dib->alphaMask();
    ASSERT_EQ(mask.format(), QImage::Format_Grayscale8);

    QTemporaryDir dir;
    const QString colourFile = dir.filePath(QStringLiteral("colour.jpg"));
    const QString maskFile = dir.filePath(QStringLiteral("mask.jpg"));
    WriteJpeg(colourFile, source);
    WriteJpeg(maskFile, mask);
    const QString path = dir.filePath(QStringLiteral("masked.pdf"));
    {
        Document doc(path, 1.5);
        const ImageRef maskImage = doc.AddJpeg(maskFile, false, ImageOptions());
        const ImageRef picture = doc.AddJpeg(colourFile, false, ImageOptions{ObjectRef(), maskImage.object});
        DrawOnPage(doc, picture, kWidth, kHeight, 1);
        doc.Close();
    }
    ExpectValidPdf(path);

    const QString rendered = dir.filePath(QStringLiteral("rendered"));
    const ToolResult render = RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"),
                                                                   QStringLiteral("-singlefile"), path, rendered});
    ASSERT_EQ(render.exitCode, 0) << qPrintable(render.err);
    const QImage page = QImage(rendered + QStringLiteral(".ppm")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(page.size(), source.size());
    int worst = 0;
    double total = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const QRgb s = source.pixel(x, y);
            const QRgb p = page.pixel(x, y);
            const int a = qAlpha(s);
            for (const auto& [sc, pc] : {std::pair{qRed(s), qRed(p)}, {qGreen(s), qGreen(p)}, {qBlue(s), qBlue(p)}}) {
                const int overWhite = (sc * a + 255 * (255 - a) + 127) / 255;
                const int difference = std::abs(overWhite - pc);
                worst = std::max(worst, difference);
                total += difference;
            }
        }
    }
    EXPECT_LE(worst, 8);
    EXPECT_LT(total / (kWidth * kHeight * 3), 2.0);
}

} // namespace
