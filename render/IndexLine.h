#pragma once
// The index line: a short text (an order or page reference) printed on the
// paper beside the page, on a side that has room for it, in Liberation Sans
// (the metric twin of Arial) of the settings' height, black, turned upward
// on the left and right sides. A text wider than the page's edge is centred
// along the paper's edge instead, and shrunk to fit it.
#include "imaging/Geometry.h"
#include "render/PrintOutput.h"

#include <QString>

class QPainter;

enum IndexLineSide : int {
    kIndexLineBelow = 3,
    kIndexLineRight = 4,
    kIndexLineAbove = 5,
    kIndexLineLeft = 6,
};

// One side of the page: the free distance to the paper's edge (device
// pixels), and the lengths of the page's and the paper's edges along it.
struct IndexLineRoom {
    IndexLineSide side = kIndexLineBelow;
    int room = 0;
    int pageLength = 0;
    int paperLength = 0;
};

// Which of two sides takes a text of width x height: the first unless the
// second has clearly more room (5 %) or only the second can hold the text.
IndexLineSide ChooseIndexLineSide(const IndexLineRoom& a, const IndexLineRoom& b, int width, int height);

// The four sides of a page on its paper (device frames).
struct IndexLineRooms {
    IndexLineRoom below, right, above, left;
};
IndexLineRooms MeasureIndexLineRooms(const pmvImage::TPmvFrame& paper, const pmvImage::TPmvFrame& page);

// The side the settings' position and the printer's alignment code (1 to
// 9, where the page sits on the paper) choose.
IndexLineSide ChooseIndexLineSideFor(const IndexLineRooms& rooms, int position, int alignCode, int width, int height);

// Draws the text beside the page. The frames are mapped to device pixels
// through the mapping; the font height in points is turned into pixels by
// the target's resolution.
void DrawIndexLine(QPainter& target, const pmvImage::FrameMapping& mapping, const pmvImage::TPmvFrame& paperFrame,
                   const pmvImage::TPmvFrame& pageFrame, int alignCode, const QString& text,
                   const IndexLineSettings& settings);
// With the print output's index-line settings.
void DrawIndexLine(QPainter& target, const pmvImage::FrameMapping& mapping, const pmvImage::TPmvFrame& paperFrame,
                   const pmvImage::TPmvFrame& pageFrame, int alignCode, const QString& text);
