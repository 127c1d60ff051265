/*
 * Turns a barcode's text into filled rectangles when it is constructed, and paints them on demand.
 * Both constructors have zint encode the text, then scale its vector rectangles into the frame and
 * store them in m_bars, in the box's own coordinates; the box's transform is applied only in
 * deviceBounds and draw. When the symbology is unknown or encoding fails, m_message holds the
 * reason and m_bars stays empty, so draw paints nothing.
 */
#include "imaging/drawing/BarcodeDrawing.h"

#include "imaging/design/BarcodesFills.h"
#include "imaging/bitmap/FillsFilters.h"

#include <QPainter>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace pmvImage {

namespace {

constexpr int kUtf8Eci = 26;

struct Symbology {
    int zint;
    // Modules of one data character: a character is 1/density inch wide.
    int modulesPerCharacter;
};

// Leaves `out` untouched when it returns false, so the caller must not read it then.
bool linearSymbology(int symbology, Symbology* out) {
    switch (symbology) {
    case Code39:
        *out = {BARCODE_CODE39, 13};
        return true;
    case ExtendedCode39:
        *out = {BARCODE_EXCODE39, 13};
        return true;
    case Code128:
        *out = {BARCODE_CODE128, 11};
        return true;
    case Interleaved2of5:
        *out = {BARCODE_C25INTER, 9};
        return true;
    case Codabar:
        *out = {BARCODE_CODABAR, 10};
        return true;
    default:
        return false;
    }
}

// Deleting the symbol frees its vector and rectangles too, so the constructors copy the bars out
// while the symbol is alive.
struct ZintDelete {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using ZintSymbol = std::unique_ptr<zint_symbol, ZintDelete>;

// The symbol's bars in zint's vector units; null with the message when the
// text cannot be encoded.
ZintSymbol encode(int symbology, const QString& text, QString* message) {
    ZintSymbol symbol(ZBarcode_Create());
    if (!symbol) {
        *message = QStringLiteral("The barcode encoder is out of memory");
        return nullptr;
    }
    symbol->symbology = symbology;
    symbol->show_hrt = 0;
    // Tells zint the input is UTF-8, which has to match the toUtf8 conversion below.
    symbol->input_mode = UNICODE_MODE;
    // The byte count equals the QString's length only for pure ASCII: "é" is one UTF-16 unit but
    // two bytes. The ECI test below relies on this.
    const QByteArray data = text.toUtf8();
    // Readers guess the character set of bytes beyond ASCII in a QR code;
    // an ECI tells them the bytes are UTF-8.
    if (symbology == BARCODE_QRCODE && data.size() != text.size())
        symbol->eci = kUtf8Eci;
    const int result = ZBarcode_Encode_and_Buffer_Vector(
            symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), data.size(), 0);
    // Results below ZINT_ERROR are warnings, and their symbol is still used. The vector's sizes
    // must be positive because the constructors divide by them.
    if (result >= ZINT_ERROR || !symbol->vector || !symbol->vector->rectangles || symbol->width <= 0 ||
        symbol->vector->width <= 0 || symbol->vector->height <= 0) {
        *message = QString::fromUtf8(symbol->errtxt);
        if (message->isEmpty())
            *message = QStringLiteral("The barcode cannot be drawn");
        return nullptr;
    }
    message->clear();
    return symbol;
}

} // namespace

// With a density, the width comes from the module count, not from the frame: 110 modules of
// Code128 at 11 a character are 10 characters, at density 5 they take 2 inches, and at 300 pixels
// per inch 600. Without a density or a resolution the bars fill the frame's width.
BarcodeDrawing::BarcodeDrawing(const Barcode& barcode, const DeviceBox& box, double pixelsPerInch)
    : m_box(box), m_colour(colourFromRef(barcode.colour())) {
    Symbology s;
    if (!linearSymbology(barcode.symbology(), &s)) {
        m_message = QStringLiteral("Unknown barcode symbology %1").arg(barcode.symbology());
        return;
    }
    const ZintSymbol symbol = encode(s.zint, barcode.text(), &m_message);
    if (!symbol)
        return;
    const QRectF frame = box.box();
    const zint_vector& vector = *symbol->vector;
    double width = frame.width();
    if (barcode.density() > 0 && pixelsPerInch > 0)
        width = double(symbol->width) / s.modulesPerCharacter / barcode.density() * pixelsPerInch;
    // The alignment shares out the width left over: 600 in a frame of 800 starts 100 in when
    // centred and 200 in at the right. Bars wider than the frame make this negative, so centred
    // ones run out equally on both sides.
    const double left = frame.left() + (frame.width() - width) * (barcode.alignment() == BarcodeCentre  ? 0.5
                                                                  : barcode.alignment() == BarcodeRight ? 1.0
                                                                                                        : 0.0);
    // Scales by the vector's width, which is in zint's drawing units, and not by symbol->width,
    // which counts modules. The height fills the frame whatever the density.
    const double kx = width / vector.width;
    const double ky = frame.height() / vector.height;
    for (const zint_vector_rect* r = vector.rectangles; r; r = r->next)
        m_bars.emplace_back(left + r->x * kx, frame.top() + r->y * ky, r->width * kx, r->height * ky);
}

BarcodeDrawing::BarcodeDrawing(const Barcode2D& barcode, const DeviceBox& box)
    : m_box(box), m_colour(colourFromRef(barcode.colour())) {
    if (barcode.symbology() != QrCode) {
        m_message = QStringLiteral("Unknown 2D barcode symbology %1").arg(barcode.symbology());
        return;
    }
    const ZintSymbol symbol = encode(BARCODE_QRCODE, barcode.text(), &m_message);
    if (!symbol)
        return;
    const QRectF frame = box.box();
    const zint_vector& vector = *symbol->vector;
    // The largest centred square keeps the modules square: a frame of 300 x 200 gives a side of
    // 200, starting 50 from the left.
    const double side = std::min(frame.width(), frame.height());
    const QPointF origin = frame.center() - QPointF(side / 2, side / 2);
    const double kx = side / vector.width;
    const double ky = side / vector.height;
    for (const zint_vector_rect* r = vector.rectangles; r; r = r->next)
        m_bars.emplace_back(origin.x() + r->x * kx, origin.y() + r->y * ky, r->width * kx, r->height * ky);
}

QRectF BarcodeDrawing::deviceBounds() const {
    // Starts as a null rectangle, which a union ignores, so the frame's origin is not pulled in.
    // Without bars the result is empty.
    QRectF bounds;
    for (const QRectF& bar : m_bars)
        bounds |= bar;
    return m_box.toDevice.mapRect(bounds);
}

void BarcodeDrawing::draw(QPainter& painter, const QTransform& deviceToLayer) const {
    if (m_bars.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The left transform applies first: box to device, then device to layer. It replaces the
    // painter's own transform until restore.
    painter.setTransform(m_box.toDevice * deviceToLayer);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    // One path, so that bars that touch leave no seam between them.
    QPainterPath path;
    // With winding fill, overlapping bars stay solid; the default odd-even rule would leave holes
    // where two overlap.
    path.setFillRule(Qt::WindingFill);
    for (const QRectF& bar : m_bars)
        path.addRect(bar);
    painter.drawPath(path);
    painter.restore();
}

} // namespace pmvImage
