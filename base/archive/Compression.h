#pragma once
// In-memory zlib streams: the packed texts of the job database (composite
// tweaks and arrangements) are zlib streams of 8-bit text.
#include <QByteArray>

// The zlib default compression level.
constexpr int kDefaultCompressionLevel = -1;

// The bytes compressed as one zlib stream; no bytes when compression fails.
QByteArray CompressBuffer(const QByteArray& bytes, int level = kDefaultCompressionLevel);

// The most bytes UncompressBuffer will produce: a stream that inflates to
// more is refused, so a hostile one cannot allocate without bound.
constexpr int kMaxUncompressedBytes = 16 * 1024 * 1024;

// The inflated bytes of a zlib stream; no bytes when it is no valid stream or
// inflates to more than kMaxUncompressedBytes. The output space starts at 16
// times the input and grows while zlib says it is too small.
QByteArray UncompressBuffer(const QByteArray& bytes);
