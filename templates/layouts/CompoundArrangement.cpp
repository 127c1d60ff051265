#include "templates/layouts/CompoundArrangement.h"

#include "base/errors/Exception.h"
#include "templates/DesignErrors.h"

#include <algorithm>

namespace {
constexpr double kArrangementMmPerInch = 25.4;
} // namespace

std::int32_t SheetUnitsOf(const PaperRecord& paper) {
    switch (paper.units) {
    case PaperInch:
        return pmvImage::UnitsInch;
    case PaperMillimetre:
        return pmvImage::UnitsMillimetre;
    default:
        throw CMyException(E_FILE_INVALID, "E_FILE_INVALID", __FILE__, __LINE__);
    }
}

bool TurnMember(double width, double height, double paper, double tolerance) {
    const double upright = std::min(paper, height) * width; // height across the paper
    const double turned = std::min(paper, width) * height;  // width across the paper
    const double nearlyWhole = (width - tolerance) * (height - tolerance);
    if (upright == turned)
        return width > height;
    if (turned >= nearlyWhole)
        return upright >= nearlyWhole ? upright > turned : true;
    return upright >= nearlyWhole ? false : turned > upright;
}

CompoundArrangement ArrangeCompoundLayout(const PaperRecord& paper, const std::vector<CompoundMemberInput>& members) {
    CompoundArrangement sheet;
    sheet.units = SheetUnitsOf(paper);
    const double paperSize = paper.size;
    const double tolerance = sheet.units == pmvImage::UnitsInch ? 1 / kArrangementMmPerInch : 1.0;
    sheet.cutMarks.Reset(sheet.units == pmvImage::UnitsMillimetre);
    sheet.cutMarks.units = sheet.units;
    sheet.cutMarks.alongHorizontal = paper.orientation != LayoutTopDown;

    for (std::size_t i = 0; i < members.size(); ++i) {
        const CompoundMemberInput& member = members[i];
        ArrangedMember placed;
        bool ownHardMark = false;
        if (!member.marks.IsEmpty()) {
            placed.turned = !member.marks.alongHorizontal;
            for (const CutMark& mark : member.marks.marks) {
                const double offset = pmvImage::ConvertUnits(mark.Offset, member.marks.units, sheet.units);
                sheet.cutMarks.marks.append({offset + sheet.along, mark.Hard, false});
                ownHardMark = ownHardMark || mark.Hard;
            }
        } else {
            placed.turned = TurnMember(member.width, member.height, paperSize, tolerance);
        }
        sheet.across = std::max(sheet.across, placed.turned ? member.width : member.height);
        placed.start = sheet.along;
        sheet.along += placed.turned ? member.height : member.width;

        const bool last = i + 1 == members.size();
        if (!last && member.cutAfter) {
            const CompoundMemberInput& next = members[i + 1];
            const bool nextIsLast = i + 2 == members.size();
            const bool second = !ownHardMark && next.file == member.file && (nextIsLast || next.cutAfter);
            sheet.cutMarks.marks.append({sheet.along, true, second});
        }
        sheet.members.push_back(placed);
    }
    return sheet;
}
