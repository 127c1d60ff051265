// The entry points: a page placed on paper by the printer's alignment (a PDF
// printed through QPrinter, read back with pdftoppm), thumbnails with and
// without their folded corner, a page of no size, the print-job preview.
#include "base/Globals.h"
#include "imaging/design/BarcodesFills.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/tests/RenderFixtures.h"
#include "pages/PageRendering.h"
#include "pages/tests/TestPage.h"
#include "render/RenderDevices.h"

#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// A page of the size filled red.
std::shared_ptr<Composite> RedPage(double width, double height) {
    auto design = inchPage(width, height);
    auto fill = Fill::make();
    // The low byte is red, as in a Windows COLORREF, so 0x0000FF is pure red. Two equal colours
    // make the fill uniform.
    fill->setColours(0x0000FF, 0x0000FF);
    // The frame is given by its centre and then its size, so half the width and height place the
    // fill over the whole page.
    addChild(*design, fill, inches(width / 2, height / 2, width, height));
    return design;
}

// The box of the red pixels of a picture.
QRect RedBox(const QImage& image) {
    // Stays null if there is no red at all, which callers can test with isEmpty.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Limits instead of an exact match, because smoothing and conversion may shift the
            // colour of edge pixels slightly.
            if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// The 4 x 6 in page printed on 8 x 10 in paper with the alignment, as
// pdftoppm shows the PDF at 100 dpi.
QImage PrintedAt100Dpi(int align) {
    // The directory and its files go when the function returns. The image is loaded in the return
    // statement, before that happens.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    {
        // The inner block destroys the painter and then the printer, which completes the PDF. The
        // file must not be read before that.
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(150);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QSizeF(8, 10), QPageSize::Inch));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Without margins and with the full page in use, the origin is the corner of the paper, so
        // the expected boxes are plain paper positions.
        printer.setFullPage(true);
        QPainter painter(&printer);
        RenderTarget target(painter);
        ThePrinterDevice device(target, align);
        TestPage page(nullptr, RedPage(4, 6));
        MeasuredSize paper;
        paper.units = UnitsInch;
        paper.width = 8;
        paper.height = 10;
        // The frame covers the whole 4 x 6 in page around its centre (2, 3). Where the page lands
        // on the 8 x 10 in paper is left to the device's alignment.
        RenderPageToDC(device, Rect{0, 0, printer.width(), printer.height()}, page, paper, inches(2, 3, 4, 6), false);
    }
    // With -singlefile, pdftoppm writes out.png without adding a page number to the name.
    const ToolResult converted = runTool(QStringLiteral("pdftoppm"),
                                         {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("out"))});
    // ASSERT needs a void function, so a failure only records itself here. If no file was written,
    // the null image returned fails the caller's size check.
    EXPECT_EQ(converted.exitCode, 0) << converted.output.toStdString();
    return QImage(dir.filePath(QStringLiteral("out.png")));
}

TEST(PageRendering, TheAlignmentPlacesThePageOnThePaper) {
    // At 100 dpi the paper is 800 x 1000 and the page 400 x 600 pixels. That leaves 400 spare in
    // both directions: 0 at left-top, 200 when centred, 400 at right-bottom.
    const struct {
        int align;
        QRect expected;
    } cases[] = {
            {2, QRect(0, 0, 400, 600)},     // left-top
            {0, QRect(200, 200, 400, 600)}, // centred
            {5, QRect(400, 400, 400, 600)}, // right-bottom
    };
    for (const auto& c : cases) {
        const QImage printed = PrintedAt100Dpi(c.align);
        ASSERT_EQ(printed.size(), QSize(800, 1000));
        const QRect box = RedBox(printed);
        // A position may be off by one pixel and a size by two, since both of its edges can shift.
        EXPECT_LE(std::abs(box.left() - c.expected.left()), 1) << c.align;
        EXPECT_LE(std::abs(box.top() - c.expected.top()), 1) << c.align;
        EXPECT_LE(std::abs(box.width() - c.expected.width()), 2) << c.align;
        EXPECT_LE(std::abs(box.height() - c.expected.height()), 2) << c.align;
    }
}

