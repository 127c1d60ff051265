#include "controls/grid/GridCell.h"

QString WithPilcrows(QString text) {
    return text.replace(kCarriageReturn, kPilcrow);
}

QString WithCarriageReturns(QString text) {
    return text.replace(kPilcrow, kCarriageReturn);
}

GridValue& GridValue::operator=(const Variant& value) {
    return *this = Variant(value);
}

GridValue& GridValue::operator=(Variant&& value) {
    if (value.vt == VT_EMPTY)
        m_value.reset();
    else if (m_value)
        *m_value = std::move(value);
    else
        m_value = std::make_unique<Variant>(std::move(value));
    return *this;
}

const Variant& GridValue::Get() const {
    static const Variant kEmpty;
    return m_value ? *m_value : kEmpty;
}

namespace {

// A font into a cell; from a cell, only one of its own.
void CopyCellFont(std::optional<QFont>& to, const QFont& from) {
    to = from;
}
void CopyCellFont(QFont& to, const std::optional<QFont>& from) {
    if (from)
        to = *from;
}

// Copies the masked fields between a cell and an item, which name them alike.
template <class From, class To>
void CopyMasked(const From& from, To& to, std::uint32_t mask) {
    if (mask & GRID_MASK_TEXT) {
        to.text = from.text;
        to.textUnset = from.textUnset;
    }
    if (mask & GRID_MASK_VALUE)
        to.value = from.value;
    if (mask & GRID_MASK_KIND) {
        to.kind = from.kind;
        to.decimals = from.decimals;
    }
    if (mask & GRID_MASK_IMAGE)
        to.image = from.image;
    if (mask & GRID_MASK_STATE)
        to.state = from.state;
    if (mask & GRID_MASK_BKCOLOUR)
        to.bkColour = from.bkColour;
    if (mask & GRID_MASK_FGCOLOUR)
        to.fgColour = from.fgColour;
    if (mask & GRID_MASK_FORMAT)
        to.format = from.format;
    if (mask & GRID_MASK_FONT)
        CopyCellFont(to.font, from.font);
    if (mask & GRID_MASK_ELLIPSIS)
        to.ellipsis = from.ellipsis;
    if (mask & GRID_MASK_TAG)
        to.tag = from.tag;
    if (mask & GRID_MASK_VALUE2)
        to.value2 = from.value2;
}

} // namespace

void ApplyItem(CGridCell& cell, const GRID_ITEM& item) {
    CopyMasked(item, cell, item.mask);
    if (item.mask & GRID_MASK_TEXT)
        cell.text = WithPilcrows(cell.text);
    if (item.mask & (GRID_MASK_TEXT | GRID_MASK_FONT))
        cell.textWidth = -1;
}

void ReadItem(const CGridCell& cell, GRID_ITEM& item, bool restoreBreaks) {
    CopyMasked(cell, item, item.mask);
    if ((item.mask & GRID_MASK_TEXT) && restoreBreaks)
        item.text = WithCarriageReturns(item.text);
}
