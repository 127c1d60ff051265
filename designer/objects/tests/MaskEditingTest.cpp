// Mask pictures, picks and the masks loaded or made, on bitmaps made directly.
#include "designer/objects/MaskEditing.h"
#include "base/errors/Exception.h"
#include "imaging/bitmap/Dib.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace designer;

// Left half red, right half blue. The painter is a temporary that ends with its statement, so the
// drawing is complete before the image is attached.
std::shared_ptr<pmvImage::Dib> RedAndBlue() {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, 20, 20, Qt::red);
    auto dib = pmvImage::Dib::make();
    dib->attachBitmap(image);
    return dib;
}

TEST(MaskEditing, TheShownRectangleKeepsMarginsAndTheBitmapsShape) {
    // 235 x 295 loses 11 pixels left and right and 14 at top and bottom.
    EXPECT_EQ(MaskShownRect(QRect(0, 0, 235, 295), 213, 267), QRect(11, 14, 213, 267));
    // Margins of 11 leave 198 x 198, and the 2:1 shape fits in as 198 x 99. Centring gives (220 -
    // 99) / 2 = 60.5, which becomes a top of 61.
    EXPECT_EQ(MaskShownRect(QRect(0, 0, 220, 220), 2, 1), QRect(11, 61, 198, 99));
}

TEST(MaskEditing, APickReadsTheResampledCopyAndMissesOutside) {
    const auto bitmap = RedAndBlue();
    const QRect shown = MaskShownRect(QRect(0, 0, 220, 220), bitmap->width(), bitmap->height());
    const QImage pick = MaskPickImage(*bitmap, shown.size());
    // Equal sizes let a point in the shown rectangle, less its top left corner, index the copy
    // directly.
    ASSERT_EQ(pick.size(), shown.size());
    EXPECT_EQ(PickMaskColour(pick, shown, shown.topLeft() + QPoint(5, 5)), std::optional<std::uint32_t>(0x000000FF));
    // QRect::topRight is the last pixel inside, so subtracting (5, -5) moves five pixels left and
    // five down. Colours have red in the low byte, the reverse of QRgb, so blue is 0x00FF0000.
    EXPECT_EQ(PickMaskColour(pick, shown, shown.topRight() - QPoint(5, -5)), std::optional<std::uint32_t>(0x00FF0000));
    EXPECT_FALSE(PickMaskColour(pick, shown, QPoint(2, 2))) << "the hatch outside the bitmap";
    EXPECT_EQ(bitmap->width(), 40) << "the edited bitmap is not resampled";
}

TEST(MaskEditing, OnlyTheLastActionReachesTheBitmap) {
    const auto bitmap = RedAndBlue();
    ApplyBitmapMaskChoice({BitmapMaskAction::PickedColour, 0x000000FF, nullptr}, *bitmap);
    EXPECT_EQ(bitmap->transparentColour(), 0x000000FF);
    ApplyBitmapMaskChoice({BitmapMaskAction::None, 0, nullptr}, *bitmap);
    EXPECT_EQ(bitmap->transparentColour(), 0x000000FF) << "no action keeps the mask";
    // Reset ignores the colour passed with it; -1 stands for no transparent colour.
    ApplyBitmapMaskChoice({BitmapMaskAction::Reset, 0x000000FF, nullptr}, *bitmap);
    EXPECT_EQ(bitmap->transparentColour(), -1);
    EXPECT_TRUE(bitmap->alphaMask().isNull());
    ApplyBitmapMaskChoice({BitmapMaskAction::FileMask, 0, MakeUniformMask(100)}, *bitmap);
    EXPECT_FALSE(bitmap->maskImage().isNull());
}

TEST(MaskEditing, UniformMasksByPercentageAndTheRangeRefused) {
    // The grey is the share left over from 255: 50 % gives 127.5, rounded to 128, and 33 % gives
    // 170.85, rounded to 171. So 0 % is white and 100 % black.
    for (const auto& [percent, grey] : {std::pair{50, 128}, {0, 255}, {100, 0}, {33, 171}}) {
        const auto mask = MakeUniformMask(percent);
        ASSERT_EQ(mask->width(), 1);
        EXPECT_EQ(mask->bitsPerPixel(), 8) << percent;
        EXPECT_EQ(qGray(mask->image().pixel(0, 0)), grey) << percent;
    }
    // Percentages outside 0 to 100 throw; they are not clamped to the nearest end.
    for (int outside : {150, -1, 101})
        EXPECT_THROW(MakeUniformMask(outside), CMyException) << outside;
}

TEST(MaskEditing, AMaskLoadsFromAPictureAndATextFileIsRefusedByName) {
    // debconf's logo: a PNG every build machine has.
    const auto mask = LoadMaskFile(QStringLiteral("/usr/share/pixmaps/debian-logo.png"));
    EXPECT_GT(mask->width(), 1);
    EXPECT_EQ(mask->bitsPerPixel(), 8);

    QTemporaryDir dir;
    QFile text(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture\n");
    // Closing flushes the text to disk, so the loader meets a file with content that is no
    // picture.
    text.close();
    // An unreadable picture and a file that does not exist must both end in an exception whose
    // text holds the file name.
    for (const QString& path : {text.fileName(), dir.filePath(QStringLiteral("missing.png"))}) {
        try {
            LoadMaskFile(path);
            ADD_FAILURE() << path.toStdString();
        } catch (const CMyException& error) {
            EXPECT_TRUE(error.GetText().contains(QFileInfo(path).fileName())) << error.GetText().toStdString();
        }
    }
}

} // namespace
