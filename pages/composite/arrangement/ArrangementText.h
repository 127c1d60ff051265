#pragma once
// The text form in which solved arrangements are stored in the job database:
// blank-separated numbers, each followed by one blank, in the C number format
// whatever the program's locale (doubles with 6 significant digits, as a
// stream's default output gives them):
//   stamp, result count, then per result: cell size units, width, height;
//   cell count and per cell units, centre x, centre y, width, height,
//   rotation; [order count and entries]; board flag 1/0; board frame
//   (units, centre x, centre y, width, height, rotation).
// The order part is written only under the stamp that announces it.
#include "pages/composite/arrangement/ArrangementRecords.h"

#include <QString>

constexpr unsigned kArrangementStampPlain = 2455206;     // no order vectors
constexpr unsigned kArrangementStampWithOrder = 2456500; // order vectors follow each result's cells

QString FormatArrangement(const ArrangementResults& results);

// The results of a stored text; none when the text is empty or not a valid
// stored form (an unknown stamp, a count beyond 16 bits or negative, units
// other than relative, inches or millimetres, a token that is no number).
// Text after the last result is ignored.
ArrangementResults ParseArrangement(const QString& text);
