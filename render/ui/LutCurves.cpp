#include "render/ui/LutCurves.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLastLevel = 255;
// Half a level: the straight line through the points rounds back to the
// table's own levels.
constexpr double kTolerance = 0.49;

int Clamped(int v) {
    return std::clamp(v, 0, kLastLevel);
}

// Keeps the points of levels[first..last] that a straight line between the
// kept points cannot stand for (Ramer-Douglas-Peucker).
void Simplify(const std::uint8_t* levels, int first, int last, QVector<QPoint>& kept) {
    double worst = 0;
    int at = -1;
    for (int i = first + 1; i < last; ++i) {
        const double line = levels[first] + double(levels[last] - levels[first]) * (i - first) / (last - first);
        const double off = std::abs(line - levels[i]);
        if (off > worst) {
            worst = off;
            at = i;
        }
    }
    if (at < 0 || worst <= kTolerance)
        return;
    Simplify(levels, first, at, kept);
    kept.append(QPoint(at, levels[at]));
    Simplify(levels, at, last, kept);
}

} // namespace

LutCurves::LutCurves() {
    for (auto& points : m_points)
        points = {QPoint(0, 0), QPoint(kLastLevel, kLastLevel)};
}

void LutCurves::SetValues(const pmvImage::LutValues& values) {
    for (int c = 0; c < kCurveCount; ++c) {
        const std::uint8_t* levels = values.curves[c];
        QVector<QPoint> points{QPoint(0, levels[0])};
        Simplify(levels, 0, kLastLevel, points);
        points.append(QPoint(kLastLevel, levels[kLastLevel]));
        m_points[c] = points;
    }
}

int LutCurves::Level(int curve, int input) const {
    const QVector<QPoint>& points = m_points[curve];
    const auto after =
            std::upper_bound(points.begin(), points.end(), input, [](int x, const QPoint& p) { return x < p.x(); });
    if (after == points.begin())
        return points.front().y();
    if (after == points.end())
        return points.back().y();
    const QPoint a = *(after - 1);
    const QPoint b = *after;
    const double level = a.y() + double(b.y() - a.y()) * (input - a.x()) / (b.x() - a.x());
    return Clamped(int(std::lround(level)));
}

pmvImage::LutValues LutCurves::Values() const {
    pmvImage::LutValues values;
    for (int c = 0; c < kCurveCount; ++c)
        for (int i = 0; i <= kLastLevel; ++i)
            values.curves[c][i] = std::uint8_t(Level(c, i));
    return values;
}

int LutCurves::AddPoint(int curve, QPoint point) {
    point = QPoint(Clamped(point.x()), Clamped(point.y()));
    QVector<QPoint>& points = m_points[curve];
    const auto at =
            std::lower_bound(points.begin(), points.end(), point.x(), [](const QPoint& p, int x) { return p.x() < x; });
    const int index = int(at - points.begin());
    if (at != points.end() && at->x() == point.x())
        *at = point;
    else
        points.insert(index, point);
    return index;
}

int LutCurves::MovePoint(int curve, int index, QPoint to) {
    QVector<QPoint>& points = m_points[curve];
    if (index < 0 || index >= points.size())
        return index;
    int x = to.x();
    if (index == 0)
        x = 0;
    else if (index == points.size() - 1)
        x = kLastLevel;
    else
        x = std::clamp(x, points[index - 1].x() + 1, points[index + 1].x() - 1);
    points[index] = QPoint(x, Clamped(to.y()));
    return index;
}

void LutCurves::RemovePoint(int curve, int index) {
    QVector<QPoint>& points = m_points[curve];
    if (index > 0 && index < points.size() - 1)
        points.remove(index);
}
