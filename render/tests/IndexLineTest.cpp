// The index line: the side chosen by room and text size, and the drawn line
// against golden pictures (within 2 levels) for a page in the top-left
// corner and for a text longer than the page.
#include "render/IndexLine.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

using pmvImage::TPmvFrame;

TEST(IndexLine, ChoosesTheSideWithRoomForTheText) {
    const IndexLineRoom below{kIndexLineBelow, 100, 500, 600};
    const struct {
        IndexLineRoom second;
        int width, height;
        IndexLineSide expected;
    } cases[] = {
            {{kIndexLineRight, 104, 400, 500}, 200, 20, kIndexLineBelow},  // within 5 %: the first
            {{kIndexLineRight, 104, 400, 800}, 700, 20, kIndexLineRight},  // only the second holds it
            {{kIndexLineRight, 200, 400, 500}, 200, 20, kIndexLineRight},  // clearly more room
            {{kIndexLineRight, 200, 400, 500}, 550, 20, kIndexLineBelow},  // but too short for the text
            {{kIndexLineRight, 200, 400, 500}, 550, 120, kIndexLineRight}, // the first cannot hold its height
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseIndexLineSide(below, c.second, c.width, c.height), c.expected)
                << c.second.room << " " << c.width << " " << c.height;
}

TEST(IndexLine, APageInTheTopLeftCornerGetsItBelowOrRight) {
    const TPmvFrame paper = TPmvFrame::Make(pmvImage::UnitsDevice, 200, 150, 400, 300);
    // The alignment codes that put a page in the top-left corner.
    for (int align : {1, 2, 6}) {
        const TPmvFrame page = TPmvFrame::Make(pmvImage::UnitsDevice, 100, 75, 200, 150);
        const IndexLineSide side = ChooseIndexLineSideFor(MeasureIndexLineRooms(paper, page), 0, align, 120, 14);
        EXPECT_TRUE(side == kIndexLineBelow || side == kIndexLineRight) << align;
    }
}

// Draws on white paper of 400 x 300 pixels at 96 dpi.
QImage DrawnIndexLine(const TPmvFrame& page, int align, const QString& text, const IndexLineSettings& settings) {
    QImage image(400, 300, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(page.ToRect().left, page.ToRect().top, int(page.width), int(page.height), Qt::lightGray);
    DrawIndexLine(painter, pmvImage::FrameMapping(), TPmvFrame::Make(pmvImage::UnitsDevice, 200, 150, 400, 300), page,
                  align, text, settings);
    return image;
}

// Every pixel within 2 levels of the golden picture's.
void ExpectGolden(const QImage& image, const QString& name) {
    const QString path = QStringLiteral(QUENVAR_SOURCE_DIR "/render/tests/golden/") + name;
    if (qEnvironmentVariableIntValue("QUENVAR_REGENERATE_GOLDEN") == 1)
        image.save(path);
    const QImage golden = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(golden.size(), image.size()) << name.toStdString();
    int worst = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = image.pixel(x, y), b = golden.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(worst, 2) << name.toStdString();
}

bool HasInk(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                return true;
    return false;
}

TEST(IndexLine, DrawnBesideThePageOrCentredAndShrunk) {
    IndexLineSettings settings;
    settings.height = 10;
    // Top-left corner, more room below: below, left-aligned.
    const TPmvFrame corner = TPmvFrame::Make(pmvImage::UnitsDevice, 150, 75, 300, 150);
    const QImage below = DrawnIndexLine(corner, 1, QStringLiteral("Order 4711 / 2"), settings);
    EXPECT_TRUE(HasInk(below, QRect(0, 150, 60, 30)));
    EXPECT_FALSE(HasInk(below, QRect(300, 0, 100, 150)));
    ExpectGolden(below, QStringLiteral("index-line-below.png"));

    // Clearly more room to the right: there, turned upward.
    const TPmvFrame tall = TPmvFrame::Make(pmvImage::UnitsDevice, 100, 75, 200, 150);
    const QImage right = DrawnIndexLine(tall, 1, QStringLiteral("Order 4711 / 2"), settings);
    EXPECT_TRUE(HasInk(right, QRect(200, 90, 30, 60)));
    EXPECT_FALSE(HasInk(right, QRect(0, 150, 200, 150)));
    ExpectGolden(right, QStringLiteral("index-line-right.png"));

    // Longer than the page and the paper: centred under the page, shrunk.
    settings.align = 0;
    const TPmvFrame small = TPmvFrame::Make(pmvImage::UnitsDevice, 80, 20, 160, 40);
    const QString longText = QStringLiteral("A reference far too long for this page and even for its paper: "
                                            "order 4711, item 2 of 9, job Spring School");
    const QImage shrunk = DrawnIndexLine(small, 1, longText, settings);
    // Spread over nearly the paper's width, evenly from both edges.
    EXPECT_TRUE(HasInk(shrunk, QRect(10, 40, 20, 30)));
    EXPECT_TRUE(HasInk(shrunk, QRect(370, 40, 20, 30)));
    EXPECT_FALSE(HasInk(shrunk, QRect(0, 40, 10, 30)));
    EXPECT_FALSE(HasInk(shrunk, QRect(390, 40, 10, 30)));
    ExpectGolden(shrunk, QStringLiteral("index-line-shrunk.png"));
}

} // namespace
