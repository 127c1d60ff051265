// A component's picture from a page: the planned pixels and density as
// identify and exiftool read them, the page's red still red in sRGB, and
// the image rule's picture size.
#include "base/errors/Exception.h"
#include "delivery/ComponentPicture.h"
#include "imaging/design/BarcodesFills.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Graphics.h"
#include "imaging/design/Holders.h"
#include "imaging/tests/RenderFixtures.h"
#include "pages/tests/TestPage.h"
#include "tests/support/portal/ChildProcess.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

std::shared_ptr<Composite> RedPage(double width, double height) {
    auto design = inchPage(width, height);
    auto fill = Fill::make();
    fill->setColours(0x0000FF, 0x0000FF);
    addChild(*design, fill, inches(width / 2, height / 2, width, height));
    return design;
}

// What a tool prints about the JPEG.
QString Tool(const QString& program, QStringList arguments, const QByteArray& jpeg) {
    QTemporaryDir dir;
    QFile file(dir.filePath("component.jpg"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size());
    file.close();
    arguments << file.fileName();
    QByteArray output;
    EXPECT_TRUE(portaltest::RunTool(program, arguments, &output)) << output.toStdString();
    return QString::fromUtf8(output).trimmed();
}

TEST(ComponentPictureTest, AResolutionComponentIsAJpegOfItsPixelsAndDensity) {
    TestPage page(nullptr, RedPage(5, 7));
    const ComponentBitmapPlan plan = PlanComponentPicture(page, 5, DecideComponentOutput({true, 1, "", 300}));
    const QImage bitmap = RenderComponentBitmap(page, plan);
    ASSERT_EQ(bitmap.size(), QSize(1500, 2100));
    const QRgb middle = bitmap.pixel(750, 1050);
    EXPECT_GT(qRed(middle), 200);
    EXPECT_LT(qGreen(middle), 60);
    EXPECT_LT(qBlue(middle), 60);

    const QByteArray jpeg = EncodeComponentJpeg(bitmap, plan.resolution);
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8"));
    EXPECT_EQ(Tool("identify", {"-format", "%w %h %x %y %U"}, jpeg), "1500 2100 300 300 PixelsPerInch");
    EXPECT_EQ(Tool("exiftool", {"-s3", "-ImageWidth", "-ImageHeight", "-XResolution", "-ResolutionUnit"}, jpeg),
              "1500\n2100\n300\ninches");
}

TEST(ComponentPictureTest, BoxAndImageRulesFitThePage) {
    TestPage page(nullptr, RedPage(10, 8));
    const ComponentBitmapPlan box =
            PlanComponentPicture(page, 5, DecideComponentOutput({true, 4, "<size>800:600</size>", 0}));
    const QImage bitmap = RenderComponentBitmap(page, box);
    EXPECT_EQ(bitmap.size(), QSize(750, 600));
    EXPECT_EQ(Tool("identify", {"-format", "%w %h"}, EncodeComponentJpeg(bitmap, box.resolution)), "750 600");

    // The first holder's picture gives the box: 3000 x 2000 pixels on 10 x 8 in.
    auto design = RedPage(10, 8);
    auto picture = Dib::make();
    picture->create(3000, 2000, 24);
    auto graphic = BitmapGraphic::make();
    graphic->setBitmap(picture);
    auto holder = Holder::make();
    holder->setImage(graphic);
    addChild(*design, holder, inches(5, 4, 2, 2));
    TestPage held(nullptr, design);
    const ComponentBitmapPlan byImage = PlanComponentPicture(held, 5, DecideComponentOutput({true, 4, "", 0}));
    EXPECT_EQ(QSize(byImage.width, byImage.height), QSize(2500, 2000));

    // An image page holds its picture as its item, with no holder around it.
    auto imagePage = inchPage(10, 8);
    addChild(*imagePage, graphic, inches(5, 4, 10, 8));
    TestPage shown(nullptr, imagePage);
    const ComponentBitmapPlan byPicture = PlanComponentPicture(shown, 5, DecideComponentOutput({true, 4, "", 0}));
    EXPECT_EQ(QSize(byPicture.width, byPicture.height), QSize(2500, 2000));

    // A page without a holder has no picture to take the size of.
    try {
        PlanComponentPicture(page, 5, DecideComponentOutput({true, 4, "", 0}));
        ADD_FAILURE();
    } catch (const CMyException& e) {
        EXPECT_EQ(e.GetHResult(), E_POINTER);
    }
}

} // namespace
