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

class Archive;

// The values' byte form in archives (8 bytes): the marker '*', the version
// word 0x0100, On as one byte, Kernel and Strength as words. Reading throws
// Archive::BadSchema for another marker or major version and
// Archive::EndOfFile for cut data; the kernel is taken as stored.
void WriteSharpenValues(Archive& archive, const SharpenSettings& values);
void ReadSharpenValues(Archive& archive, SharpenSettings& values);
