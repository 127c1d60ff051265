// Render targets: a bitmap on a worker thread and a PDF printer on the GUI
// thread draw the same page; painters on other devices stay on the GUI
// thread.
#include "imaging/design/BarcodesFills.h"
#include "imaging/design/Text.h"
#include "imaging/tests/RenderFixtures.h"

#include <QPainter>
#include <QPicture>
#include <QPolygon>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace fixtures;
using namespace pmvImage;

namespace {

// At this resolution the 3 x 2 inch sample page is 900 x 600 pixels. Those pixel sizes and the 300
// given to pdftocairo are written out as literals below, so a change here has to be carried
// through to them.
constexpr double kTargetDpi = 300;

// One page holds a picture, a translucent fill, a fitted text and a barcode. Frames are given by
// centre and size in inches: the fill at 2.2, 0.5 sized 1.2 x 0.6 spans x 1.6 to 2.8 and y 0.2 to
// 0.8.
std::shared_ptr<Composite> samplePage() {
    auto page = inchPage(3, 2);
    addChild(*page, holderWith(graphicOf(orientationPicture(600, 450)), FillFill), inches(0.9, 0.8, 1.4, 1.2, 0.05));
    auto fill = Fill::make();
    fill->setType(FillFountain);
    fill->setColours(0x0000A0FF, 0x00FF8000);
    fill->setOpacity(0.7);
    addChild(*page, fill, inches(2.2, 0.5, 1.2, 0.6));
    auto text = Text::make();
    text->insertFormat(faceFormat(u"Arial"));
    text->setText(QStringLiteral("Spring term 2025"));
    TextLayoutSettings layout;
    layout.fitToFrame = true;
    text->setLayout(layout);
    addChild(*page, text, inches(1.5, 1.75, 2.6, 0.3));
    auto qr = Barcode2D::make();
    qr->setText(QStringLiteral("XCGX6NA2"));
    addChild(*page, qr, inches(2.4, 1.15, 0.6, 0.6));
    return page;
}

} // namespace

TEST(RenderTarget, ABitmapOnAWorkerThreadAndAPdfOnTheGuiThreadShowTheSamePage) {
    auto page = samplePage();
    QImage bitmap;
    std::thread worker([&] { bitmap = renderPage(*page, kTargetDpi); });
    worker.join();
    ASSERT_EQ(bitmap.size(), QSize(900, 600));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    {
        // The block exists for its closing brace: the target, painter and printer are destroyed
        // there in reverse order, which ends the painting and completes the PDF before pdftocairo
        // opens it.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(int(kTargetDpi));
        // Full page mode with zero margins puts the device's origin at the corner of the paper,
        // and ExactMatch below keeps Qt from swapping 3 x 2 inches for a near standard size. Both
        // are needed for the 900 x 600 device rectangle asserted further down.
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(QSizeF(3, 2), QPageSize::Inch, QString(), QPageSize::ExactMatch));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&printer);
        ASSERT_TRUE(painter.isActive());
        RenderTarget target(painter);
        ASSERT_EQ(target.deviceRect(), QRect(0, 0, 900, 600));
        const TPmvFrame frame = pageFrame(*page);
        FrameMapping mapping;
        mapping.Set(frame, Rect{0, 0, 900, 600});
        page->render(target, mapping, frame, clipFrame(frame), RenderFinal);
    }
    // Read back by poppler's Cairo rasterizer at 300 dpi. (pdftoppm's own
    // rasterizer paints every image one device pixel wider than its extent
    // and resamples it to that, so no raster in a PDF comes back from it
    // pixel for pixel.)
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // The option -singlefile makes the tool write exactly the prefix plus .png, without a page
    // number, which is the name read back next. The exit code is asserted because a missing file
    // would only give a null image.
    ASSERT_EQ(
            runTool(QStringLiteral("pdftocairo"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                                   QStringLiteral("-singlefile"), pdf, prefix})
                    .exitCode,
            0);
    const QImage printed(prefix + QStringLiteral(".png"));
    ASSERT_EQ(printed.size(), bitmap.size());
    EXPECT_TRUE(closeTo(printed, bitmap)) << shareOff(printed, bitmap, kGoldenLevels);
}

