// Drawing contexts: a bitmap at its resolution (read back by pngcheck), the
// background it starts with, handing the bitmap over, and a double buffer
// over a rectangle away from the origin.
#include "render/BitmapDC.h"
#include "render/MemDC.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

TEST(BitmapDC, ResolutionReachesThePngAndTheBackgroundFillsIt) {
    CBitmapDC dc;
    ASSERT_TRUE(dc.Create(300, 300, 40, 30));
    EXPECT_EQ(dc.Bitmap().format(), QImage::Format_RGB888);
    EXPECT_EQ(dc.Bitmap().pixel(5, 5), qRgb(0, 0, 0)); // no background: black
    dc.Painter()->fillRect(QRect(0, 0, 10, 10), Qt::red);

    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("page.png"));
    QImage bitmap;
    dc.DetachBitmap(&bitmap);
    EXPECT_EQ(dc.Painter(), nullptr);
    dc.DetachBitmap(nullptr); // nothing left to drop
    ASSERT_TRUE(bitmap.save(png));
    EXPECT_EQ(bitmap.pixel(5, 5), qRgb(255, 0, 0));

    QProcess pngcheck;
    pngcheck.start(QStringLiteral("pngcheck"), {QStringLiteral("-v"), png});
    ASSERT_TRUE(pngcheck.waitForFinished(30000));
    const QString report = QString::fromUtf8(pngcheck.readAllStandardOutput());
    EXPECT_EQ(pngcheck.exitCode(), 0) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("11811x11811 pixels/meter"))) << report.toStdString();

    CBitmapDC white;
    white.SetBackground(Qt::white);
    ASSERT_TRUE(white.Create(96, 120, 8, 8));
    EXPECT_EQ(white.Bitmap().pixel(7, 7), qRgb(255, 255, 255));
    EXPECT_EQ(white.Bitmap().dotsPerMeterX(), 3780);
    EXPECT_EQ(white.Bitmap().dotsPerMeterY(), 4724);
    EXPECT_FALSE(white.Create(300, 300, 0, 10));
    EXPECT_EQ(white.Painter(), nullptr);
    EXPECT_EQ(DotsPerMetre(0), 0);
}

TEST(MemDC, DrawsInTargetCoordinatesAndPutsThePixelsBackInPlace) {
    QImage target(50, 40, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::blue);
    QPainter painter(&target);
    const QRect rect(20, 10, 20, 20);
    {
        CMemDC buffer(painter, rect, true);
        ASSERT_TRUE(buffer.IsBuffered());
        buffer.Painter().fillRect(QRect(30, 20, 5, 5), Qt::yellow); // target coordinates
        EXPECT_EQ(target.pixel(31, 21), qRgb(0, 0, 255));           // not yet
        EXPECT_TRUE(buffer.BlitBack());
    }
    painter.end();
    EXPECT_EQ(target.pixel(31, 21), qRgb(255, 255, 0));
    EXPECT_EQ(target.pixel(25, 15), qRgb(0, 0, 255)); // the copied background
    EXPECT_EQ(target.pixel(5, 5), qRgb(0, 0, 255));

    // No buffer for an empty rectangle: straight onto the target.
    QPainter again(&target);
    CMemDC direct(again, QRect(), false);
    EXPECT_FALSE(direct.IsBuffered());
    direct.Painter().fillRect(QRect(0, 0, 2, 2), Qt::green);
    EXPECT_TRUE(direct.BlitBack());
    again.end();
    EXPECT_EQ(target.pixel(1, 1), qRgb(0, 255, 0));

    QImage kept;
    QPainter source(&target);
    ASSERT_TRUE(CopyDCToBitmap(kept, source, QRect(30, 20, 5, 5)));
    source.fillRect(target.rect(), Qt::black);
    ASSERT_TRUE(DrawBitmapToDC(kept, source, QRect(0, 0, 5, 5)));
    source.end();
    EXPECT_EQ(target.pixel(2, 2), qRgb(255, 255, 0));
    EXPECT_EQ(target.pixel(6, 6), qRgb(0, 0, 0));
}

} // namespace
