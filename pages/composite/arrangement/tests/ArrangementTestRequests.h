#pragma once
// Small builders of arrangement requests for the tests: holders in
// millimetres, inputs with square cells, and comparisons of frames.
#include "pages/composite/arrangement/ArrangementRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

namespace arrangementtest {

inline pmvImage::TPmvFrame Mm(double cx, double cy, double w, double h) {
    return pmvImage::TPmvFrame::Make(pmvImage::UnitsMillimetre, cx, cy, w, h, 0);
}

inline pmvImage::MeasuredSize Size(std::int32_t units, double w, double h) {
    pmvImage::MeasuredSize size;
    size.units = units;
    size.width = w;
    size.height = h;
    return size;
}

// A holder of w x h millimetres with its top-left corner at (x, y).
inline ArrangementBlock Holder(double x, double y, double w, double h) {
    ArrangementBlock block;
    block.frame = Mm(x + w / 2, y + h / 2, w, h);
    return block;
}

// count portraits in square cells with the given flags.
inline ArrangementInput Input(std::vector<ArrangementBlock> blocks, int count, int flags = RowsPlain) {
    ArrangementInput input;
    input.request.blocks = std::move(blocks);
    input.cellAspect = Size(pmvImage::UnitsRelative, 1, 1);
    input.itemCount = count;
    input.flags = flags;
    return input;
}

inline std::size_t CellCount(const ArrangementResults& results) {
    std::size_t cells = 0;
    for (const ArrangementResult& r : results)
        cells += r.cells.size();
    return cells;
}

inline bool SameFrame(const pmvImage::TPmvFrame& a, const pmvImage::TPmvFrame& b) {
    return a.units == b.units && a.cx == b.cx && a.cy == b.cy && a.width == b.width && a.height == b.height &&
           a.rotation == b.rotation;
}

inline bool SameResults(const ArrangementResults& a, const ArrangementResults& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].cells.size() != b[i].cells.size() || a[i].order != b[i].order || a[i].hasBoard != b[i].hasBoard ||
            !SameFrame(a[i].boardFrame, b[i].boardFrame) || a[i].cellSize.width != b[i].cellSize.width ||
            a[i].cellSize.height != b[i].cellSize.height || a[i].cellSize.units != b[i].cellSize.units)
            return false;
        for (std::size_t c = 0; c < a[i].cells.size(); ++c)
            if (!SameFrame(a[i].cells[c], b[i].cells[c]))
                return false;
    }
    return true;
}

// The box of a frame (rotation 0) overlaps another's with a positive area.
inline bool Overlaps(const pmvImage::TPmvFrame& a, const pmvImage::TPmvFrame& b, double slack = 1e-9) {
    const double w =
            std::fmin(a.cx + a.width / 2, b.cx + b.width / 2) - std::fmax(a.cx - a.width / 2, b.cx - b.width / 2);
    const double h =
            std::fmin(a.cy + a.height / 2, b.cy + b.height / 2) - std::fmax(a.cy - a.height / 2, b.cy - b.height / 2);
    return w > slack && h > slack;
}

} // namespace arrangementtest
