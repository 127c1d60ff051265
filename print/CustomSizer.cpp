// The custom sizer: a paper of the sheet's own size within the queue's
// limits; the pieces of a cut page share one fixed side.
#include "print/PaperContexts.h"

#include <algorithm>

namespace {

// Paper sides are whole tenths of a millimetre: 8.5 inches are 2159.
constexpr float kTenthsOfMmPerInch = 254.0f;
// 129 inches are 32766 tenths of a millimetre, just within kLargestExtent.
constexpr float kLongestPaperInches = 129.0f;
constexpr int kLargestExtent = 32767;

// Only the low 16 bits count: 2159 stays, while -1 becomes 65535 and then 32767.
int Limited(int value) {
    // A failed answer (-1) reads as the largest value, like every value
    // above it.
    const auto unsignedValue = static_cast<unsigned>(value) & 0xFFFFu;
    return static_cast<int>(std::min<unsigned>(unsignedValue, kLargestExtent));
}

// One way of laying the sheet on the paper; `fits` is false when a side had to be shortened.
struct CustomPaper {
    int width = 0;
    int length = 0;
    bool fits = false;
};

} // namespace

// Chooses the side that the pieces of a cut page share. At most one fixed side is set, and cut
// mode 0 leaves both at 0, so SetupPage fits each sheet by itself. For a page of 20 by 30 with
// selector 0, mode 1 fixes the width at 30 with a swap and mode 2 fixes it at 20 without. Selector
// 1 fixes the length with the same numbers, but there mode 2 is the one that swaps.
bool CCustomSizerPgContext::Prepare(float width, float height, int cutMode) {
    m_fixedWidth = 0;
    m_fixedLength = 0;
    m_swap = false;
    if (cutMode == 0)
        return true;
    // The driver's orientation decides; if it is neither of the two, the longer side of the
    // largest paper does.
    int selector;
    if (m_driverOrientation == kPortrait)
        selector = 0;
    else if (m_driverOrientation == kLandscape)
        selector = 1;
    else
        selector = GetExtents().wider ? 1 : 0;
    if (selector == 0) {
        m_fixedWidth = cutMode == 1 ? height : width;
        m_swap = cutMode == 1;
    } else {
        m_fixedLength = cutMode == 1 ? height : width;
        m_swap = cutMode == 2;
    }
    return true;
}

PrinterExtents CCustomSizerPgContext::GetExtents() const {
    // Without capabilities every extent becomes 32767 through Limited, and `wider` is false
    // because the sides are equal.
    const std::optional<PrinterCapabilities> capabilities = Capabilities();
    const QSize minimum = capabilities ? capabilities->minExtent : QSize(-1, -1);
    const QSize maximum = capabilities ? capabilities->maxExtent : QSize(-1, -1);
    PrinterExtents extents;
    extents.minWidth = Limited(minimum.width());
    extents.minLength = Limited(minimum.height());
    extents.maxWidth = Limited(maximum.width());
    extents.maxLength = Limited(maximum.height());
    extents.minWidthInches = extents.minWidth / kTenthsOfMmPerInch;
    extents.minLengthInches = extents.minLength / kTenthsOfMmPerInch;
    extents.maxWidthInches = extents.maxWidth / kTenthsOfMmPerInch;
    extents.maxLengthInches = extents.maxLength / kTenthsOfMmPerInch;
    extents.wider = extents.maxWidthInches > extents.maxLengthInches;
    return extents;
}

// Rounds to the nearest tenth of a millimetre and shortens each side to the maximum; the minimum
// is not applied. Both results are filled in even when the answer is false, so SetupPage can use
// them without looking at it.
bool CCustomSizerPgContext::ToDeviceSize(const PrinterExtents& extents, float width, float length, int& paperWidth,
                                         int& paperLength) {
    bool fits = width <= kLongestPaperInches && length <= kLongestPaperInches;
    paperWidth = static_cast<int>(std::min(width, kLongestPaperInches) * kTenthsOfMmPerInch + 0.5f);
    paperLength = static_cast<int>(std::min(length, kLongestPaperInches) * kTenthsOfMmPerInch + 0.5f);
    if (paperWidth > extents.maxWidth) {
        paperWidth = extents.maxWidth;
        fits = false;
    }
    if (paperLength > extents.maxLength) {
        paperLength = extents.maxLength;
        fits = false;
    }
    return fits;
}

