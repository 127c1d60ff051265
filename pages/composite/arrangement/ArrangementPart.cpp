#include "pages/composite/arrangement/ArrangementPart.h"

#include <algorithm>
#include <cmath>
#include <limits>

using pmvImage::MeasuredPoint;
using pmvImage::MeasuredSize;
using pmvImage::TPmvFrame;

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kTwipsPerMm = 56.69291338582677;
// The grid takes a column rather than a row only while the room the rows
// leave over, spread over the gaps between them, stays under this share of a
// cell's height.
constexpr double kRowRoomShare = 0.3;

// An obstacle's axis-aligned box in the given units.
TPmvFrame ObstacleBox(const TPmvFrame& obstacle, std::int32_t units) {
    return obstacle.GetBounds().ConvertTo(units);
}

// TL <= point < BR of an unrotated box.
bool InBox(const MeasuredPoint& p, const TPmvFrame& box) {
    const MeasuredPoint tl = box.GetTopLeft();
    const MeasuredPoint br = box.GetBottomRight();
    return tl.x <= p.x && p.x < br.x && tl.y <= p.y && p.y < br.y;
}

MeasuredPoint TopRight(const TPmvFrame& f) {
    const auto turned =
            pmvImage::RotatePoint((f.width - f.width * 0.5) + f.cx, f.cy - f.height * 0.5, f.cx, f.cy, f.rotation);
    MeasuredPoint p;
    p.units = f.units;
    p.x = turned.first;
    p.y = turned.second;
    return p;
}

bool IsUsableAspect(const MeasuredSize& size) {
    return size.width > 0 && size.height > 0 && std::isfinite(size.width) && std::isfinite(size.height);
}

} // namespace

int CountCells(double length, double cell, double overlap) {
    if (!(length > 0) || !(cell > 0) || !std::isfinite(length))
        return 0;
    const double whole = length / cell;
    if (!(whole < kMaxCellsPerLine))
        return kMaxCellsPerLine;
    int n = static_cast<int>(std::trunc(whole));
    for (int k = n + 1; n < kMaxCellsPerLine && length / OverlappedLength(k, overlap) > cell; ++k)
        ++n;
    return n;
}

double AreaInSquareMillimetres(const MeasuredSize& size) {
    double w = size.width, h = size.height;
    if (size.units == pmvImage::UnitsInch) {
        w *= kMmPerInch;
        h *= kMmPerInch;
    } else if (size.units == pmvImage::UnitsTwip) {
        w /= kTwipsPerMm;
        h /= kTwipsPerMm;
    }
    return w * h;
}

ArrangementPart::ArrangementPart(const ArrangementBlock& block, const MeasuredSize& cellAspect,
                                 const MeasuredSize& boardSize, double overlapX, double overlapY, bool singleRow)
    : m_block(&block), m_boardSize(&boardSize), m_frame(block.frame), m_overlapX(overlapX), m_overlapY(overlapY),
      m_singleRow(singleRow), m_aspectW(cellAspect.width), m_aspectH(cellAspect.height) {
    m_cell.units = m_frame.units;
    m_cell.width = 1.0;
    m_cell.height = 1.0;
    for (const TPmvFrame& obstacle : block.obstacles) {
        const TPmvFrame box = ObstacleBox(obstacle, m_frame.units);
        const bool topLeft = InBox(m_frame.GetTopLeft(), box);
        const bool topRight = InBox(TopRight(m_frame), box);
        const bool bottomLeft = InBox(m_frame.GetBottomLeft(), box);
        const bool bottomRight = InBox(m_frame.GetBottomRight(), box);
        const double boxTop = box.cy - box.height * 0.5;
        const double boxBottom = box.cy + box.height * 0.5;
        const double boxLeft = box.cx - box.width * 0.5;
        const double boxRight = box.cx + box.width * 0.5;
        // An edge moves to the box's opposite edge; the far edge stays.
        auto moveEdge = [](double& centre, double& size, double edge, double target, double inward) {
            const double d = std::fabs(target - edge);
            centre += inward * d * 0.5;
            size -= d;
        };
        if (bottomLeft && bottomRight)
            moveEdge(m_frame.cy, m_frame.height, m_frame.cy + m_frame.height * 0.5, boxTop, -1);
        if (topLeft && topRight)
            moveEdge(m_frame.cy, m_frame.height, m_frame.cy - m_frame.height * 0.5, boxBottom, 1);
        if (topRight && bottomRight)
            moveEdge(m_frame.cx, m_frame.width, m_frame.cx + m_frame.width * 0.5, boxLeft, -1);
        if (topLeft && bottomLeft)
            moveEdge(m_frame.cx, m_frame.width, m_frame.cx - m_frame.width * 0.5, boxRight, 1);
    }
    m_frame.width = std::max(m_frame.width, 0.0);
    m_frame.height = std::max(m_frame.height, 0.0);
}

