#pragma once
// How an image (a page or a cut piece) is fitted to a printer plug-in's
// paper: whether it is turned a quarter, which sizes the paper forces, the
// quarter-turn code it is written with, and the size the plug-in is told.
#include "print/plugins/PrinterPlugin.h"

struct PaperFit {
    bool turned = false;
    int quarterTurns = 0;  // 0 to 3, applied when the file is written
    float bitmapWidth = 0; // inches, in the image's own orientation
    float bitmapHeight = 0;
    float outputWidth = 0; // what the plug-in is told: turned when the image is
    float outputHeight = 0;
};

// The quarter-turn code of an image turned or not.
int ChoosePluginRotation(bool turned, const PluginPaper& paper, bool cutterOn);

// A whole page, or a piece with the cutter off: width x height inches.
PaperFit FitToPluginPaper(float width, float height, const PluginPaper& paper, bool cutterOn);

// A piece with the cutter on: cutAxis is the piece's cut direction (1 or 2)
// and margin the cutter's mark strip in inches, added along the paper feed in
// modes 1 and 2. marginOnWidth tells on which side the margin went.
PaperFit FitPieceForCutter(float width, float height, const PluginPaper& paper, int cutAxis, float margin,
                           bool* marginOnWidth);
