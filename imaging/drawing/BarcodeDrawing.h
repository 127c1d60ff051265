#pragma once
// Barcodes drawn from zint's vector symbols, without human-readable text.
// Symbologies: 0 Code 39, 1 extended Code 39, 2 Code 128, 3 interleaved 2
// of 5, 4 Codabar; the 2D barcode is a QR code. A linear symbol fills its
// frame's height; its width is one character per 1/density inch (a density
// of 0 stretches it over the frame's width), placed left, centred or right.
// A QR code is the largest square centred in its frame. Bars take the
// barcode's colour ("Automatic" is black).
//
// A text the symbology cannot encode draws nothing and never fails the
// render: the encoder's message is kept on the barcode (symbolMessage).
#include "imaging/drawing/Placement.h"

#include <QRectF>
#include <QString>
#include <QTransform>

#include <vector>

class QPainter;

namespace pmvImage {

class Barcode;
class Barcode2D;

class BarcodeDrawing {
public:
    BarcodeDrawing(const Barcode& barcode, const DeviceBox& box, double pixelsPerInch);
    BarcodeDrawing(const Barcode2D& barcode, const DeviceBox& box);

    // False when there is nothing to draw; message() says why.
    bool isValid() const { return !m_bars.empty(); }
    const QString& message() const { return m_message; }
    QRectF deviceBounds() const;
    void draw(QPainter& painter, const QTransform& deviceToLayer) const;

private:
    DeviceBox m_box;
    std::vector<QRectF> m_bars; // in the box's coordinates
    QColor m_colour;
    QString m_message;
};

} // namespace pmvImage
