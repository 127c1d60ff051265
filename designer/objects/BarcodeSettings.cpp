/*
 * Moves a barcode's settings between the imaging objects and a plain record that can be edited
 * freely, with a check in between. The symbology table gives both the choices and the values the
 * check accepts, so the two cannot drift apart. Writing relies on the check having passed, because
 * it narrows the density to 16 bits without testing it again.
 */
#include "designer/objects/BarcodeSettings.h"

#include <QCoreApplication>

#include <limits>

namespace designer {

namespace {

QString BarcodeTr(const char* text) {
    return QCoreApplication::translate("BarcodeSettings", text);
}

} // namespace

std::vector<std::pair<int, QString>> BarcodeSymbologies(bool twoD) {
    if (twoD)
        return {{pmvImage::QrCode, QStringLiteral("QR code")}};
    return {{pmvImage::Code39, QStringLiteral("Code 39")},
            {pmvImage::ExtendedCode39, QStringLiteral("Extended Code 39")},
            {pmvImage::Code128, QStringLiteral("Code 128")},
            {pmvImage::Interleaved2of5, QStringLiteral("Interleaved 2 of 5")},
            {pmvImage::Codabar, QStringLiteral("Codabar")}};
}

BarcodeSettings ReadBarcodeSettings(const pmvImage::Barcode& barcode) {
    BarcodeSettings s;
    s.symbology = barcode.symbology();
    s.text = barcode.text();
    s.density = barcode.density();
    s.colour = barcode.colour();
    s.alignment = barcode.alignment();
    return s;
}

// Density and alignment keep their defaults, 0 and -1; the check returns for a 2D barcode before
// it looks at them.
BarcodeSettings ReadBarcodeSettings(const pmvImage::Barcode2D& barcode) {
    BarcodeSettings s;
    s.symbology = barcode.symbology();
    s.text = barcode.text();
    s.colour = barcode.colour();
    return s;
}

QString CheckBarcodeSettings(const BarcodeSettings& s, bool twoD) {
    bool known = false;
    for (const auto& symbology : BarcodeSymbologies(twoD))
        known = known || symbology.first == s.symbology;
    if (!known)
        return BarcodeTr("Choose a barcode type.");
    if (twoD)
        return {};
    // The upper bound is what the 16-bit cast in the write can hold: 32767 fits, 32768 would turn
    // negative.
    if (s.density < 0 || s.density > std::numeric_limits<std::int16_t>::max())
        return BarcodeTr("The characters per inch must be between 0 and 32767.");
    if (s.alignment < -1 || s.alignment > pmvImage::BarcodeRight)
        return BarcodeTr("Choose left, center or right alignment.");
    return {};
}

// Applied at the write only, so the record keeps the automatic value, but a barcode read back
// afterwards gives 0.
std::uint32_t WrittenBarcodeColour(std::uint32_t chosen) {
    return chosen == pmvImage::kAutomaticColour ? 0 : chosen;
}

void WriteBarcodeSettings(const BarcodeSettings& s, pmvImage::Barcode& barcode) {
    barcode.setSymbology(s.symbology);
    barcode.setText(s.text);
    barcode.setDensity(static_cast<std::int16_t>(s.density));
    barcode.setColour(WrittenBarcodeColour(s.colour));
    // With -1 the barcode keeps the alignment it had.
    if (s.alignment >= 0)
        barcode.setAlignment(s.alignment);
}

void WriteBarcodeSettings(const BarcodeSettings& s, pmvImage::Barcode2D& barcode) {
    barcode.setSymbology(s.symbology);
    barcode.setText(s.text);
    barcode.setColour(WrittenBarcodeColour(s.colour));
}

} // namespace designer
