#pragma once
// Laying the members of a compound layout along the roll: which way each
// member is turned, where it starts, how large the sheet becomes and where
// it is cut.
#include "templates/layouts/CompoundLayoutFile.h"
#include "templates/layouts/CutMarks.h"

#include <QString>

#include <cstdint>
#include <vector>

struct CompoundMemberInput {
    QString file;          // the entry's file name, as the layout file gives it
    bool cutAfter = false; // the entry's cut-after flag
    double width = 0;      // the member's page, in the sheet units
    double height = 0;
    CCutMarks marks; // the member's own cut marks
};

struct ArrangedMember {
    double start = 0;    // along the sheet
    bool turned = false; // its height runs along the sheet
};

struct CompoundArrangement {
    std::int32_t units = pmvImage::UnitsInch; // the sheet units
    double across = 0;
    double along = 0;
    CCutMarks cutMarks;
    std::vector<ArrangedMember> members;
};

// The sheet units of the paper (inches or millimetres); other paper units
// raise CMyException(E_FILE_INVALID).
std::int32_t SheetUnitsOf(const PaperRecord& paper);

// True when a member without marks goes on paper M wide with its width
// across: the way that shows the member whole, or with the larger visible
// area, or with its longer side across when both show the same area.
// Tolerance is one millimetre in the paper's units.
bool TurnMember(double width, double height, double paper, double tolerance);

CompoundArrangement ArrangeCompoundLayout(const PaperRecord& paper, const std::vector<CompoundMemberInput>& members);
