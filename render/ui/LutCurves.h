#pragma once
// The four curves of a look-up table (master, red, green, blue) as control
// points joined by straight lines: what the curve editor shows and edits.
// Each curve runs from input 0 to input 255; its points are kept sorted by
// input, one point per input. Values made from a table give points that
// reproduce the table exactly.
#include "imaging/persistence/Records.h"

#include <QPoint>
#include <QVector>

class LutCurves {
public:
    enum Curve { kMaster = 0, kRed = 1, kGreen = 2, kBlue = 3, kCurveCount = 4 };

    LutCurves(); // identity curves

    const QVector<QPoint>& Points(int curve) const { return m_points[curve]; }

    // The fewest points that give back the table's 256 levels.
    void SetValues(const pmvImage::LutValues& values);
    pmvImage::LutValues Values() const;
    // The level of one curve at an input.
    int Level(int curve, int input) const;

    // Adds a point (or moves the point at that input); levels are clamped to
    // 0..255. Returns its index.
    int AddPoint(int curve, QPoint point);
    // Moves a point between its neighbours' inputs; the end points keep their
    // inputs. Returns its (unchanged) index.
    int MovePoint(int curve, int index, QPoint to);
    // Removes a point; the end points stay.
    void RemovePoint(int curve, int index);

private:
    QVector<QPoint> m_points[kCurveCount];
};
