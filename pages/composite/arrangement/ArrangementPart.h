#pragma once
// One holder in a solve attempt: its frame trimmed by the obstacles, a grid
// of equal cells in it, the cells the obstacles and the name board leave
// free, and at the end the places and frames of the portraits it receives.
#include "pages/composite/arrangement/ArrangementGrid.h"
#include "pages/composite/arrangement/ArrangementRecords.h"

#include <memory>
#include <utility>
#include <vector>

// A row or column is not counted beyond this many cells: with overlaps close
// to 1 a small cell would otherwise make grids of billions of cells.
constexpr int kMaxCellsPerLine = 1000;

// The number of cells of size cell, overlapping by the fraction overlap, that
// fit strictly into length (an exact fit of k overlapped cells counts k - 1).
int CountCells(double length, double cell, double overlap);

// The area of a size in square millimetres (relative and device units are
// taken as they are).
double AreaInSquareMillimetres(const pmvImage::MeasuredSize& size);

// A holder's frames, in its units, before the request's transform.
struct PartFrames {
    std::vector<pmvImage::TPmvFrame> frames;            // the grid's own order: rows from the top, places from the left
    std::vector<std::vector<int>> numbering;            // per row: frame indexes in the holder's numbering order
    std::vector<std::vector<std::pair<int, int>>> runs; // per row: (first frame index, count) per run
    pmvImage::TPmvFrame boardFrame = UnitRelativeFrame(); // as high as a picture
};

// The positions 0 .. n-1 of a run in the numbering order of the holder's
// "Place" value; align and the row's index decide where every-second
// numbering starts.
std::vector<int> RunNumbering(int n, int place, int align, int row);

class ArrangementPart {
public:
    // Copies the holder and trims its frame by the obstacles that cover a
    // whole side of it.
    ArrangementPart(const ArrangementBlock& block, const pmvImage::MeasuredSize& cellAspect,
                    const pmvImage::MeasuredSize& boardSize, double overlapX, double overlapY, bool singleRow);

    // The lead holder's first grid: one row (or one column) of the largest
    // cells of the aspect. A holder trimmed to nothing gets no cells.
    int FirstFit();
    // A grid of as many cells of this size as fit; answers the capacity.
    int FitToCell(const pmvImage::MeasuredSize& size);
    // The cell size for the current columns and rows.
    int SizeCellsToGrid();
    // One step to a finer grid: a column or a row more.
    int GrowGrid(int flags);
    // Free cells once the obstacles and the board are taken out; 0 when the
    // board does not fit.
    int ComputeCapacity();
    // The head and feet row limits can be kept with itemCount portraits.
    bool CheckHeadFeet(int itemCount) const;

    // Reduces the free cells to k places; answers the largest ratio of a
    // run's places to its cells.
    double PlaceItems(int k, int flags, bool grouped);
    // The size of this holder's pictures: its cell pitch (the columns
    // widened by 1 / stretch, the largest PlaceItems answer of all holders;
    // 0 counts as 1) fitted with the cell's shape. No size without places.
    pmvImage::MeasuredSize PictureSize(double stretch) const;
    // The places' frames, every one of commonPicture's size: the smallest
    // PictureSize of all holders, so that every holder shows its portraits
    // at one size.
    PartFrames EmitFrames(double stretch, int flags, const pmvImage::MeasuredSize& commonPicture) const;
    // The holder takes no portraits.
    void Empty();

    const pmvImage::TPmvFrame& Frame() const { return m_frame; }
    const pmvImage::TPmvFrame& GridFrame() const { return m_gridFrame; }
    const pmvImage::TPmvFrame& BoardFrame() const { return m_boardFrame; }
    const pmvImage::MeasuredSize& Cell() const { return m_cell; }
    const ArrangementBlock& Block() const { return *m_block; }
    int Cols() const { return m_cols; }
    int Rows() const { return m_rows; }
    int Capacity() const { return m_capacity; }
    const ArrangementGrid* Grid() const { return m_grid.get(); }

private:
    double Width() const { return m_frame.width; }
    double Height() const { return m_frame.height; }
    void SizeGridFrame();
    std::pair<double, double> Pitch(double stretch) const; // of the placed grid
    bool IsFree(int row, int col) const { return m_mask[static_cast<std::size_t>(row * m_cols + col)] != 0; }
    void BlockCell(int row, int col) { m_mask[static_cast<std::size_t>(row * m_cols + col)] = 0; }
    int PlaceBoard(int free, double pitchW, double pitchH);

    const ArrangementBlock* m_block;
    const pmvImage::MeasuredSize* m_boardSize;
    pmvImage::TPmvFrame m_frame; // trimmed
    double m_overlapX;
    double m_overlapY;
    bool m_singleRow;
    double m_aspectW;
    double m_aspectH;
    int m_cols = 0;
    int m_rows = 0;
    std::vector<unsigned char> m_mask; // rows x cols, 1 = free
    int m_capacity = 0;
    pmvImage::TPmvFrame m_gridFrame = UnitRelativeFrame();
    pmvImage::MeasuredSize m_cell;
    pmvImage::TPmvFrame m_boardFrame = UnitRelativeFrame();
    std::shared_ptr<ArrangementGrid> m_grid;
};
