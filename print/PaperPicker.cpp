// The paper picker: the smallest defined paper that holds the sheet, turned
// when that fits better, and one the maker's driver can cut.
#include "print/PaperContexts.h"
#include "print/PrintSettings.h"

#include <set>
#include <utility>

namespace {

constexpr float kPickerTenthsOfMmPerInch = 254.0f;

// A paper by its index in m_papers, with rotation 1 when its sides are swapped; index -1 means
// none.
struct Candidate {
    int paper = -1;
    int rotation = 0;
    bool Valid() const { return paper >= 0; }
};

} // namespace

bool CPaperPickerPgContext::Open() {
    if (!CPgContext::Open())
        return false;
    const std::optional<PrinterCapabilities> capabilities = Capabilities();
    m_papers.clear();
    // The list stays empty, so ChoosePaper finds nothing and leaves the paper to the driver.
    if (!capabilities)
        return true;
    // Ids and sizes are paired by index, so lists of different length cannot be matched.
    if (capabilities->paperIds.size() != capabilities->paperSizes.size()) {
        m_lastError = kErrorInvalidData;
        return false;
    }
    for (int i = 0; i < capabilities->paperIds.size(); ++i) {
        // Sizes come in tenths of a millimetre: 2100 by 2970 becomes about 8.27 by 11.69 inches.
        const QSize size = capabilities->paperSizes[i];
        m_papers.append({size.width() / kPickerTenthsOfMmPerInch, size.height() / kPickerTenthsOfMmPerInch,
                         capabilities->paperIds[i]});
    }
    return true;
}

// Each pass looks for the best paper and rotation not yet excluded, and ends the search if the
// sheet needs no cuts or the driver can cut it. Otherwise the pair is excluded and the next pass
// runs. Every further pass excludes a new pair, so the loop ends after at most two passes per
// paper and a last one that finds nothing.
std::optional<PaperEntry> CPaperPickerPgContext::ChoosePaper(float w, float h, SheetDevMode& settings, int direction) {
    // The paper is named by its id alone, so fields for a custom size or a form must not remain
    // set beside it.
    settings.fields &= ~(kFieldPaperLength | kFieldPaperWidth | kFieldFormName);
    settings.fields |= kFieldOrientation | kFieldPaperSize;
    const bool customOnly = CPrint::Instance().UseCustomSizesOnly;
    std::set<std::pair<int, int>> excluded;
    Candidate fallback;
    bool firstPass = true;
    Candidate chosen;
    for (;;) {
        Candidate best, nearest;
        for (int i = 0; i < m_papers.size(); ++i) {
            const PaperEntry& paper = m_papers[i];
            const float area = paper.width * paper.height;
            for (int rotation = 0; rotation < 2; ++rotation) {
                if (customOnly && paper.id < kFirstCustomPaperId)
                    continue;
                if (excluded.count({i, rotation}))
                    continue;
                const float placedWidth = rotation ? paper.height : paper.width;
                const float placedHeight = rotation ? paper.width : paper.height;
                // Among placements that hold the sheet the smallest area wins, then the lower
                // height, then the lower width. An 8 by 10 sheet takes 8.5 by 11 (93.5) before 11
                // by 17 (187). Both rotations of one paper tie on all three, so the unturned one,
                // tried first, stays.
                if (w <= placedWidth && h <= placedHeight) {
                    if (!best.Valid()) {
                        best = {i, rotation};
                        continue;
                    }
                    const PaperEntry& other = m_papers[best.paper];
                    const float otherArea = other.width * other.height;
                    if (area < otherArea ||
                        (area == otherArea &&
                         (paper.height < other.height || (paper.height == other.height && paper.width < other.width))))
                        best = {i, rotation};
                    continue;
                }
                if (best.Valid())
                    continue; // the nearest matters only while nothing fits
                // The same paper seen again in its second rotation is not compared with itself;
                // only its turn is settled, so that its long side follows the sheet's. For a 20 by
                // 10 sheet, paper 8.5 by 11 gets rotation 1.
                if (nearest.Valid() && nearest.paper == i) {
                    if (rotation == 1)
                        nearest.rotation = ((paper.width > paper.height) != (w > h)) ? 1 : 0;
                    continue;
                }
                bool nearer = !nearest.Valid();
                if (!nearer) {
                    const PaperEntry& other = m_papers[nearest.paper];
                    const float otherArea = other.width * other.height;
                    // While nothing fits, the largest area wins, to lose as little of the sheet as
                    // possible.
                    nearer = area > otherArea ||
                             (area == otherArea && (paper.height < other.height ||
                                                    (paper.height == other.height && paper.width < other.width)));
                }
                if (nearer) {
                    nearest = {i, 0};
                    if (rotation == 1)
                        nearest.rotation = ((paper.width > paper.height) != (w > h)) ? 1 : 0;
                }
            }
        }
        Candidate pass = best.Valid() ? best : nearest;
        // The nearest paper's turn follows the page, which may name a pair
        // excluded already: then this pass has nothing new to offer.
        if (pass.Valid() && excluded.count({pass.paper, pass.rotation}))
            pass = Candidate();
        // The first pass excludes nothing, so its choice is the best by size alone. It is used
        // when the driver refuses to cut every candidate.
        if (firstPass)
            fallback = pass;
        firstPass = false;
        if (!pass.Valid()) {
            // No paper was usable even in the first pass: the list is empty, or custom papers
            // alone are allowed and none is defined. The orientation and paper fields are
            // withdrawn again.
            if (!fallback.Valid()) {
                settings.fields &= ~(kFieldOrientation | kFieldPaperSize);
                settings.orientation = 0;
                settings.paperSize = 0;
                return std::nullopt;
            }
            chosen = fallback;
            break;
        }
        settings.paperSize = m_papers[pass.paper].id;
        settings.orientation = pass.rotation ? kLandscape : kPortrait;
        if (direction == 0 || IsCuttable(direction)) {
            chosen = pass;
            break;
        }
        excluded.insert({pass.paper, pass.rotation});
    }
    settings.paperSize = m_papers[chosen.paper].id;
    settings.orientation = chosen.rotation ? kLandscape : kPortrait;
    return m_papers[chosen.paper];
}

PrinterDC* CPaperPickerPgContext::SetupPage(float width, float height, int copies, const SheetCuts& cuts) {
    BeginSheet(copies);
    const std::optional<PaperEntry> paper = ChoosePaper(width, height, m_devMode, cuts.direction);
    if (!Reset())
        return nullptr;
    const int physicalWidth = m_dc->PhysicalWidth();
    const int physicalHeight = m_dc->PhysicalHeight();
    // Checks the device's shape after the reset. Portrait should give the paper's own shape and
    // landscape the opposite; if not, the other orientation is set and the device reset again.
    // With 8.5 by 11 paper in portrait, a device wider than high switches to landscape. A square
    // paper or device shows no turn and is skipped.
    if (paper && m_devMode.Has(kFieldOrientation) && physicalWidth != physicalHeight && paper->width != paper->height) {
        const bool paperIsWide = paper->width > paper->height;
        const bool deviceIsWide = physicalWidth > physicalHeight;
        const int before = m_devMode.orientation;
        if (before == kPortrait && paperIsWide != deviceIsWide)
            m_devMode.orientation = kLandscape;
        else if (before == kLandscape && paperIsWide == deviceIsWide)
            m_devMode.orientation = kPortrait;
        if (m_devMode.orientation != before && !Reset())
            return nullptr;
    }
    // Runs last, because the check above may have changed the orientation.
    UpdateTurn();
    return m_dc.get();
}
