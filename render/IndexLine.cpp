#include "render/IndexLine.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace {

using pmvImage::TPmvFrame;

const QString kIndexLineFont = QStringLiteral("Liberation Sans");
constexpr double kClearlyMoreRoom = 1.05;
constexpr int kPointsPerInch = 72;

enum IndexLinePosition { kAnywhere = 0, kRightOrLeft = 1, kBelowOrAbove = 2 };
enum IndexLineAlign { kAlignLeft = 0, kAlignRight = 1, kAlignCentred = 2 };

struct Point {
    double x = 0;
    double y = 0;
};

// A corner of the frame (dx, dy = -1 or 1 from its centre), turned with it.
Point Corner(const TPmvFrame& f, int dx, int dy) {
    const double x = f.cx + dx * f.width * 0.5;
    const double y = f.cy + dy * f.height * 0.5;
    const auto turned = pmvImage::RotatePoint(x, y, f.cx, f.cy, f.rotation);
    return {turned.first, turned.second};
}

int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    const double v = double(a) * b / c;
    return static_cast<int>(v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5));
}

QFont IndexLineFont(int pixelHeight) {
    QFont font(kIndexLineFont);
    font.setWeight(QFont::Normal);
    font.setPixelSize(std::max(1, pixelHeight));
    return font;
}

} // namespace

IndexLineSide ChooseIndexLineSide(const IndexLineRoom& a, const IndexLineRoom& b, int width, int height) {
    if (a.room * kClearlyMoreRoom >= b.room) {
        const bool onlyB = width >= a.paperLength && height < b.room && width < b.paperLength;
        return onlyB ? b.side : a.side;
    }
    const bool takeB = width < b.paperLength || height >= a.room || width >= a.paperLength;
    return takeB ? b.side : a.side;
}

IndexLineRooms MeasureIndexLineRooms(const TPmvFrame& paper, const TPmvFrame& page) {
    const Point paperTopLeft = Corner(paper, -1, -1);
    const Point paperBottomRight = Corner(paper, 1, 1);
    const Point pageTopLeft = Corner(page, -1, -1);
    const Point pageBottomRight = Corner(page, 1, 1);
    const int pageWidth = int(page.width);
    const int pageHeight = int(page.height);
    const int paperWidth = int(paper.width);
    const int paperHeight = int(paper.height);
    IndexLineRooms rooms;
    rooms.below = {kIndexLineBelow, int(paperBottomRight.y - pageBottomRight.y), pageWidth, paperWidth};
    rooms.right = {kIndexLineRight, int(paperBottomRight.x - pageBottomRight.x), pageHeight, paperHeight};
    rooms.above = {kIndexLineAbove, int(pageTopLeft.y - paperTopLeft.y), pageWidth, paperWidth};
    rooms.left = {kIndexLineLeft, int(pageTopLeft.x - paperTopLeft.x), pageHeight, paperHeight};
    return rooms;
}

IndexLineSide ChooseIndexLineSideFor(const IndexLineRooms& rooms, int position, int alignCode, int width, int height) {
    if (position == kRightOrLeft)
        return rooms.right.room * kClearlyMoreRoom < rooms.left.room ? kIndexLineLeft : kIndexLineRight;
    if (position == kBelowOrAbove)
        return ChooseIndexLineSide(rooms.below, rooms.above, width, height);
    // Anywhere: the two sides away from the corner the page is aligned to.
    switch (alignCode) {
    case 3:
        return ChooseIndexLineSide(rooms.above, rooms.right, width, height);
    case 4:
    case 7:
    case 8:
        return ChooseIndexLineSide(rooms.below, rooms.left, width, height);
    case 5:
    case 9:
        return ChooseIndexLineSide(rooms.above, rooms.left, width, height);
    default:
        return ChooseIndexLineSide(rooms.below, rooms.right, width, height);
    }
}

void DrawIndexLine(QPainter& target, const pmvImage::FrameMapping& mapping, const TPmvFrame& paperFrame,
                   const TPmvFrame& pageFrame, int alignCode, const QString& text, const IndexLineSettings& settings) {
    const TPmvFrame paper = mapping.MapFrame(paperFrame);
    const TPmvFrame page = mapping.MapFrame(pageFrame);

    const int dpiY = target.device() ? target.device()->logicalDpiY() : kPointsPerInch;
    int pixelHeight = MulDiv(settings.height, dpiY, kPointsPerInch);
    QFont font = IndexLineFont(pixelHeight);
    const int lineHeight = font.pixelSize();
    const int gap = settings.gap * lineHeight / 100;
    const QFontMetrics metrics(font, target.device());
    const int width = metrics.horizontalAdvance(text);
    const int height = metrics.height();

    const IndexLineRooms rooms = MeasureIndexLineRooms(paper, page);
    const IndexLineSide side = ChooseIndexLineSideFor(rooms, settings.position, alignCode, width, height);
    const bool turned = side == kIndexLineRight || side == kIndexLineLeft;

    const Point bottomLeft = Corner(page, -1, 1);
    const Point bottomRight = Corner(page, 1, 1);
    const Point topLeft = Corner(page, -1, -1);
    Point start;
    int limit = 0;
    switch (side) {
    case kIndexLineBelow:
        start = {bottomLeft.x, bottomLeft.y + gap + lineHeight};
        limit = int(page.width);
        break;
    case kIndexLineRight:
        start = {bottomRight.x + gap + lineHeight, bottomRight.y};
        limit = int(page.height);
        break;
    case kIndexLineAbove:
        start = {topLeft.x, topLeft.y - gap};
        limit = int(page.width);
        break;
    case kIndexLineLeft:
        start = {bottomLeft.x - gap, bottomLeft.y};
        limit = int(page.height);
        break;
    }

    int align = settings.align;
    if (width > limit) {
        // Too long for the page's edge: centred along the paper's edge.
        align = kAlignCentred;
        limit = turned ? int(paper.height) : int(paper.width);
        const Point paperCorner = side == kIndexLineRight   ? Corner(paper, 1, 1)
                                  : side == kIndexLineAbove ? Corner(paper, -1, -1)
                                                            : Corner(paper, -1, 1);
        if (turned)
            start.y = paperCorner.y;
        else
            start.x = paperCorner.x;
        if (width > limit && width > 0) {
            pixelHeight = int(std::int64_t(pixelHeight) * limit / width);
            font = IndexLineFont(pixelHeight);
        }
    }

    target.save();
    target.setFont(font);
    target.setPen(Qt::black);
    target.setBackgroundMode(Qt::TransparentMode);
    target.translate(start.x, start.y);
    if (turned)
        target.rotate(-90); // running upward
    const int finalWidth = QFontMetrics(font, target.device()).horizontalAdvance(text);
    int x = 0;
    if (align == kAlignRight)
        x = limit - finalWidth;
    else if (align == kAlignCentred)
        x = limit / 2 - finalWidth / 2;
    target.drawText(x, 0, text);
    target.restore();
}

void DrawIndexLine(QPainter& target, const pmvImage::FrameMapping& mapping, const TPmvFrame& paperFrame,
                   const TPmvFrame& pageFrame, int alignCode, const QString& text) {
    DrawIndexLine(target, mapping, paperFrame, pageFrame, alignCode, text,
                  CurrentPrintOutput()->GetIndexLineSettings());
}