int ArrangementPart::FirstFit() {
    MeasuredSize aspect;
    aspect.width = m_aspectW;
    aspect.height = m_aspectH;
    if (!(Width() > 0) || !(Height() > 0) || !IsUsableAspect(aspect)) {
        // No cell fits: the search gives this lead up at the area floor.
        m_cols = m_rows = 0;
        m_cell.width = m_cell.height = 0;
        m_capacity = 0;
        return 0;
    }
    if (Width() / m_aspectW > Height() / m_aspectH) {
        m_rows = 1;
        const double cellWidth = (Height() / m_aspectH) * m_aspectW;
        m_cols = std::max(1, CountCells(Width(), cellWidth, m_overlapX));
    } else {
        // A single-row arrangement stays one row even in a tall holder.
        m_cols = 1;
        const double cellHeight = (Width() / m_aspectW) * m_aspectH;
        m_rows = m_singleRow ? 1 : std::max(1, CountCells(Height(), cellHeight, m_overlapY));
    }
    return SizeCellsToGrid();
}

void ArrangementPart::SizeGridFrame() {
    m_gridFrame = m_frame;
    m_gridFrame.width = m_cell.width * OverlappedLength(m_cols, m_overlapX);
    m_gridFrame.height = m_cell.height * OverlappedLength(m_rows, m_overlapY);
}

int ArrangementPart::SizeCellsToGrid() {
    const double s = std::min(Width() / OverlappedLength(m_cols, m_overlapX) / m_aspectW,
                              Height() / OverlappedLength(m_rows, m_overlapY) / m_aspectH);
    m_cell.units = m_frame.units;
    m_cell.width = m_aspectW * s;
    m_cell.height = m_aspectH * s;
    m_cell.rotation = 0;
    SizeGridFrame();
    return ComputeCapacity();
}

int ArrangementPart::FitToCell(const MeasuredSize& size) {
    m_cell = size.ConvertUnits(m_frame.units);
    m_cols = CountCells(Width(), m_cell.width, m_overlapX);
    m_rows = m_singleRow ? 1 : CountCells(Height(), m_cell.height, m_overlapY);
    SizeGridFrame();
    return ComputeCapacity();
}

int ArrangementPart::GrowGrid(int flags) {
    if (m_singleRow) {
        ++m_cols;
        return SizeCellsToGrid();
    }
    const double cellW = m_cell.width, cellH = m_cell.height;
    const int c1 = m_cols + 1;
    const double wA = Width() / OverlappedLength(c1, m_overlapX);
    const double hA = cellH * wA / cellW;
    const int r1 = m_rows + 1;
    const double hB = Height() / OverlappedLength(r1, m_overlapY);
    const double wB = cellW * hB / cellH;
    bool takeColumn = wA * hA > wB * hB;
    if (takeColumn && !(flags & ArrangementScanFromBottomFlag)) {
        // The room the rows leave, spread over the gaps between them (none
        // for one row: any room then counts as unbounded).
        const double room = Height() - OverlappedLength(m_rows, m_overlapY) * hA;
        const double gaps = OverlappedLength(m_rows - 1, m_overlapY);
        takeColumn = gaps > 0 ? kRowRoomShare * hA > room / gaps : room < 0;
    }
    if (takeColumn) {
        m_cols = c1;
        m_rows = std::max(m_rows, CountCells(Height(), hA, m_overlapY));
    } else {
        m_rows = r1;
        m_cols = std::max(m_cols, CountCells(Width(), wB, m_overlapX));
    }
    return SizeCellsToGrid();
}

int ArrangementPart::ComputeCapacity() {
    m_capacity = 0;
    m_mask.clear();
    m_grid.reset();
    if (m_rows < 1 || m_cols < 1)
        return 0;
    const double pitchW = m_gridFrame.width / OverlappedLength(m_cols, m_overlapX);
    const double pitchH = m_gridFrame.height / OverlappedLength(m_rows, m_overlapY);
    if (!(pitchW > 0) || !(pitchH > 0) || !std::isfinite(pitchW) || !std::isfinite(pitchH))
        return 0;
    m_mask.assign(static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_cols), 1);
    int free = m_rows * m_cols;
    const MeasuredPoint gridTL = m_gridFrame.GetTopLeft();
    const MeasuredPoint gridBR = m_gridFrame.GetBottomRight();
    for (const TPmvFrame& obstacle : m_block->obstacles) {
        const TPmvFrame box = ObstacleBox(obstacle, m_gridFrame.units);
        const double boxLeft = box.cx - box.width * 0.5, boxRight = box.cx + box.width * 0.5;
        const double boxTop = box.cy - box.height * 0.5, boxBottom = box.cy + box.height * 0.5;
        const double left = std::max(boxLeft, gridTL.x), right = std::min(boxRight, gridBR.x);
        const double top = std::max(boxTop, gridTL.y), bottom = std::min(boxBottom, gridBR.y);
        if (left >= right || top >= bottom)
            continue;
        const int c0 = static_cast<int>(std::trunc((left - gridTL.x) / pitchW));
        const int c1 = std::min(static_cast<int>(std::trunc((right - gridTL.x) / pitchW)), m_cols - 1);
        const int r0 = static_cast<int>(std::trunc((top - gridTL.y) / pitchH));
        const int r1 = std::min(static_cast<int>(std::trunc((bottom - gridTL.y) / pitchH)), m_rows - 1);
        for (int r = std::max(r0, 0); r <= r1; ++r) {
            for (int c = std::max(c0, 0); c <= c1; ++c) {
                if (!IsFree(r, c))
                    continue;
                const TPmvFrame picture = TPmvFrame::Make(m_gridFrame.units, gridTL.x + (c + 0.5) * pitchW,
                                                          gridTL.y + (r + 0.5) * pitchH, pitchW, pitchH, 0)
                                                  .FitSize(m_cell);
                const double overlapW = std::min(picture.cx + picture.width * 0.5, boxRight) -
                                        std::max(picture.cx - picture.width * 0.5, boxLeft);
                const double overlapH = std::min(picture.cy + picture.height * 0.5, boxBottom) -
                                        std::max(picture.cy - picture.height * 0.5, boxTop);
                if (overlapW > 0 && overlapH > 0) {
                    BlockCell(r, c);
                    --free;
                }
            }
        }
    }
    if (free > 0 && m_block->boardPlace != BoardNone)
        free = PlaceBoard(free, pitchW, pitchH);
    m_capacity = free > 0 ? free : 0;
    return m_capacity;
}

