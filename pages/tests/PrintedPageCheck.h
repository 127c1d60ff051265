/*
 * Prints a page to a temporary PDF, reads it back with outside tools and compares it with a stored
 * picture. RenderPageToDC draws through QPrinter, pdfinfo confirms the paper size, and pdftoppm
 * supplies the pixels. A failing tool ends the check at once, since the later steps need its
 * output.
 */
#pragma once

#include "imaging/tests/Fixtures.h"
#include "imaging/tests/RenderFixtures.h"
#include "pages/PageRendering.h"
#include "render/RenderDevices.h"

#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fixtures {

// Prints the page at its own size onto a full-page PDF through QPrinter,
// checks the size pdfinfo reads and compares the page pdftoppm draws at
// readBackDpi with the golden PNG (written instead with the golden switch).
inline void ExpectPrintedPageMatchesGolden(CPage& page, const pmvImage::MeasuredSize& size, int readBackDpi,
                                           const QString& golden) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    {
        // The printer and painter have to be destroyed at the end of this block, painter first, so
        // that the PDF is complete before the tools open it.
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(150);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The size must be in inches: its numbers go unconverted into the paper size here and into
        // the point calculation below.
        printer.setPageSize(QPageSize(QSizeF(size.width, size.height), QPageSize::Inch));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        printer.setFullPage(true);
        QPainter painter(&printer);
        pmvImage::RenderTarget target(painter);
        ThePrinterDevice device(target, 0);
        RenderPageToDC(device, pmvImage::Rect{0, 0, printer.width(), printer.height()}, page, size,
                       inches(size.width / 2, size.height / 2, size.width, size.height), false);
    }
    const ToolResult info = runTool(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_EQ(info.exitCode, 0) << info.output.toStdString();
    // A PDF point is 1/72 in, so 4 x 6 in is expected as 288 x 432 pts.
    const QString pageSize =
            QStringLiteral("Page size:\\s+%1 x %2 pts").arg(qRound(size.width * 72)).arg(qRound(size.height * 72));
    EXPECT_TRUE(info.output.contains(QRegularExpression(pageSize))) << info.output.toStdString();
    const ToolResult converted = runTool(QStringLiteral("pdftoppm"),
                                         {QStringLiteral("-r"), QString::number(readBackDpi), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("out"))});
    ASSERT_EQ(converted.exitCode, 0) << converted.output.toStdString();
    const QImage printed(dir.filePath(QStringLiteral("out.png")));
    // After saving, the comparison below still runs, now against the file just written.
    if (regenerateGolden()) {
        ASSERT_TRUE(printed.save(golden));
    }
    EXPECT_LE(shareOff(printed, QImage(golden), kGoldenLevels), kGoldenPixelShare);
}

} // namespace fixtures
