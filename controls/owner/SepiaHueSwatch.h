#pragma once
// CSepiaHueSwatchCtl: a horizontal band of sepia hues with a marker at the
// current hue (0..359); a click or a drag picks a hue. The band covers 400
// degrees, red at both ends, pale at the top and deeper towards the bottom,
// and shows grey while the control is disabled. Each picture of the band
// (enabled, disabled) is computed once for the swatch's size and then drawn
// from its cache.
#include "controls/owner/OwnerCtl.h"

#include <QImage>

class CSepiaHueSwatchCtl : public COwnerCtl {
    Q_OBJECT

public:
    explicit CSepiaHueSwatchCtl(QWidget* parent = nullptr);

    int GetHue() const { return m_hue; }
    // Sets the hue shown, without the signal.
    void SetHue(int hue);

    // The hue of the band's column (0 .. width - 1); may be below 0.
    static int ColumnHue(int column, int bandWidth);
    // The band's colour at a hue, row and height (a grey when disabled).
    static QRgb BandColour(int hue, int row, int bandHeight, bool enabled);

signals:
    // The user picked another hue (GetHue); carries the control id.
    void hueChanged(int controlId);

protected:
    void OnDraw(QPainter& painter, const QRect& client, const QRect& update) override;
    void OnLButtonDown(QMouseEvent& event) override;
    void OnLButtonUp(QMouseEvent& event) override;
    void OnMouseMove(QMouseEvent& event) override;

private:
    QRect BandRect() const { return rect().adjusted(2, 2, -2, -2); }
    void PickAt(int x);

    int m_hue = 0;
    bool m_picking = false;
    QImage m_pictures[2]; // [enabled]: the framed band without the marker
};
