#pragma once
// CBmpProcFlip: the built-in bitmap processor of the flip routine. The
// imaging module hands it one pixel row at a time (24-bit BGR, written back
// right after the call), so all it can do is mirror each row left to right;
// FlipImageVertically turns the picture half a turn first to make the whole
// a top-to-bottom flip.
#include "imaging/bitmap/BitmapProcess.h"

class CBmpProcFlip : public pmvImage::IBitmapProcess, public pmvImage::IBitmapProcessRaster {
public:
    CBmpProcFlip() = default;

    // IBitmapProcess: no name; one read-write pass over 24-bit pixels.
    QString name() override { return QString(); }
    pmvImage::Variant property(int id) override;
    void begin() override {}
    void end() override {}

    // IBitmapProcessRaster: rows as BGR bytes.
    int flags() override { return 0; }
    std::array<int, 3> channelMap() override { return {2, 1, 0}; }
    int reserved() override { return 0; }
    // Swaps whole 3-byte pixels end for end; the middle pixel of an odd
    // count and any bytes after the last whole pixel stay.
    void row(int y, pmvImage::RowSpan span) override;
};
