#include "print/plugins/PluginPaperFit.h"

#include <algorithm>

namespace {

// Whether to turn an image of w x h inches on paper a inches wide in the
// mode (neither 0).
bool DecideTurn(float w, float h, float a, std::int32_t mode) {
    const bool across = mode == PaperModeAcross;
    // The dimension that must fit the paper width unturned, and turned.
    const float unturned = across ? w : h;
    const float turned = across ? h : w;
    const bool fitsUnturned = a >= unturned;
    const bool fitsTurned = a >= turned;
    if (fitsUnturned && fitsTurned)
        return turned > unturned;
    if (fitsUnturned != fitsTurned)
        return fitsTurned;
    // Neither fits: keep the orientation that loses less at the paper width.
    return unturned * std::min(turned, a) > turned * std::min(unturned, a);
}

// The sizes the paper forces in modes 1 and 2.
void ForceSizes(PaperFit& fit, const PluginPaper& paper) {
    if (paper.width == 0 || (paper.mode != PaperModeAcross && paper.mode != PaperModeAlong))
        return;
    // Mode 1 puts the width across x unturned; mode 2 along y.
    const bool widthOnX = (paper.mode == PaperModeAcross) != fit.turned;
    if (paper.flags & PaperForceWidth)
        (widthOnX ? fit.bitmapWidth : fit.bitmapHeight) = paper.width;
    if (paper.flags & PaperForceLength)
        (widthOnX ? fit.bitmapHeight : fit.bitmapWidth) = paper.length;
}

void SetOutputSize(PaperFit& fit) {
    fit.outputWidth = fit.turned ? fit.bitmapHeight : fit.bitmapWidth;
    fit.outputHeight = fit.turned ? fit.bitmapWidth : fit.bitmapHeight;
}

} // namespace

int ChoosePluginRotation(bool turned, const PluginPaper& paper, bool cutterOn) {
    if (!turned)
        return paper.orientationA != 0 ? 2 : 0;
    if (cutterOn)
        return 3;
    return (paper.orientationA != 0) == (paper.orientationB != 0) ? 3 : 1;
}

PaperFit FitToPluginPaper(float width, float height, const PluginPaper& paper, bool cutterOn) {
    PaperFit fit;
    fit.bitmapWidth = width;
    fit.bitmapHeight = height;
    if (paper.width != 0 && paper.mode != PaperModeNone) {
        fit.turned = DecideTurn(width, height, paper.width, paper.mode);
        fit.quarterTurns = ChoosePluginRotation(fit.turned, paper, cutterOn);
        ForceSizes(fit, paper);
    }
    SetOutputSize(fit);
    return fit;
}

PaperFit FitPieceForCutter(float width, float height, const PluginPaper& paper, int cutAxis, float margin,
                           bool* marginOnWidth) {
    if (marginOnWidth)
        *marginOnWidth = false;
    if (paper.mode != PaperModeAcross && paper.mode != PaperModeAlong)
        return FitToPluginPaper(width, height, paper, true);
    // The margin runs along the paper feed; the piece is turned so that its
    // cut runs across it.
    const bool onWidth = paper.mode == PaperModeAcross ? cutAxis != 2 : cutAxis == 1;
    const bool turned = paper.mode == PaperModeAcross ? cutAxis != 2 : cutAxis != 1;
    if (marginOnWidth)
        *marginOnWidth = onWidth;
    PaperFit fit;
    fit.bitmapWidth = onWidth ? width + margin : width;
    fit.bitmapHeight = onWidth ? height : height + margin;
    fit.turned = turned;
    fit.quarterTurns = turned ? ChoosePluginRotation(true, paper, true) : 0;
    ForceSizes(fit, paper);
    SetOutputSize(fit);
    return fit;
}
