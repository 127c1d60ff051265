#pragma once
// The stored forms of the chroma-key texts: profile and region lists are
// zlib streams, Base64-encoded; region lists are " %i %i %i %i %i" groups.
#include "document/images/ImageCache.h"

#include <QByteArray>

#include <vector>

// A plain zlib stream of the bytes (default level), no length prefix.
QByteArray CompressBuffer(const QByteArray& bytes);
// Inflates a zlib stream; false (and out empty) when it is not one or would
// inflate to more than kMaxUncompressedBytes (base/archive/Compression.h).
bool UncompressBuffer(const QByteArray& stream, QByteArray& out);

// Empty stays empty; else compressed and URL-safe Base64 with padding.
QByteArray EncodeChromaText(const QByteArray& text);
// Empty stays empty; else Base64 (either alphabet) and inflated. A text that
// is not Base64 is taken as it is (written by an older program); one that
// does not inflate gives empty.
QByteArray DecodeChromaText(const QByteArray& stored);

// Five integers a region, separated by blanks, tabs or line ends; stops at
// the first incomplete group or one whose kind is above 1.
std::vector<ImageCacheParams::Region> ParseChromaRegions(const QByteArray& text);