TEST(RenderTarget, PaintersOnOtherDevicesAreRefusedOffTheGuiThread) {
    auto page = samplePage();
    const TPmvFrame frame = pageFrame(*page);
    FrameMapping mapping;
    mapping.Set(frame, Rect{0, 0, 300, 200});
    HRESULT onWorker = S_OK;
    bool bitmapPainterWorks = false;
    std::thread worker([&] {
        QPicture picture;
        QPainter painter(&picture);
        // The target is built outside the try because the refusal is expected from render. An
        // exception leaving a thread's function would end the whole test program.
        RenderTarget target(painter);
        try {
            page->render(target, mapping, frame, clipFrame(frame), 0);
        } catch (const Error& e) {
            onWorker = e.hr();
        }
        QImage image = whiteImage(300, 200);
        QPainter onImage(&image);
        RenderTarget imageTarget(onImage);
        page->render(imageTarget, mapping, frame, clipFrame(frame), 0);
        onImage.end();
        // At 100 pixels an inch this pixel lies 1 inch in from the left and the top, inside the
        // picture, whose frame spans about x 0.2 to 1.6 and y 0.2 to 1.4.
        bitmapPainterWorks = image.pixel(100, 100) != qRgb(255, 255, 255);
    });
    worker.join();
    EXPECT_EQ(onWorker, E_UNEXPECTED);
    EXPECT_TRUE(bitmapPainterWorks);

    QImage grey(10, 10, QImage::Format_Grayscale8);
    // Braces make a temporary here; with parentheses the statement would declare a new variable
    // named grey. Unlike the painter on a picture above, this bitmap format is refused by the
    // constructor itself.
    EXPECT_THROW(RenderTarget{grey}, Error);
}

TEST(RenderTarget, PaperFillsOnBitmapsMatchThePaintersFill) {
    struct Case {
        const char* what;
        QImage::Format format;
        QPoint origin; // the bitmap's place on the device
        QRect paper;   // device pixels, partly off the bitmap
    };
    // Paper is clipped to the 32 x 24 bitmap after the origin is subtracted. In the third case
    // 110, 40 becomes 10, -10 with a size of 50 x 15, so only columns 10 to 31 of rows 0 to 4
    // change.
    const Case cases[] = {
            {"RGB32", QImage::Format_RGB32, QPoint(0, 0), QRect(5, 3, 20, 9)},
            {"ARGB32", QImage::Format_ARGB32, QPoint(0, 0), QRect(-4, 10, 30, 40)},
            {"premultiplied, a part of the device", QImage::Format_ARGB32_Premultiplied, QPoint(100, 50),
             QRect(110, 40, 50, 15)},
            {"RGB888, through a painter", QImage::Format_RGB888, QPoint(0, 0), QRect(5, 3, 20, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage filled(32, 24, c.format);
        filled.fill(qRgba(10, 20, 30, 40));
        QImage expected = filled.copy();
        RenderTarget target(filled, c.origin, 96, 96);
        target.fillRect(c.paper, qRgba(200, 150, 100, 0)); // the paper is opaque whatever the alpha says
        QPainter(&expected).fillRect(c.paper.translated(-c.origin), QColor(qRgb(200, 150, 100)));
        EXPECT_EQ(filled, expected);
    }
}

TEST(RenderTarget, FramesOnBitmapsMatchThePensPolygon) {
    struct Case {
        const char* what;
        QImage::Format format;
        QPoint origin; // the bitmap's place on the device
        QRect frame;   // device pixels
    };
    const Case cases[] = {
            {"inside", QImage::Format_RGB32, QPoint(0, 0), QRect(5, 3, 20, 9)},
            {"the whole bitmap", QImage::Format_ARGB32, QPoint(0, 0), QRect(0, 0, 32, 24)},
            {"premultiplied, a part of the device", QImage::Format_ARGB32_Premultiplied, QPoint(100, 50),
             QRect(104, 52, 10, 12)},
            {"2 x 2", QImage::Format_RGB32, QPoint(0, 0), QRect(7, 7, 2, 2)},
            {"one pixel wide", QImage::Format_RGB32, QPoint(0, 0), QRect(10, 3, 1, 15)},
            // The pen leaves out a corner where the polygon starts off the
            // bitmap, and draws nothing of a single pixel.
            {"reaching off the bitmap", QImage::Format_RGB32, QPoint(0, 0), QRect(-3, -3, 20, 20)},
            {"a single pixel", QImage::Format_RGB32, QPoint(0, 0), QRect(7, 7, 1, 1)},
            {"turned inside out", QImage::Format_RGB32, QPoint(0, 0), QRect(QPoint(20, 20), QPoint(17, 17))},
            {"RGB888, through a painter", QImage::Format_RGB888, QPoint(0, 0), QRect(5, 3, 20, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage framed(32, 24, c.format);
        framed.fill(qRgba(10, 20, 30, 255));
        QImage expected = framed.copy();
        RenderTarget target(framed, c.origin, 96, 96);
        target.frameRect(c.frame, qRgb(0x80, 0x80, 0x80));
        QPainter painter(&expected);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        // QRect's right and bottom corners are inclusive: 5, 3 sized 20 x 9 has its last corner at
        // 24, 11, so the one pixel line lies on the rectangle's own edge pixels, not outside them.
        const QRect r = c.frame.translated(-c.origin);
        // The polygon has to start at the top left, since its starting corner matters where the
        // frame reaches off the bitmap. No brush is set, so the inside keeps the background.
        painter.drawPolygon(QPolygon(QVector<QPoint>{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}));
        painter.end();
        EXPECT_EQ(framed, expected);
    }
}
