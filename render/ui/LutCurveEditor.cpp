#include "render/ui/LutCurveEditor.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int kLast = 255;
constexpr double kMargin = 6;
constexpr double kGrab = 6; // pixels from a point that take it
constexpr int kGridSteps = 4;

QColor CurveColour(int curve) {
    switch (curve) {
    case LutCurves::kRed:
        return QColor(200, 0, 0);
    case LutCurves::kGreen:
        return QColor(0, 150, 0);
    case LutCurves::kBlue:
        return QColor(0, 0, 220);
    default:
        return QColor(Qt::black);
    }
}

} // namespace

LutCurveEditor::LutCurveEditor(QWidget* parent)
    : QWidget(parent), m_curveChoice(new QComboBox(this)), m_canvas(new LutCurveCanvas(m_curves, this)) {
    m_curveChoice->addItems({tr("Master"), tr("Red"), tr("Green"), tr("Blue")});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_curveChoice);
    layout->addWidget(m_canvas, 1);
    connect(m_curveChoice, QOverload<int>::of(&QComboBox::currentIndexChanged), m_canvas, &LutCurveCanvas::setCurve);
    connect(m_canvas, &LutCurveCanvas::edited, this, &LutCurveEditor::edited);
}

std::shared_ptr<pmv::Lut> LutCurveEditor::lut() const {
    auto lut = pmv::Lut::make();
    lut->setMode(m_mode);
    lut->setValues(m_curves.Values());
    return lut;
}

void LutCurveEditor::setLut(const std::shared_ptr<pmv::Lut>& lut) {
    m_mode = lut ? lut->mode() : 1;
    m_curves.SetValues(lut ? lut->values() : pmvImage::LutValues::identity());
    m_canvas->update();
}

int LutCurveEditor::currentCurve() const {
    return m_curveChoice->currentIndex();
}

void LutCurveEditor::setCurrentCurve(int curve) {
    m_curveChoice->setCurrentIndex(curve);
}

LutCurveCanvas::LutCurveCanvas(LutCurves& curves, QWidget* parent) : QWidget(parent), m_curves(curves) {
    setMinimumSize(128, 128);
    setMouseTracking(false);
}

void LutCurveCanvas::setCurve(int curve) {
    m_curve = std::clamp(curve, 0, int(LutCurves::kCurveCount) - 1);
    m_dragged = -1;
    update();
}

QRectF LutCurveCanvas::plot() const {
    return QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

QPointF LutCurveCanvas::toWidget(QPoint level) const {
    const QRectF area = plot();
    return QPointF(area.left() + area.width() * level.x() / kLast, area.bottom() - area.height() * level.y() / kLast);
}

QPoint LutCurveCanvas::toLevel(QPointF position) const {
    const QRectF area = plot();
    const double x = (position.x() - area.left()) * kLast / std::max(1.0, area.width());
    const double y = (area.bottom() - position.y()) * kLast / std::max(1.0, area.height());
    return QPoint(std::clamp(int(std::lround(x)), 0, kLast), std::clamp(int(std::lround(y)), 0, kLast));
}

int LutCurveCanvas::pointAt(QPointF position) const {
    const QVector<QPoint>& points = m_curves.Points(m_curve);
    for (int i = 0; i < points.size(); ++i) {
        const QPointF at = toWidget(points[i]);
        if (std::abs(at.x() - position.x()) <= kGrab && std::abs(at.y() - position.y()) <= kGrab)
            return i;
    }
    return -1;
}

void LutCurveCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRectF area = plot();
    painter.setPen(QPen(palette().mid().color(), 0, Qt::DotLine));
    for (int i = 0; i <= kGridSteps; ++i) {
        const double x = area.left() + area.width() * i / kGridSteps;
        const double y = area.top() + area.height() * i / kGridSteps;
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = CurveColour(m_curve);
    painter.setPen(QPen(colour, 1.5));
    QPainterPath path;
    const QVector<QPoint>& points = m_curves.Points(m_curve);
    for (int i = 0; i < points.size(); ++i)
        i == 0 ? path.moveTo(toWidget(points[i])) : path.lineTo(toWidget(points[i]));
    painter.drawPath(path);
    painter.setBrush(colour);
    for (const QPoint& point : points)
        painter.drawEllipse(toWidget(point), 3, 3);
}

void LutCurveCanvas::mousePressEvent(QMouseEvent* event) {
    const int hit = pointAt(event->localPos());
    if (event->button() == Qt::RightButton) {
        if (hit >= 0) {
            m_curves.RemovePoint(m_curve, hit);
            update();
            emit edited();
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_dragged = hit >= 0 ? hit : m_curves.AddPoint(m_curve, toLevel(event->localPos()));
    update();
    emit edited();
}

void LutCurveCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragged < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    m_curves.MovePoint(m_curve, m_dragged, toLevel(event->localPos()));
    update();
    emit edited();
}

void LutCurveCanvas::mouseReleaseEvent(QMouseEvent*) {
    m_dragged = -1;
}

void LutCurveCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    const int hit = pointAt(event->localPos());
    if (hit >= 0) {
        m_curves.RemovePoint(m_curve, hit);
        m_dragged = -1;
        update();
        emit edited();
    }
}
