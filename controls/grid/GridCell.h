#pragma once
// One cell of the grid: its text and typed value, kind and how it is drawn.
// A carriage return of the text is stored as the pilcrow (U+00B6).
#include "controls/grid/GridDefs.h"

#include <optional>

class CGridCell {
public:
    CGridCell() = default;

    // What an edit or a paste writes comes first, in one cache line.
    QString text;
    int textWidth = -1;    // the text's width in the font, measured when first painted
    bool textUnset = true; // never set, or set from nothing
    int kind = GRID_KIND_TEXT;
    std::uint32_t state = 0;
    int decimals = 0;
    std::uint32_t format = GRID_DEFAULT_FORMAT;
    int ellipsis = GRID_ELLIPSIS_END;
    int image = -1;
    COLORREF bkColour = CLR_DEFAULT;
    COLORREF fgColour = CLR_DEFAULT;
    int tag = 0;
    GridValue value;
    GridValue value2; // kept for the owner
    // A font of the cell's own; none (the usual) draws in the grid's font,
    // which a change of the grid's font gives every cell again.
    std::optional<QFont> font;
};

// Copies the fields the item's mask names into the cell, or from it. Neither
// converts between text and value; a text stored gets pilcrows for its
// carriage returns, and reading with restoreBreaks turns them back. Reading
// a cell without a font of its own leaves the item's font to the grid.
void ApplyItem(CGridCell& cell, const GRID_ITEM& item);
void ReadItem(const CGridCell& cell, GRID_ITEM& item, bool restoreBreaks);

// A cell's line break, and the pilcrow an edit shows in its place.
constexpr QChar kCarriageReturn(13);
constexpr QChar kPilcrow(0x00B6);

// Carriage returns as pilcrows, and back.
QString WithPilcrows(QString text);
QString WithCarriageReturns(QString text);
