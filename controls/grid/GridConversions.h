#pragma once
// How a cell's kind turns its value into text and typed text into a value.
#include "base/Locale.h"
#include "controls/grid/GridDefs.h"

#include <QDateTime>

#include <optional>

// True for the kinds whose value a new text leaves alone (text, list, check
// box, owner-drawn, expander).
bool KindKeepsValue(int kind);
// True for the kinds whose text a new value leaves alone (text, check box,
// owner-drawn, expander).
bool KindKeepsText(int kind);

// The value read from text by kind; an empty text, and text of a kind
// without a value, give an empty value.
Variant ValueFromText(int kind, const QString& text);
// The text of value by kind; empty when the value is empty or does not
// convert. choices serve kind GRID_KIND_LIST.
QString TextFromValue(int kind, const Variant& value, int decimals, const GridChoices& choices);

// The value rounded to decimals digits after the point (halves away from
// zero), with the point also for none ("5."); empty for an empty value or
// one that is no number.
QString FormatDecimal(const Variant& value, int decimals);

// The value read as a date: null when it is empty or no date.
QDateTime DateOfValue(const Variant& value);
// The value read as an amount: null when empty, invalid when it has no
// currency form.
CurrencyAmount AmountOfValue(const Variant& value);
// The value read as a boolean; none when it has no boolean form.
std::optional<bool> BoolOfValue(const Variant& value);
