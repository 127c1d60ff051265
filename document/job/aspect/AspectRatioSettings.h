#pragma once
// The per image type settings of cropping a job's images: the aspect ratios
// offered (global, season, workspace and job entries), the job's default
// trim and its head guide.
#include "document/job/aspect/AspectRatio.h"

#include <map>

struct ImageTrimSetting {
    bool IsOn = false;
    int X = 1;
    int Y = 1;
};

// Fractions of the image height; stored in whole percent.
struct HeadGuideSetting {
    bool IsOn = false;
    float Center = 0.5f;
    float Top = 0.08f;
    float Bottom = 0.82f;
    int X = 2;
    int Y = 3;
};

class AspectRatioSettings {
public:
    AspectRatioList Ratios;
    ImageTrimSetting ImageTrim;
    HeadGuideSetting HeadGuide;
    bool NeedsLoad = true;
};

// The back-end's settings by image type, loaded per type on first use.
struct AspectRatioStoreState {
    std::map<int, AspectRatioSettings> ByImageType;

    void Reset() { ByImageType.clear(); }
};

// Colours are stored with red in bits 16 to 23; in memory red is the lowest
// byte (COLORREF). The swap is its own inverse.
inline quint32 SwapRedBlue(quint32 color) {
    return (color & 0xFF00FF00u) | ((color & 0xFFu) << 16) | ((color >> 16) & 0xFFu);
}

// A head-guide fraction in whole percent, rounded half up.
inline int HeadGuidePercent(float fraction) {
    return static_cast<int>(fraction * 100 + 0.5);
}
