/*
 * Turns cut marks into editable text rows and back. CutMarkRows fills the rows, ConvertCutMarkRows
 * rewrites them when the units change, and ConfirmCutMarks builds the final marks. The last two
 * both read the rows through ReadCutMarkRows, so text that is not a number stops either of them
 * with an exception before anything is returned.
 */
#include "designer/CutMarksEdit.h"

#include "base/errors/Exception.h"
#include "imaging/Geometry.h"

#include <QCoreApplication>

#include <algorithm>

namespace designer {

namespace {

constexpr double kMillimetresPerInch = 25.4;

} // namespace

QString FormatCutOffset(double offset, int units) {
    return QString::number(offset, 'f', units == pmvImage::UnitsMillimetre ? 2 : 3);
}

QVector<CutMarkRow> CutMarkRows(const CCutMarks& marks) {
    QVector<CutMarkRow> rows;
    for (const CutMark& mark : marks.marks)
        rows.append({FormatCutOffset(mark.Offset, marks.units), mark.Hard, false, mark});
    return rows;
}

CutMarkRow NewCutMarkRow(int units) {
    CutMarkRow row;
    row.mark.Hard = true;
    row.text = FormatCutOffset(0, units);
    // Marked as edited so that the offset is taken from the text, even if the operator leaves the
    // zero as it is.
    row.edited = true;
    return row;
}

QVector<CutMark> ReadCutMarkRows(const QVector<CutMarkRow>& rows) {
    QVector<CutMark> marks;
    for (int i = 0; i < rows.size(); ++i) {
        // Starting from the kept mark preserves its other fields and, for an unedited row, the
        // offset that the rounded text has lost.
        CutMark mark = rows[i].mark;
        mark.Hard = rows[i].hard;
        if (rows[i].edited) {
            bool ok = false;
            mark.Offset = rows[i].text.trimmed().toDouble(&ok);
            if (!ok)
                throw CMyException(E_INVALIDARG,
                                   QCoreApplication::translate("CutMarksEdit", "The offset \"%1\" of cut mark %2 "
                                                                               "is not a number.")
                                           .arg(rows[i].text, QString::number(i + 1)));
        }
        marks.append(mark);
    }
    return marks;
}

QVector<CutMarkRow> ConvertCutMarkRows(const QVector<CutMarkRow>& rows, int fromUnits, int toUnits) {
    // Equal units return the rows unread, so edited text stays as typed and is not checked yet.
    if (fromUnits == toUnits)
        return rows;
    QVector<CutMarkRow> converted;
    for (CutMark mark : ReadCutMarkRows(rows)) {
        // Only inches and millimetres are handled: any target but millimetres is reached by
        // dividing by 25.4.
        mark.Offset = toUnits == pmvImage::UnitsMillimetre ? mark.Offset * kMillimetresPerInch
                                                           : mark.Offset / kMillimetresPerInch;
        // The new row counts as unedited, so its full offset is used later: a third of an inch
        // shows 8.47 but keeps 8.4666...
        converted.append({FormatCutOffset(mark.Offset, toUnits), mark.Hard, false, mark});
    }
    return converted;
}

CCutMarks ConfirmCutMarks(const CCutMarks& original, const QVector<CutMarkRow>& rows, int units, bool alongHorizontal) {
    CCutMarks result = original;
    result.alongHorizontal = alongHorizontal;
    result.units = units;
    result.marks = ReadCutMarkRows(rows);
    // Sorting waits until the rows are read, so the row number in an error message matches the
    // order on screen.
    std::stable_sort(result.marks.begin(), result.marks.end(),
                     [](const CutMark& a, const CutMark& b) { return a.Offset < b.Offset; });
    return result;
}

} // namespace designer
