#pragma once
// What the barcode dialog edits: a linear or 2D barcode's symbology, text,
// density, bar colour and alignment, read from the object, checked as a
// whole, then written.
#include "imaging/design/BarcodesFills.h"

#include <QString>

#include <utility>
#include <vector>

namespace designer {

struct BarcodeSettings {
    int symbology = -1;
    QString text;
    int density = 0; // characters per inch
    std::uint32_t colour = 0;
    int alignment = -1; // 0 left, 1 centre, 2 right; -1 none
};

// The symbologies the type list offers, value and caption.
std::vector<std::pair<int, QString>> BarcodeSymbologies(bool twoD);

BarcodeSettings ReadBarcodeSettings(const pmvImage::Barcode& barcode);
BarcodeSettings ReadBarcodeSettings(const pmvImage::Barcode2D& barcode);

// Why the settings cannot be written (a message for the operator), or an
// empty text when they can. Checked before anything is written.
QString CheckBarcodeSettings(const BarcodeSettings& settings, bool twoD);

// The colour the bars are given: "Automatic" is written as black.
std::uint32_t WrittenBarcodeColour(std::uint32_t chosen);

// Write checked settings (CheckBarcodeSettings empty); a linear barcode
// takes the alignment only when one is chosen.
void WriteBarcodeSettings(const BarcodeSettings& settings, pmvImage::Barcode& barcode);
void WriteBarcodeSettings(const BarcodeSettings& settings, pmvImage::Barcode2D& barcode);

} // namespace designer
