#pragma once
// The cut-marks dialog's rows: each mark as its offset text and Hard box,
// with the mark it came from. A row's offset is read from its text only
// when the operator edited that cell, so a mark left alone keeps its exact
// offset (and every mark its second flag) through OK and changes of units.
// Offsets show three decimals in inches and two in millimetres.
#include "templates/layouts/CutMarks.h"

#include <QString>
#include <QVector>

namespace designer {

struct CutMarkRow {
    QString text;
    bool hard = true;
    bool edited = false; // the offset cell was typed into
    CutMark mark;        // the mark shown, in the rows' units
};

QString FormatCutOffset(double offset, int units);
// A row per mark, in the marks' units.
QVector<CutMarkRow> CutMarkRows(const CCutMarks& marks);
// A new mark's row: hard, offset 0, to be typed.
CutMarkRow NewCutMarkRow(int units);

// The marks of the rows, in order. An edited offset that is not a number
// raises CMyException naming the row (1 for the first).
QVector<CutMark> ReadCutMarkRows(const QVector<CutMarkRow>& rows);
// The rows in other units (inch 3, millimetre 4), converted in double
// precision; the same units change nothing.
QVector<CutMarkRow> ConvertCutMarkRows(const QVector<CutMarkRow>& rows, int fromUnits, int toUnits);
// What OK gives the design: the original's other fields, the axis, the
// units and the rows' marks sorted by offset (equal offsets keep their order).
CCutMarks ConfirmCutMarks(const CCutMarks& original, const QVector<CutMarkRow>& rows, int units, bool alongHorizontal);

} // namespace designer
