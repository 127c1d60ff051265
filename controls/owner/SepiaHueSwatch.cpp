#include "controls/owner/SepiaHueSwatch.h"

#include "base/Globals.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kBandDegrees = 400;
constexpr int kBandStart = -20; // the leftmost column's hue
constexpr int kMaxHue = 359;

// A 3-D frame: top and left lines in one colour, right and bottom in the other.
void Draw3dRect(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    painter.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
}

} // namespace

CSepiaHueSwatchCtl::CSepiaHueSwatchCtl(QWidget* parent) : COwnerCtl(nullptr, parent) {}

void CSepiaHueSwatchCtl::SetHue(int hue) {
    m_hue = hue;
    Redraw();
}

int CSepiaHueSwatchCtl::ColumnHue(int column, int bandWidth) {
    // C++ keeps the dividend's sign: the first columns are -20 .. -1.
    return (column * kBandDegrees / bandWidth + kBandStart) % 360;
}

QRgb CSepiaHueSwatchCtl::BandColour(int hue, int row, int bandHeight, bool enabled) {
    const float share = float(row) / float(bandHeight);
    const float s = 0.4f * share + 0.1f;
    const float v = 0.9f - 0.29999995f * share;
    const int sector = hue / 60;
    const float f = float(hue) / 60.0f - float(sector);
    const int p = int((1 - s) * v * 255);
    const int q = int((1 - f * s) * v * 255);
    const int t = int((1 - (1 - f) * s) * v * 255);
    const int value = int(v * 255);
    int red = 0, green = 0, blue = 0;
    switch (sector) {
    case 0:
        red = value, green = t, blue = p;
        break;
    case 1:
        red = q, green = value, blue = p;
        break;
    case 2:
        red = p, green = value, blue = t;
        break;
    case 3:
        red = p, green = q, blue = value;
        break;
    case 4:
        red = t, green = p, blue = value;
        break;
    case 5:
        red = value, green = p, blue = q;
        break;
    default:
        break;
    }
    if (!enabled) {
        const int grey = int(0.3 * red + 0.59 * green + 0.11 * blue);
        return qRgb(grey, grey, grey);
    }
    return qRgb(red, green, blue);
}

void CSepiaHueSwatchCtl::OnDraw(QPainter& painter, const QRect& client, const QRect&) {
    const bool enabled = isEnabled();
    QImage& picture = m_pictures[enabled ? 1 : 0];
    const QRect band = BandRect();
    if (picture.size() != client.size()) {
        picture = QImage(client.size(), QImage::Format_RGB32);
        picture.fill(palette().color(QPalette::Button));
        QPainter frame(&picture);
        frame.fillRect(client.adjusted(1, 1, -1, -1), Qt::black);
        frame.end();
        for (int row = 0; row < band.height(); ++row) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(band.top() + row)) + band.left();
            for (int column = 0; column < band.width(); ++column)
                line[column] = BandColour(ColumnHue(column, band.width()), row, band.height(), enabled);
        }
    }
    painter.drawImage(client.topLeft(), picture);

    const int width = SystemDialogBaseUnits().width * 6 / 4;
    const int x = band.width() * (m_hue - kBandStart) / kBandDegrees + band.left() - width / 2;
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    Draw3dRect(painter, QRect(x, band.top() - 2, width, band.height() + 4), light, shadow);
    Draw3dRect(painter, QRect(x + 1, band.top() - 1, width - 2, band.height() + 2), shadow, light);
}

void CSepiaHueSwatchCtl::PickAt(int x) {
    const int bandWidth = BandRect().width();
    if (bandWidth <= 0)
        return;
    const int hue = std::clamp(x * kBandDegrees / bandWidth + kBandStart, 0, kMaxHue);
    if (hue == m_hue)
        return;
    m_hue = hue;
    DrawNow();
    emit hueChanged(GetDlgCtrlID());
}

void CSepiaHueSwatchCtl::OnLButtonDown(QMouseEvent& event) {
    m_picking = true;
    PickAt(event.pos().x());
}

void CSepiaHueSwatchCtl::OnMouseMove(QMouseEvent& event) {
    if (m_picking)
        PickAt(event.pos().x());
}

void CSepiaHueSwatchCtl::OnLButtonUp(QMouseEvent& event) {
    if (!m_picking)
        return;
    PickAt(event.pos().x());
    m_picking = false;
}
