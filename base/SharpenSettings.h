#pragma once
// Sharpening of an output, kept in the profile section "<section>\Sharpen"
// ("Print\Sharpen" for the print settings): "On", "Kernel" and "Strength".
#include <QString>

struct SharpenSettings {
    bool On = false;
    short Kernel = 3; // 3, 5 or 7
    short Strength = 50;
};

// Reads the values (defaults: off, 3, 50); a stored kernel other than 3, 5
// or 7 reads as 3.
void LoadSharpenSettings(const QString& section, SharpenSettings& values);
void SaveSharpenSettings(const QString& section, const SharpenSettings& values);
