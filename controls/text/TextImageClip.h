#pragma once
// The clipboard block of formatted text ("qj_kvb_TextImage"), little-endian:
//
//   text        n UTF-16 code units, then a 16-bit zero
//   characters  int32 N1, then N1 records of 100 bytes: int32 offset (from
//               the start of the text), the 96-byte character format
//               (its first int32 is its size, 96)
//   paragraphs  int32 N2, then N2 records of 20 bytes: int32 offset, the
//               16-byte paragraph format (its first int32 is its size, 16)
//
// so a block is 2n + 10 + 100 N1 + 20 N2 bytes. Records follow in rising
// offset; paragraph breaks in the text are single carriage returns.
//
// Blocks come from other processes too: one is read only when its size is
// exactly what its counts say, every record says its own size, and the
// offsets never fall and stay inside the text.
#include "imaging/persistence/Records.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

struct TextImageClip {
    QString text;
    std::vector<std::pair<int, pmvImage::TextFormat>> characterFormats;
    std::vector<std::pair<int, pmvImage::ParagraphFormat>> paragraphFormats;
};

QByteArray WriteTextImageClip(const TextImageClip& clip);
// The block's contents, a later record at the same offset replacing an
// earlier one; nullopt when the block breaks a rule above.
std::optional<TextImageClip> ReadTextImageClip(const QByteArray& block);