TEST(PageRendering, ABitmapPlacesThePageOnItsPaperOrFitsItToAFitRequest) {
    // On 6 in paper 300 pixels make 50 per inch, so the page takes 200 x 300 at the left. With
    // abstract units the page is fitted instead: its 6 in height fills 300 pixels, the width
    // becomes 200, and the spare 100 is split into 50 on each side, although the device is set to
    // left-top.
    const struct {
        std::int32_t units;
        double width, height;
        QRect expected;
    } cases[] = {
            {UnitsInch, 6, 6, QRect(0, 0, 200, 300)},      // 4 x 6 in left-top on 6 x 6 in
            {UnitsAbstract, 1, 1, QRect(50, 0, 200, 300)}, // fitted, centred
    };
    for (const auto& c : cases) {
        QImage bitmap(300, 300, QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        RenderTarget target(bitmap, 50, 50);
        ThePrinterDevice device(target, 2);
        TestPage page(nullptr, RedPage(4, 6));
        MeasuredSize paper;
        paper.units = c.units;
        paper.width = c.width;
        paper.height = c.height;
        const QString index = QStringLiteral("O1");
        RenderPageToBitmapDC(device, Rect{0, 0, 300, 300}, page, paper, false, &index);
        const QRect box = RedBox(bitmap);
        EXPECT_LE(std::abs(box.left() - c.expected.left()), 1) << c.units;
        EXPECT_LE(std::abs(box.width() - c.expected.width()), 2) << c.units;
        EXPECT_LE(std::abs(box.height() - c.expected.height()), 2) << c.units;
    }
}

// Recognises the fold by its colour, 0xFAFAFA, which neither the red page nor the white paper has.
// The mask drops the alpha byte.
bool HasFoldedCorner(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFAFAFA)
                return true;
    return false;
}

// The black background makes whatever the preview paints stand out, white paper included. Callers
// that don't need the drawn rectangle pass null for out.
QImage Preview(TestPage& page, int width, int height, bool dogEar, Rect* out) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    RenderTarget target(image, 96, 96);
    DisplayDevice device(target);
    MeasuredSize own;
    own.units = UnitsInch;
    own.width = own.height = 1;
    DrawPagePreview(device, Rect{0, 0, width, height}, page, own, dogEar, 0, out);
    return image;
}

TEST(PageRendering, APreviewFoldsItsCornerOnlyAboveTheThresholdSize) {
    // The limit follows the system's dialog units: a base width of 8, for example, gives 8 * 10 *
    // 0.25 = 20 pixels, with any fraction cut off.
    const int threshold = static_cast<int>(SystemDialogBaseUnits().width * 10 * 0.25);
    TestPage page(nullptr, RedPage(4, 6));
    Rect out;
    const QImage large = Preview(page, 400, 600, true, &out);
    EXPECT_TRUE(HasFoldedCorner(large));
    EXPECT_GT(out.right - out.left, 300);
    EXPECT_FALSE(HasFoldedCorner(Preview(page, 400, 600, false, nullptr)));
    // A pane exactly as wide as the threshold still gets no fold. Doubling the height keeps the
    // width the limiting side for a 4 x 6 page.
    EXPECT_FALSE(HasFoldedCorner(Preview(page, threshold, threshold * 2, true, nullptr)));
    EXPECT_TRUE(HasFoldedCorner(Preview(page, threshold + 40, threshold * 2, true, nullptr)));
}

