#pragma once
// How the queue's rows look: the colours of group, order and item rows and
// an order's messages and held state, worked out from the engine.
#include "controls/grid/GridDefs.h"

#include <QString>

struct QuenvarOrderEntry;

constexpr COLORREF QueueRgb(int red, int green, int blue) {
    return COLORREF(red) | COLORREF(green) << 8 | COLORREF(blue) << 16;
}

struct QueueRowColours {
    COLORREF text = CLR_DEFAULT;
    COLORREF background = CLR_DEFAULT;
};

// Job and folder rows; the defaults for any other kind.
QueueRowColours GroupRowColours(int kind);
QueueRowColours ItemRowColours(bool identifyItem, bool orderActive);

struct QueueOrderState {
    bool held = false;
    // The reasons joined by ", ", after "Held:  " when held.
    QString messages;
    QueueRowColours colours;
};

// Held when the order requires retouching or has unread notes; an order the
// tree does not hold (null) is neither held nor active.
QueueOrderState OrderState(const QuenvarOrderEntry* order);
