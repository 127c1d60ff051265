#pragma once
// Version tweaks of a composite design: the adjusted frames of its named
// items, collected from and applied to an item group, and their stored text
// form. Packed texts (tweaks, arrangements) are zlib streams of the text in
// URL-safe Base64.
#include "imaging/Geometry.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>

namespace pmvImage {
class Composite;
}

// Item name (exact order) -> frame.
using TweakMap = std::map<QString, pmvImage::TPmvFrame>;

// The longest item name a tweak text holds.
constexpr int kMaxTweakNameLength = 128;

// "name: units cx cy width height rotation " per entry in map order, numbers
// in the classic locale with six significant digits; empty for an empty map.
QByteArray WriteTweakMap(const TweakMap& map);
// The entries of a tweak text. An entry that does not read (units outside 2
// to 5, a number missing, an over-long name) is skipped; the rest are read.
// A name seen twice keeps its first frame.
TweakMap ReadTweakMap(const QByteArray& text);

// zlib at the default level, then URL-safe Base64 with padding; empty stays
// empty.
QByteArray PackStoredText(const QByteArray& text);
// The reverse: a Base64 text (either alphabet) is inflated (empty when that
// fails); a text that is not Base64 is returned as it is.
QByteArray UnpackStoredText(const QByteArray& stored);

// The frames of the group's named items; empty for a null group.
TweakMap CollectCompositeTweaks(const pmvImage::Composite* group);
// Sets the frame of each named item the map holds; an item whose placement
// follows its frame (kind 1, not in relative units) gets a placement of the
// same frame.
void ApplyCompositeTweaks(pmvImage::Composite* group, const TweakMap& map);