TEST(PageRendering, ThePaperIsWhiteWhereThePageDrawsNothing) {
    auto design = inchPage(4, 6);
    auto fill = Fill::make();
    fill->setColours(0x0000FF, 0x0000FF);
    addChild(*design, fill, inches(1, 3, 2, 6)); // the left half red
    TestPage page(nullptr, design);
    Rect out;
    const QImage preview = Preview(page, 400, 600, false, &out);
    const QRect red = RedBox(preview);
    ASSERT_FALSE(red.isEmpty());
    // Ten pixels in from the right edge at half height lies in the empty half, clear of the
    // border.
    EXPECT_EQ(preview.pixel(out.right - 10, (out.top + out.bottom) / 2), qRgb(255, 255, 255));

    // On its own the page fills its paper, unless its caller says the paper
    // is white already.
    for (const bool onWhitePaper : {false, true}) {
        QImage image(400, 600, QImage::Format_RGB32);
        image.fill(Qt::black);
        RenderTarget target(image, 96, 96);
        DisplayDevice device(target);
        FrameMapping mapping;
        const TPmvFrame frame = inches(2, 3, 4, 6);
        mapping.Set(frame, Rect{0, 0, 400, 600});
        ClipRecord clip;
        clip.kind = 1;
        clip.frame = frame;
        page.Render(device, PageImagePreview, mapping, frame, clip, onWhitePaper ? kPageRenderOnWhitePaper : 0, 0);
        // The mapping gives 100 pixels per inch, so x = 300 is 3 in across, in the empty half.
        // Black there means that the paper was not filled.
        EXPECT_EQ(image.pixel(300, 300), onWhitePaper ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << onWhitePaper;
        // The flag changes the paper alone: the red half starts at column 0 both times.
        EXPECT_EQ(RedBox(image).left(), 0);
    }
}

// The preview's frame is a closed grey ring one pixel wide, corners and
// all, in a tall pane and in a wide one.
TEST(PageRendering, APreviewFramesThePageWithAClosedOnePixelRing) {
    TestPage page(nullptr, RedPage(4, 6));
    for (const QSize pane : {QSize(400, 600), QSize(400, 300)}) {
        const QImage image = Preview(page, pane.width(), pane.height(), false, nullptr);
        // The bounding box alone proves no ring, as two grey pixels in opposite corners would give
        // the same box. The loops below therefore visit all four edges; corners are counted twice,
        // which does no harm when the expected count is 0.
        QRect ring;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == 0x808080)
                    ring |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ring.isEmpty());
        int missing = 0;
        for (int x = ring.left(); x <= ring.right(); ++x)
            for (const int y : {ring.top(), ring.bottom()})
                missing += (image.pixel(x, y) & 0xFFFFFF) != 0x808080;
        for (int y = ring.top(); y <= ring.bottom(); ++y)
            for (const int x : {ring.left(), ring.right()})
                missing += (image.pixel(x, y) & 0xFFFFFF) != 0x808080;
        EXPECT_EQ(missing, 0) << pane.width() << " x " << pane.height();
        // White diagonally inside the corner shows that the line is no thicker than one pixel
        // there and that the red does not start right behind it.
        EXPECT_EQ(image.pixel(ring.left() + 1, ring.top() + 1) & 0xFFFFFF, 0xFFFFFFu);
    }
}

TEST(PageRendering, APageOfNoSizeDrawsNothingInAPreview) {
    TestPage page(nullptr, RedPage(4, 6));
    page.zeroSize = true;
    // Arbitrary values that have to come back unchanged, because a page of no size leaves the
    // output rectangle unwritten.
    Rect out{1, 2, 3, 4};
    const QImage image = Preview(page, 200, 200, true, &out);
    // Preview starts from black, so equality means that not even the paper or the ring was drawn.
    QImage black(200, 200, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_EQ(image, black);
    EXPECT_EQ(out, (Rect{1, 2, 3, 4}));
}

TEST(PageRendering, AJobPreviewWithoutImageIsWhite) {
    const auto bitmap = RenderJobPreview(nullptr, nullptr, 120, 90);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width(), 120);
    EXPECT_EQ(bitmap->height(), 90);
    EXPECT_EQ(bitmap->bitsPerPixel(), 24);
    QImage white(120, 90, QImage::Format_RGB32);
    white.fill(Qt::white);
    // QImage images of different formats never compare equal, hence the conversion from 24 bits.
    EXPECT_EQ(bitmap->image().convertToFormat(QImage::Format_RGB32), white);

    // A 4 x 2 in page in 120 x 90 is limited by its width, at 30 pixels per inch. The bitmap
    // shrinks to 120 x 60 instead of being padded to the requested height.
    const auto picture = RenderJobPreview(nullptr, RedPage(4, 2), 120, 90);
    EXPECT_EQ(QSize(picture->width(), picture->height()), QSize(120, 60));
    // QImage keeps red in the high byte, so the fill set as 0x0000FF reads back as 0xFF0000.
    EXPECT_EQ(picture->image().pixel(60, 30) & 0xFFFFFF, 0xFF0000u);
}

} // namespace
