#pragma once
// The look-up-table editor: the four curves of a LUT (master, red, green,
// blue), one shown at a time, edited by their control points: a click adds
// a point, dragging moves it, a double click or a right click removes it.
#include "render/ui/LutCurves.h"

#include "imaging/bitmap/Lut.h"

#include <QWidget>

#include <memory>

class QComboBox;
class LutCurveCanvas;

class LutCurveEditor : public QWidget {
    Q_OBJECT

public:
    explicit LutCurveEditor(QWidget* parent = nullptr);

    // A new LUT with the edited curves and the mode of the one set.
    std::shared_ptr<pmv::Lut> lut() const;
    // Shows a copy of the LUT's curves; null shows straight curves.
    void setLut(const std::shared_ptr<pmv::Lut>& lut);

    LutCurves& curves() { return m_curves; }
    // The curve shown (LutCurves::Curve).
    int currentCurve() const;
    void setCurrentCurve(int curve);

signals:
    void edited();

private:
    LutCurves m_curves;
    int m_mode = 1;
    QComboBox* m_curveChoice;
    LutCurveCanvas* m_canvas;
};

// The drawing area: input across, level upward, 0..255 each.
class LutCurveCanvas : public QWidget {
    Q_OBJECT

public:
    LutCurveCanvas(LutCurves& curves, QWidget* parent);
    void setCurve(int curve);
    QSize sizeHint() const override { return QSize(256, 256); }
    // Widget position of a curve point, and back.
    QPointF toWidget(QPoint level) const;
    QPoint toLevel(QPointF position) const;

signals:
    void edited();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int pointAt(QPointF position) const;
    QRectF plot() const;

    LutCurves& m_curves;
    int m_curve = LutCurves::kMaster;
    int m_dragged = -1;
};
