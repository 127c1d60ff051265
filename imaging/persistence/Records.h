#pragma once
// Byte records that cross the module's interfaces and its saved documents
// (little-endian, fixed sizes). The frame records live in Geometry.h.
#include "imaging/Geometry.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace pmvImage {

// Where and how a child is clipped: kind 0 whole, 1 one frame, 2 a list of
// up to eight frames. Writers may supply only the first 56 bytes (kinds 0, 1).
struct ClipRecord {
    static constexpr std::int32_t kWhole = 0;
    static constexpr std::int32_t kOneFrame = 1;
    static constexpr std::int32_t kFrameList = 2;
    static constexpr int kMaxFrames = 8;

    // A fresh record's frame: the whole relative square.
    static TPmvFrame wholeFrame() { return TPmvFrame::Make(UnitsRelative, 0, 0, 1, 1, 0); }

    std::int32_t kind = kWhole;
    std::int32_t pad = 0;
    TPmvFrame frame = wholeFrame();
    std::uint16_t count = 0;
    std::uint8_t pad2[6] = {0, 0, 0, 0, 0, 0};
    TPmvFrame frames[kMaxFrames];

    static constexpr std::size_t kWrittenSize = 56;
};

// How an image sits in its holder: fit mode (1 fit, 2 fill, 3 stretch), its
// offset and its size relative to the hole, and its rotation.
struct HolderPlacement {
    std::int32_t fitMode = 1;
    std::int32_t pad = 0;
    MeasuredPoint offset;
    MeasuredPoint size;
    double rotation = 0;

    // The bytes a render key digests: the record without its 4-byte pad.
    QByteArray digestBytes() const;
};

// Character format of a text run. The mask says which fields are set.
struct TextFormat {
    enum Mask : std::uint32_t {
        MaskSize = 0x1,
        MaskBold = 0x2,
        MaskItalic = 0x4,
        MaskUnderline = 0x8,
        MaskStrike = 0x10,
        MaskColour = 0x20,
        MaskCodePage = 0x40,
        MaskFace = 0x100,
        MaskMarked = 0x200,
        MaskOpacity = 0x400,
    };
    enum Effects : std::uint32_t { Bold = 1, Italic = 2, Underline = 4, Strike = 8 };

    std::uint32_t structSize = 96;
    std::uint32_t mask = 0;
    double size = 0;
    std::uint32_t effects = 0;
    std::uint32_t colour = 0; // COLORREF 0x00BBGGRR
    std::uint16_t codePage = 0;
    std::uint8_t reserved = 0;
    std::uint8_t charset = 0;
    std::uint16_t flags = 0;   // bit 0: marked
    std::uint16_t opacity = 0; // 0..255
    char16_t face[32] = {};
};

struct ParagraphFormat {
    std::uint32_t structSize = 16;
    std::uint32_t mask = 0; // 1: alignment
    std::int32_t alignment = 0;
    std::int32_t reserved = 0;
};

struct SizeReference {
    std::int32_t units = 2; // 0 device pixels, 2 relative to the frame height, 3 inch, 4 mm, 5 twip
    std::int32_t pad = 0;
    double length = 0;
};

// Four curves of 256 bytes: 0 master, 1 red, 2 green, 3 blue.
struct LutValues {
    std::uint8_t curves[4][256];

    static LutValues identity();
    QByteArray toBytes() const;
    // False when the bytes are not 1024 long.
    static bool fromBytes(const QByteArray& bytes, LutValues* out);
};

static_assert(sizeof(ClipRecord) == 448, "ClipRecord layout");
static_assert(offsetof(ClipRecord, frame) == 8 && offsetof(ClipRecord, count) == 56 &&
                      offsetof(ClipRecord, frames) == 64,
              "ClipRecord offsets");
static_assert(sizeof(HolderPlacement) == 64, "HolderPlacement layout");
static_assert(offsetof(HolderPlacement, offset) == 8 && offsetof(HolderPlacement, size) == 32 &&
                      offsetof(HolderPlacement, rotation) == 56,
              "HolderPlacement offsets");
static_assert(sizeof(TextFormat) == 96, "TextFormat layout");
static_assert(offsetof(TextFormat, size) == 8 && offsetof(TextFormat, effects) == 16 &&
                      offsetof(TextFormat, colour) == 20 && offsetof(TextFormat, codePage) == 24 &&
                      offsetof(TextFormat, charset) == 27 && offsetof(TextFormat, flags) == 28 &&
                      offsetof(TextFormat, opacity) == 30 && offsetof(TextFormat, face) == 32,
              "TextFormat offsets");
static_assert(sizeof(ParagraphFormat) == 16, "ParagraphFormat layout");
static_assert(sizeof(SizeReference) == 16, "SizeReference layout");
static_assert(sizeof(LutValues) == 1024, "LutValues layout");

} // namespace pmvImage
