#include "controls/grid/GridCell.h"

namespace {
constexpr QChar kCarriageReturn(13);
constexpr QChar kPilcrow(0x00B6);
} // namespace

QString WithPilcrows(QString text) {
    return text.replace(kCarriageReturn, kPilcrow);
}

QString WithCarriageReturns(QString text) {
    return text.replace(kPilcrow, kCarriageReturn);
}

void ApplyItem(CGridCell& cell, const GRID_ITEM& item) {
    const std::uint32_t mask = item.mask;
    if (mask & GRID_MASK_TEXT) {
        cell.text = WithPilcrows(item.text);
        cell.textUnset = item.textUnset;
        cell.textWidth = -1;
    }
    if (mask & GRID_MASK_VALUE)
        cell.value = item.value;
    if (mask & GRID_MASK_KIND) {
        cell.kind = item.kind;
        cell.decimals = item.decimals;
    }
    if (mask & GRID_MASK_IMAGE)
        cell.image = item.image;
    if (mask & GRID_MASK_STATE)
        cell.state = item.state;
    if (mask & GRID_MASK_BKCOLOUR)
        cell.bkColour = item.bkColour;
    if (mask & GRID_MASK_FGCOLOUR)
        cell.fgColour = item.fgColour;
    if (mask & GRID_MASK_FORMAT)
        cell.format = item.format;
    if (mask & GRID_MASK_FONT) {
        cell.font = item.font;
        cell.textWidth = -1;
    }
    if (mask & GRID_MASK_ELLIPSIS)
        cell.ellipsis = item.ellipsis;
    if (mask & GRID_MASK_TAG)
        cell.tag = item.tag;
    if (mask & GRID_MASK_VALUE2)
        cell.value2 = item.value2;
}

void ReadItem(const CGridCell& cell, GRID_ITEM& item, bool restoreBreaks) {
    const std::uint32_t mask = item.mask;
    if (mask & GRID_MASK_TEXT) {
        item.text = restoreBreaks ? WithCarriageReturns(cell.text) : cell.text;
        item.textUnset = cell.textUnset;
    }
    if (mask & GRID_MASK_VALUE)
        item.value = cell.value;
    if (mask & GRID_MASK_KIND) {
        item.kind = cell.kind;
        item.decimals = cell.decimals;
    }
    if (mask & GRID_MASK_IMAGE)
        item.image = cell.image;
    if (mask & GRID_MASK_STATE)
        item.state = cell.state;
    if (mask & GRID_MASK_BKCOLOUR)
        item.bkColour = cell.bkColour;
    if (mask & GRID_MASK_FGCOLOUR)
        item.fgColour = cell.fgColour;
    if (mask & GRID_MASK_FORMAT)
        item.format = cell.format;
    if (mask & GRID_MASK_FONT)
        item.font = cell.font;
    if (mask & GRID_MASK_ELLIPSIS)
        item.ellipsis = cell.ellipsis;
    if (mask & GRID_MASK_TAG)
        item.tag = cell.tag;
    if (mask & GRID_MASK_VALUE2)
        item.value2 = cell.value2;
}