// Compares the sheet upright (a) with the sheet turned (b). If both fit, the one using less of the
// paper's longer direction wins; if one fits, it wins; if neither does, the one keeping more wins.
// With a largest paper of 24 by 129 inches, a sheet of 10 by 20 fits both ways and is turned,
// since 2540 is shorter than 5080. A sheet of 20 by 30 stays upright, because 30 inches exceed the
// width.
void CCustomSizerPgContext::FitCustomSize(float w, float h, SheetDevMode& settings, int direction) {
    const PrinterExtents extents = GetExtents();
    CustomPaper a, b;
    a.fits = ToDeviceSize(extents, w, h, a.width, a.length);
    b.fits = ToDeviceSize(extents, h, w, b.width, b.length);
    bool takeB;
    if (a.fits && b.fits)
        takeB = extents.wider ? b.width < a.width : b.length < a.length;
    else if (a.fits != b.fits)
        takeB = b.fits;
    else
        takeB = extents.wider ? b.width > a.width : b.length > a.length;
    // Turns the choice round, whichever of the tests above made it.
    if (!IsCutSupported(direction))
        takeB = !takeB;
    const CustomPaper& chosen = takeB ? b : a;
    settings.paperWidth = chosen.width;
    settings.paperLength = chosen.length;
    settings.orientation = takeB ? kLandscape : kPortrait;
}

PrinterDC* CCustomSizerPgContext::SetupPage(float w, float h, int copies, const SheetCuts& cuts) {
    BeginSheet(copies);
    // Width and length describe the paper instead of a named size, so the flags of the named one
    // are cleared and its number set to 0.
    m_devMode.fields &= ~(kFieldPaperSize | kFieldFormName);
    m_devMode.fields |= kFieldOrientation | kFieldPaperLength | kFieldPaperWidth;
    m_devMode.paperSize = 0;
    const PrinterExtents extents = GetExtents();
    // With a fixed side only the other one follows the sheet, and m_swap tells which sheet side
    // that is. A width fixed at 30 with a swap takes the piece's w as the length.
    if (m_fixedWidth > 0) {
        ToDeviceSize(extents, m_fixedWidth, m_swap ? w : h, m_devMode.paperWidth, m_devMode.paperLength);
        m_devMode.orientation = m_swap ? kLandscape : kPortrait;
    } else if (m_fixedLength > 0) {
        ToDeviceSize(extents, m_swap ? h : w, m_fixedLength, m_devMode.paperWidth, m_devMode.paperLength);
        m_devMode.orientation = m_swap ? kLandscape : kPortrait;
    } else {
        FitCustomSize(w, h, m_devMode, cuts.direction);
    }
    if (!Reset())
        return nullptr;
    const int physicalWidth = m_dc->PhysicalWidth();
    const int physicalHeight = m_dc->PhysicalHeight();
    // On a square page the comparison of sides would tell nothing, so it is left out.
    if (physicalWidth != physicalHeight) {
        // Counts the signs of a wide page: orientation, paper and the page the device reports.
        // They agree when the count is even. Portrait on paper of 5080 by 2540 should give a wide
        // page, which counts 2; a tall one counts 1, so the orientation is turned and the device
        // set up again.
        const int holding = (m_devMode.orientation == kLandscape ? 1 : 0) +
                            (m_devMode.paperWidth > m_devMode.paperLength ? 1 : 0) +
                            (physicalWidth > physicalHeight ? 1 : 0);
        if (holding == 1 || holding == 3) {
            m_devMode.orientation = m_devMode.orientation == kLandscape ? kPortrait : kLandscape;
            if (!Reset())
                return nullptr;
        }
    }
    m_turn = 0;
    return m_dc.get();
}
