#pragma once
// The records of a composite arrangement: what is asked (the holders of a
// page design, its groups, the portraits to place and the row rules of the
// composite version) and what a solve answers for each holder. Lengths are
// frames and sizes of imaging/Geometry.h in the units of their holder.
#include "imaging/Geometry.h"

#include <QString>

#include <map>
#include <set>
#include <vector>

// Group names of a holder or of a group (ordered, case-sensitive).
using ArrangementNames = std::set<QString>;

// The flags word of an arrangement: the composite version's row settings.
enum ArrangementFlags : int {
    ArrangementRowTypeMask = 0x000F,
    ArrangementOverlapFlag = 0x0010, // neighbouring cells overlap
    // Removal order of surplus cells (see ReduceGrid); 0x100 also lets the
    // grid step take a column freely.
    ArrangementScanFromBottomFlag = 0x0100,
    ArrangementScanFromTopFlag = 0x0200,
    ArrangementScanMask = 0x0300,
};

// The row type codes in the low four bits of the flags word.
enum ArrangementRowType : int {
    RowsPlain = 1,
    RowsPlainToEdges = 2, // broken rows push their end runs to the content's edges
    RowsStaggered = 3,
    RowsSingle = 4,
    RowsStepped = 5,
};

inline int ArrangementRowTypeOf(int flags) {
    return flags & ArrangementRowTypeMask;
}

// Holder property "Align".
enum HolderAlign : int { AlignCentre = 0, AlignLeft = 1, AlignRight = 2 };
// Holder property "VAlign".
enum HolderVAlign : int { VAlignCentre = 0, VAlignBottom = 1, VAlignTop = 2 };
// Holder property "Place": the order in which a run's cells are numbered.
enum HolderPlace : int {
    PlaceLeftToRight = 0,
    PlaceRightToLeft = 1,
    PlaceEverySecond = 2,
    PlaceFromBothEnds = 3,
    PlaceFromMiddle = 4,
};
// Where a holder's name board goes.
enum BoardPlace : int {
    BoardNone = 0,
    BoardMiddleRow = 1,
    BoardTopRow = 2,
    BoardSecondRow = 3,
    BoardBottomRow = 4,
    BoardSecondFromBottom = 5,
};

// The holder "Fill" value that reverses the row order like placeBottomUp.
constexpr int kHolderFillReversed = 1;

// {units 2, 1 x 1}: the default of every size of an arrangement.
inline pmvImage::MeasuredSize UnitRelativeSize() {
    pmvImage::MeasuredSize size;
    size.units = pmvImage::UnitsRelative;
    size.width = 1.0;
    size.height = 1.0;
    return size;
}
inline pmvImage::TPmvFrame UnitRelativeFrame() {
    return pmvImage::TPmvFrame::Make(pmvImage::UnitsRelative, 0, 0, 1.0, 1.0, 0);
}

// One holder of the design.
struct ArrangementBlock {
    pmvImage::TPmvFrame frame;
    int align = AlignCentre;
    int vAlign = VAlignCentre;
    int place = PlaceLeftToRight;
    int placeBottomUp = 0; // 0 or 1
    int fill = 0;
    std::vector<pmvImage::TPmvFrame> obstacles; // frames the cells must avoid
    int boardPlace = BoardNone;
    bool grouped = false; // the holder names groups, present on the page or not
    // The holder's groups present on the page; a single tab when it names
    // only groups that are absent.
    ArrangementNames groupNames;
    int placeHead = 0; // cells allowed in the first row; 0 no limit
    int placeFeet = 0; // cells allowed in the last row; 0 no limit
};

struct ArrangementGroup {
    int number = 0;
    int count = 0;         // the group's portraits
    std::set<int> holders; // indexes into the request's blocks
};

struct ArrangementRequest {
    std::vector<ArrangementBlock> blocks;
    std::map<int, ArrangementNames> groupNames;          // group number -> names
    std::map<ArrangementNames, ArrangementGroup> groups; // the empty set: the ungrouped rest
    std::map<int, int> blockGroup;                       // holder -> group number (not read by the solver)
    std::map<QString, int> subjectGroup;                 // subject id -> group number (not read by the solver)
    // Applied to every output frame; units and rotation stay.
    double scaleX = 1;
    double scaleY = 1;
    double offsetX = 0;
    double offsetY = 0;

    pmvImage::TPmvFrame Transform(pmvImage::TPmvFrame frame) const {
        frame.cx = frame.cx * scaleX + offsetX;
        frame.cy = frame.cy * scaleY + offsetY;
        frame.width *= scaleX;
        frame.height *= scaleY;
        return frame;
    }
};

// Everything a solve reads: the request and the parameters a start copies in.
struct ArrangementInput {
    ArrangementRequest request;
    pmvImage::MeasuredSize cellAspect = UnitRelativeSize(); // only its width to height ratio matters
    int itemCount = 0;
    int flags = 0;
    double overlapX = 0; // fractions, 0 unless the flags enable overlaps
    double overlapY = 0;
    ArrangementNames ownGroup; // the groups this arrangement is for; empty for the page's own
    pmvImage::MeasuredSize boardSize = UnitRelativeSize();

    int RowType() const { return ArrangementRowTypeOf(flags); }
};

// One holder's answer.
struct ArrangementResult {
    pmvImage::MeasuredSize cellSize = UnitRelativeSize();
    std::vector<pmvImage::TPmvFrame> cells; // row by row, each row in its numbering order
    // For each cell in the grid's own order (rows from the top or, reversed,
    // from the bottom; places from the left), its index in cells.
    std::vector<int> order;
    bool hasBoard = false;
    pmvImage::TPmvFrame boardFrame = UnitRelativeFrame();
};

using ArrangementResults = std::vector<ArrangementResult>;

// The length of n cells of unit size that overlap by the fraction o.
inline double OverlappedLength(int n, double o) {
    return n - (n - 1) * o;
}