// Blocks the board's cells in the first row of the board place's search that
// has them all free; answers the cells left free (0 when none is left or the
// board finds no row).
int ArrangementPart::PlaceBoard(int free, double pitchW, double pitchH) {
    const double boardCells = (m_boardSize->width / m_boardSize->height) * pitchH / pitchW;
    if (!std::isfinite(boardCells) || m_cols < boardCells)
        return 0;
    const int first = std::max(0, static_cast<int>(std::floor(m_cols * 0.5 - boardCells * 0.5)));
    const int end = std::min(m_cols, static_cast<int>(std::ceil(boardCells * 0.5 + m_cols * 0.5)));
    int start = 0, step = 1;
    switch (m_block->boardPlace) {
    case BoardMiddleRow:
        start = m_rows / 2;
        break;
    case BoardSecondRow:
        start = m_rows > 1 ? 1 : 0;
        break;
    case BoardBottomRow:
        start = m_rows - 1;
        step = -1;
        break;
    case BoardSecondFromBottom:
        start = m_rows > 1 ? m_rows - 2 : m_rows - 1;
        step = -1;
        break;
    default: // the top row
        break;
    }
    auto rowIsFree = [&](int row) {
        for (int c = first; c < end; ++c)
            if (!IsFree(row, c))
                return false;
        return true;
    };
    int row = -1;
    for (int r = start; r >= 0 && r < m_rows && row < 0; r += step)
        if (rowIsFree(r))
            row = r;
    for (int r = start - step; r >= 0 && r < m_rows && row < 0; r -= step)
        if (rowIsFree(r))
            row = r;
    if (row < 0)
        return 0;
    for (int c = first; c < end; ++c)
        BlockCell(row, c);
    free -= end - first;
    if (free <= 0)
        return 0;
    const double gridTop = m_gridFrame.GetTopLeft().y;
    m_boardFrame = TPmvFrame::Make(m_gridFrame.units, m_gridFrame.cx, gridTop + (row + 0.5) * pitchH,
                                   boardCells * pitchW, pitchH, 0);
    return free;
}

bool ArrangementPart::CheckHeadFeet(int itemCount) const {
    const int head = m_block->placeHead;
    const int feet = m_block->placeFeet;
    if (head == 0 && feet == 0)
        return true;
    const ArrangementGrid grid = m_mask.empty() ? ArrangementGrid() : BuildArrangementGrid(m_mask, m_rows, m_cols);
    if (head != 0 && feet != 0 && grid.Rows() < 2)
        return false;
    if (grid.Rows() == 0)
        return false;
    const int firstCells = grid.rowList.front().Places();
    const int lastCells = grid.rowList.back().Places();
    if (head > firstCells || feet > lastCells)
        return false;
    // A limit left at 0 keeps its row whole (0 means no limit, not no cells).
    const int headCells = head != 0 ? head : firstCells;
    const int feetCells = feet != 0 ? feet : lastCells;
    return grid.total - firstCells + headCells - lastCells + feetCells > itemCount;
}

double ArrangementPart::PlaceItems(int k, int flags, bool grouped) {
    m_grid = std::make_shared<ArrangementGrid>(m_mask.empty() ? ArrangementGrid()
                                                              : BuildArrangementGrid(m_mask, m_rows, m_cols));
    PlacementRules rules;
    rules.flags = flags;
    rules.placeHead = m_block->placeHead;
    rules.placeFeet = m_block->placeFeet;
    rules.grouped = grouped;
    return ReduceArrangementGrid(*m_grid, k, rules);
}

void ArrangementPart::Empty() {
    m_cols = m_rows = m_capacity = 0;
    m_mask.clear();
    m_grid.reset();
}
