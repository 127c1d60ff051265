// The frames of a holder's places: rows at a common pitch, runs centred
// where their cells were (or pushed to the content's edges), the whole
// aligned in the holder, and each run numbered in the holder's order.
#include "pages/composite/arrangement/ArrangementPart.h"

#include <algorithm>
#include <limits>

using pmvImage::TPmvFrame;

std::vector<int> RunNumbering(int n, int place, int align, int row) {
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(std::max(n, 0)));
    switch (place) {
    case PlaceRightToLeft:
        for (int i = n - 1; i >= 0; --i)
            order.push_back(i);
        break;
    case PlaceEverySecond: {
        const bool firstFirst =
                (align == AlignRight && n % 2 == 0) || (align != AlignLeft && align != AlignRight && row % 2 == 1);
        for (int start : {firstFirst ? 0 : 1, firstFirst ? 1 : 0})
            for (int i = start; i < n; i += 2)
                order.push_back(i);
        break;
    }
    case PlaceFromBothEnds:
        for (int left = 0, right = n - 1; left <= right; ++left, --right) {
            order.push_back(right);
            if (left != right)
                order.push_back(left);
        }
        break;
    case PlaceFromMiddle: {
        // Odd: middle, left, right, ...; even: left middle, right middle, ...
        int left = n % 2 == 1 ? n / 2 : n / 2 - 1;
        int right = left + 1;
        if (n % 2 == 1) {
            order.push_back(left);
            --left;
        }
        for (; left >= 0 || right < n; --left, ++right) {
            if (left >= 0)
                order.push_back(left);
            if (right < n)
                order.push_back(right);
        }
        break;
    }
    default:
        for (int i = 0; i < n; ++i)
            order.push_back(i);
        break;
    }
    return order;
}

std::pair<double, double> ArrangementPart::Pitch(double stretch) const {
    if (!m_grid || m_grid->Rows() == 0 || m_grid->cols < 1)
        return {0, 0};
    if (!(stretch > 0))
        stretch = 1;
    return {m_gridFrame.width / OverlappedLength(m_grid->cols, m_overlapX) / stretch,
            m_gridFrame.height / OverlappedLength(m_grid->Rows(), m_overlapY)};
}

pmvImage::MeasuredSize ArrangementPart::PictureSize(double stretch) const {
    const auto pitch = Pitch(stretch);
    const TPmvFrame fitted = TPmvFrame::Make(m_gridFrame.units, 0, 0, pitch.first, pitch.second, 0).FitSize(m_cell);
    pmvImage::MeasuredSize size;
    size.units = m_gridFrame.units;
    size.width = pitch.first > 0 ? fitted.width : 0;
    size.height = pitch.second > 0 ? fitted.height : 0;
    return size;
}

PartFrames ArrangementPart::EmitFrames(double stretch, int flags, const pmvImage::MeasuredSize& commonPicture) const {
    PartFrames out;
    out.boardFrame = m_boardFrame;
    if (!m_grid || m_grid->Rows() == 0 || m_grid->cols < 1)
        return out;
    const ArrangementGrid& grid = *m_grid;
    const int rows = grid.Rows();
    const int cols = grid.cols;
    const bool overlaps = (flags & ArrangementOverlapFlag) != 0;
    const int rowType = ArrangementRowTypeOf(flags);

    const double gridW = m_gridFrame.width;
    const double gridH = m_gridFrame.height;
    const double gridLeft = m_gridFrame.cx - gridW * 0.5;
    const double gridTop = m_gridFrame.cy - gridH * 0.5;
    const auto [pitchW, pitchH] = Pitch(stretch);
    const pmvImage::MeasuredSize picture = commonPicture.ConvertUnits(m_gridFrame.units);

    const double stepX = overlaps ? picture.width : pitchW;
    const double gapX = overlaps ? -m_overlapX * picture.width : 0;
    const double stepY = overlaps ? picture.height : pitchH;
    const double offsetY = (gridH - OverlappedLength(rows, m_overlapY) * stepY) * 0.5;

    auto runWidth = [&](int n) { return (n - 1) * gapX + n * stepX; };
    auto centredLeft = [&](const ArrangementRun& run) {
        return run.centre * gridW / cols + gridLeft - runWidth(run.length) * 0.5;
    };
    auto rowCentre = [&](int r) { return gridTop + offsetY + r * stepY * (1 - m_overlapY) + stepY * 0.5; };

    // The content's extent: the runs at their centres, or the grid.
    double contentLeft = gridLeft;
    double contentRight = gridLeft + gridW;
    const bool toEdges = m_block->align != AlignCentre || rowType == RowsPlainToEdges;
    if (overlaps || toEdges) {
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (const ArrangementRow& row : grid.rowList)
            for (const ArrangementRun& run : row.runs) {
                if (run.length <= 0)
                    continue;
                lo = std::min(lo, centredLeft(run));
                hi = std::max(hi, centredLeft(run) + runWidth(run.length));
            }
        if (lo <= hi) {
            contentLeft = lo;
            contentRight = hi;
        }
    }

    // Alignment in the (trimmed) holder; pictures sit centred in their steps.
    const double insetX = (stepX - picture.width) * 0.5;
    double dx = 0, dy = 0;
    if (m_block->align == AlignLeft)
        dx = m_frame.GetTopLeft().x - (contentLeft + insetX);
    else if (m_block->align == AlignRight)
        dx = m_frame.GetBottomRight().x - (contentRight - insetX);
    if (m_block->vAlign == VAlignBottom)
        dy = m_frame.GetBottomRight().y - (rowCentre(rows - 1) + picture.height * 0.5);
    else if (m_block->vAlign == VAlignTop)
        dy = m_frame.GetTopLeft().y - (rowCentre(0) - picture.height * 0.5);

    out.numbering.resize(static_cast<std::size_t>(rows));
    out.runs.resize(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        const ArrangementRow& row = grid.rowList[static_cast<std::size_t>(r)];
        std::vector<const ArrangementRun*> runs;
        for (const ArrangementRun& run : row.runs)
            if (run.length > 0)
                runs.push_back(&run);
        const bool pushToEdges = runs.size() > 1 && !overlaps && toEdges;
        const double y = rowCentre(r) + dy;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const ArrangementRun& run = *runs[i];
            const int n = run.length;
            double left = centredLeft(run);
            if (pushToEdges && i == 0)
                left = contentLeft;
            else if (pushToEdges && i + 1 == runs.size())
                left = contentRight - runWidth(n);
            left += dx;
            const int first = static_cast<int>(out.frames.size());
            for (int j = 0; j < n; ++j)
                out.frames.push_back(TPmvFrame::Make(m_gridFrame.units, left + stepX * 0.5 + j * (stepX + gapX), y,
                                                     picture.width, picture.height, 0));
            out.runs[static_cast<std::size_t>(r)].emplace_back(first, n);
            for (int j : RunNumbering(n, m_block->place, m_block->align, r))
                out.numbering[static_cast<std::size_t>(r)].push_back(first + j);
        }
    }
    if (m_block->boardPlace != BoardNone && m_boardFrame.height != 0) {
        const double scale = picture.height / m_boardFrame.height;
        out.boardFrame.height = picture.height;
        out.boardFrame.width *= scale;
    }
    return out;
}
