// Format 17, "PMVB": the module's own lossless bitmap format, independent of
// libpng and libjpeg. Little-endian:
//   "PMVB", u16 version, u32 width, u32 height,
//   u8 pixel format (1 Gray8, 2 RGB888 as R,G,B, 3 ARGB32 as u32 0xAARRGGBB),
//   f64 dpi x, f64 dpi y, i32 mask colour (COLORREF, -1 none), u8 has-mask,
// then, in version 1, one zlib stream of the top-down rows followed, when
// has-mask is set, by the 8-bit mask rows. Version 2 cuts the picture into
// strips of whole rows, each packed on its own so strips pack and unpack in
// parallel:
//   u32 rows per strip, u32 strip count, u32 packed size of each strip,
// then the strips, each one zlib stream of its rows followed, when has-mask
// is set, by the same rows of the mask. Every stored row is difference
// coded: each byte less the byte one pixel to its left (modulo 256; the
// first pixel as it is), which lets smooth pictures pack smaller and faster.
// Version 3 is version 2 with each strip one zstd frame in place of the
// zlib stream: as small, and packed and unpacked about twice as fast.
// The writer writes version 3; the reader reads all three.
#include "imaging/codecs/DibCodecs.h"
#include "imaging/bitmap/ParallelRuns.h"
#include "imaging/codecs/PictureLimit.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <libdeflate.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PMVB_HAS_SSSE3_PATH 1
#endif
#include <memory>
#include <vector>

namespace pmvImage {

namespace {

constexpr int kPmvbHeaderSize = 36;
constexpr quint16 kWholeStreamVersion = 1;
constexpr quint16 kDeflateStripVersion = 2;
constexpr quint16 kZstdStripVersion = 3;
constexpr quint16 kNewestVersion = kZstdStripVersion;
// Content digests hash the header as version 1 wrote it, so a digest names
// the picture whatever packing a later version chose.
constexpr quint16 kDigestVersion = kWholeStreamVersion;
// Difference-coded rows pack about as small at zstd's level 1 as at higher
// levels, several times faster.
constexpr int kCompressionLevel = 1;
// The most a zlib stream expands (about 1032 to 1) and a zstd frame (a
// run-length block of 128 KiB in 4 bytes), with room for headers.
constexpr quint64 kDeflateMostExpansion = 1032;
constexpr quint64 kZstdMostExpansion = 32768;
// Raw bytes a strip aims at: big enough that the packing loses nothing worth
// having to the cuts, small enough that a page makes work for every core.
constexpr quint64 kStripBytes = 256 * 1024;
// The largest strip unpacked in one call: the writer's strips (kStripBytes,
// or one row of a picture up to 262,140 pixels wide with its mask) fit.
// Larger ones unpack row by row straight into the picture.
constexpr size_t kOneCallStripBytes = 4u << 20;
constexpr int kStripTableEntry = 4;

enum PixelFormat : quint8 { Gray8 = 1, Rgb888 = 2, Argb32 = 3 };

int bytesPerPixel(quint8 format) {
    return format == Gray8 ? 1 : format == Rgb888 ? 3 : 4;
}

struct Header {
    quint16 version = 0;
    quint32 width = 0;
    quint32 height = 0;
    quint8 format = 0;
    double dpiX = 0;
    double dpiY = 0;
    qint32 maskColour = -1;
    quint8 hasMask = 0;
};

double readDouble(const uchar* p) {
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

void writeDouble(uchar* p, double d) {
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    qToLittleEndian<quint64>(bits, p);
}

bool parseHeader(const QByteArray& bytes, Header* h) {
    if (bytes.size() < kPmvbHeaderSize || !bytes.startsWith("PMVB"))
        return false;
    const uchar* p = reinterpret_cast<const uchar*>(bytes.constData());
    h->version = qFromLittleEndian<quint16>(p + 4);
    h->width = qFromLittleEndian<quint32>(p + 6);
    h->height = qFromLittleEndian<quint32>(p + 10);
    h->format = p[14];
    h->dpiX = readDouble(p + 15);
    h->dpiY = readDouble(p + 23);
    h->maskColour = qFromLittleEndian<qint32>(p + 31);
    h->hasMask = p[35];
    return true;
}

} // namespace

bool pmvbHeader(const QByteArray& head, HeaderInfo* out) {
    Header h;
    if (!parseHeader(head, &h) || h.format < Gray8 || h.format > Argb32)
        return false;
    out->format = 17;
    out->width = static_cast<int>(h.width);
    out->height = static_cast<int>(h.height);
    out->bpp = h.format == Gray8 ? 8 : h.format == Rgb888 ? 24 : 32;
    return true;
}

namespace {

quint8 pixelFormatOf(const QImage& image) {
    return image.format() == QImage::Format_Grayscale8 ? Gray8
           : image.format() == QImage::Format_ARGB32   ? Argb32
                                                       : Rgb888;
}

// One row in the stored byte order; returns the end of what was written.
uchar* packRow(quint8 format, const uchar* line, int w, uchar* out) {
    if (format == Gray8) {
        std::memcpy(out, line, static_cast<size_t>(w));
        return out + w;
    }
    const QRgb* px = reinterpret_cast<const QRgb*>(line);
    for (int x = 0; x < w; ++x) {
        if (format == Rgb888) {
            *out++ = static_cast<uchar>(qRed(px[x]));
            *out++ = static_cast<uchar>(qGreen(px[x]));
            *out++ = static_cast<uchar>(qBlue(px[x]));
        } else {
            qToLittleEndian<quint32>(px[x], out);
            out += 4;
        }
    }
    return out;
}

// One stored row back into a scan line of the decoded picture.
void unpackRow(quint8 format, const uchar* in, int w, uchar* line) {
    if (format == Gray8) {
        std::memcpy(line, in, static_cast<size_t>(w));
        return;
    }
    QRgb* px = reinterpret_cast<QRgb*>(line);
    for (int x = 0; x < w; ++x) {
        if (format == Rgb888) {
            px[x] = qRgb(in[0], in[1], in[2]);
            in += 3;
        } else {
            px[x] = qFromLittleEndian<quint32>(in);
            in += 4;
        }
    }
}

// Difference coding of one row of n bytes, pixels of `step` bytes.
void differenceCode(const uchar* row, size_t n, size_t step, uchar* out) {
    const size_t first = std::min(step, n);
    std::memcpy(out, row, first);
    for (size_t i = first; i < n; ++i)
        out[i] = static_cast<uchar>(row[i] - row[i - step]);
}

#ifdef PMVB_HAS_SSSE3_PATH
// The stored, difference-coded form of a 32-bit row as 24-bit R,G,B in one
// pass: four pixels at a time, each less its left neighbour byte by byte,
// then the bytes put in stored order. Each store writes four bytes beyond
// its twelve, which the next one (or the tail) overwrites; the loop stops
// while that stays inside the row.
__attribute__((target("ssse3"))) void differenceCodeRgbRowSsse3(const uchar* line, int w, uchar* out) {
    const QRgb* px = reinterpret_cast<const QRgb*>(line);
    if (w <= 0)
        return;
    out[0] = static_cast<uchar>(qRed(px[0]));
    out[1] = static_cast<uchar>(qGreen(px[0]));
    out[2] = static_cast<uchar>(qBlue(px[0]));
    const __m128i storedOrder = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 1;
    for (; x + 6 <= w; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x));
        const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x - 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x),
                         _mm_shuffle_epi8(_mm_sub_epi8(pixels, left), storedOrder));
    }
    for (; x < w; ++x) {
        out[3 * x] = static_cast<uchar>(qRed(px[x]) - qRed(px[x - 1]));
        out[3 * x + 1] = static_cast<uchar>(qGreen(px[x]) - qGreen(px[x - 1]));
        out[3 * x + 2] = static_cast<uchar>(qBlue(px[x]) - qBlue(px[x - 1]));
    }
}

bool hasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

// One scan line in its stored, difference-coded form; `scratch` holds a
// row in stored order.
void storeRow(quint8 format, const uchar* line, int w, uchar* scratch, uchar* out) {
#ifdef PMVB_HAS_SSSE3_PATH
    if (format == Rgb888 && hasSsse3()) {
        differenceCodeRgbRowSsse3(line, w, out);
        return;
    }
#endif
    const uchar* end = packRow(format, line, w, scratch);
    differenceCode(scratch, size_t(end - scratch), size_t(bytesPerPixel(format)), out);
}

void differenceDecode(uchar* row, size_t n, size_t step) {
    for (size_t i = step; i < n; ++i)
        row[i] = static_cast<uchar>(row[i] + row[i - step]);
}

QByteArray headerBytes(const Decoded& picture, quint8 format, quint16 version) {
    uchar p[kPmvbHeaderSize] = {};
    std::memcpy(p, "PMVB", 4);
    qToLittleEndian<quint16>(version, p + 4);
    qToLittleEndian<quint32>(static_cast<quint32>(picture.image.width()), p + 6);
    qToLittleEndian<quint32>(static_cast<quint32>(picture.image.height()), p + 10);
    p[14] = format;
    writeDouble(p + 15, picture.dpiX);
    writeDouble(p + 23, picture.dpiY);
    qToLittleEndian<qint32>(picture.maskColour, p + 31);
    p[35] = picture.mask.isNull() ? 0 : 1;
    return QByteArray(reinterpret_cast<const char*>(p), kPmvbHeaderSize);
}

struct CompressorDeleter {
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};
struct DecompressorDeleter {
    void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};
struct InflaterDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// A context at the packing level whose frames end in a checksum, so damage
// is noticed as zlib's Adler-32 noticed it.
ZSTD_CCtx* newCompressor() {
    ZSTD_CCtx* compressor = ZSTD_createCCtx();
    if (compressor && (ZSTD_isError(ZSTD_CCtx_setParameter(compressor, ZSTD_c_compressionLevel, kCompressionLevel)) ||
                       ZSTD_isError(ZSTD_CCtx_setParameter(compressor, ZSTD_c_checksumFlag, 1)))) {
        ZSTD_freeCCtx(compressor);
        return nullptr;
    }
    return compressor;
}

// One of each per thread: the pool's threads pack strip after strip.
ZSTD_CCtx* threadCompressor() {
    thread_local std::unique_ptr<ZSTD_CCtx, CompressorDeleter> compressor(newCompressor());
    return compressor.get();
}

ZSTD_DCtx* threadDecompressor() {
    thread_local std::unique_ptr<ZSTD_DCtx, DecompressorDeleter> decompressor(ZSTD_createDCtx());
    return decompressor.get();
}

libdeflate_decompressor* threadInflater() {
    thread_local std::unique_ptr<libdeflate_decompressor, InflaterDeleter> decompressor(
            libdeflate_alloc_decompressor());
    return decompressor.get();
}

// Rows [first, first + count) of a picture, in the strip layout.
struct StripRows {
    int first = 0;
    int count = 0;
};

StripRows stripRows(int strip, int rowsPerStrip, int height) {
    const int first = strip * rowsPerStrip;
    return {first, std::min(rowsPerStrip, height - first)};
}

Status corrupt() {
    return Status(E_FAIL, QStringLiteral("Truncated or corrupt PMVB image data"));
}

} // namespace

QByteArray encodePmvb(const Decoded& picture) {
    const QImage& image = picture.image;
    const quint8 format = pixelFormatOf(image);
    const int w = image.width();
    const int h = image.height();
    const bool hasMask = !picture.mask.isNull();
    const int bpp = bytesPerPixel(format);
    const quint64 rowBytes = quint64(w) * (bpp + (hasMask ? 1 : 0));
    if (rowBytes * quint64(h) > 0x7FFFFFFFu)
        throw Error(E_OUTOFMEMORY, QStringLiteral("Dib::save"),
                    QStringLiteral("The bitmap is too large for format 17"));

    const int rowsPerStrip =
            h == 0 ? 1 : static_cast<int>(std::max<quint64>(1, kStripBytes / std::max<quint64>(1, rowBytes)));
    const int stripCount = (h + rowsPerStrip - 1) / rowsPerStrip;
    std::vector<QByteArray> strips(static_cast<size_t>(stripCount));
    runInParallel(stripCount, [&](int strip) {
        const StripRows rows = stripRows(strip, rowsPerStrip, h);
        const size_t pixelRow = size_t(w) * bpp;
        const size_t rawSize = size_t(rows.count) * (pixelRow + (hasMask ? size_t(w) : 0));
        // Each thread keeps its buffers from strip to strip: no clearing, no
        // fresh pages.
        thread_local std::vector<uchar> raw;
        thread_local std::vector<uchar> row;
        thread_local std::vector<char> packed;
        raw.resize(std::max(raw.size(), rawSize));
        row.resize(std::max(row.size(), pixelRow));
        uchar* out = raw.data();
        for (int y = rows.first; y < rows.first + rows.count; ++y) {
            storeRow(format, image.constScanLine(y), w, row.data(), out);
            out += pixelRow;
        }
        if (hasMask)
            for (int y = rows.first; y < rows.first + rows.count; ++y) {
                differenceCode(picture.mask.constScanLine(y), size_t(w), 1, out);
                out += w;
            }
        ZSTD_CCtx* compressor = threadCompressor();
        if (!compressor)
            throw Error(E_OUTOFMEMORY, QStringLiteral("Dib::save"), QStringLiteral("Cannot compress PMVB image"));
        packed.resize(std::max(packed.size(), ZSTD_compressBound(rawSize)));
        const size_t packedSize = ZSTD_compress2(compressor, packed.data(), packed.size(), raw.data(), rawSize);
        if (ZSTD_isError(packedSize))
            throw Error(E_OUTOFMEMORY, QStringLiteral("Dib::save"), QStringLiteral("Cannot compress PMVB image"));
        strips[static_cast<size_t>(strip)] = QByteArray(packed.data(), static_cast<int>(packedSize));
    });

    QByteArray result = headerBytes(picture, format, kNewestVersion);
    quint64 total = quint64(result.size()) + 8 + quint64(stripCount) * kStripTableEntry;
    for (const QByteArray& strip : strips)
        total += quint64(strip.size());
    if (total > 0x7FFFFFFFu)
        throw Error(E_OUTOFMEMORY, QStringLiteral("Dib::save"),
                    QStringLiteral("The bitmap is too large for format 17"));
    result.reserve(static_cast<int>(total));
    uchar word[4];
    auto appendWord = [&](quint32 value) {
        qToLittleEndian<quint32>(value, word);
        result.append(reinterpret_cast<const char*>(word), 4);
    };
    appendWord(static_cast<quint32>(rowsPerStrip));
    appendWord(static_cast<quint32>(stripCount));
    for (const QByteArray& strip : strips)
        appendWord(static_cast<quint32>(strip.size()));
    for (const QByteArray& strip : strips)
        result.append(strip);
    return result;
}

QByteArray pmvbContentDigest(const Decoded& picture) {
    const QImage& image = picture.image;
    const quint8 format = pixelFormatOf(image);
    const int w = image.width();
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(headerBytes(picture, format, kDigestVersion));
    std::vector<uchar> row(static_cast<size_t>(w) * 4);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* end = packRow(format, image.constScanLine(y), w, row.data());
        md5.addData(reinterpret_cast<const char*>(row.data()), static_cast<int>(end - row.data()));
    }
    if (!picture.mask.isNull())
        for (int y = 0; y < picture.mask.height(); ++y)
            md5.addData(reinterpret_cast<const char*>(picture.mask.constScanLine(y)), w);
    return md5.result();
}

namespace {

// Version 1: one zlib stream of every row, then every mask row.
Status unpackWholeStream(const QByteArray& bytes, const Header& h, quint64 expected, QImage& image, QImage& mask) {
    QByteArray raw(static_cast<int>(expected), Qt::Uninitialized);
    uLongf rawSize = static_cast<uLongf>(expected);
    uLong packedSize = static_cast<uLong>(bytes.size() - kPmvbHeaderSize);
    const int rc = uncompress2(reinterpret_cast<Bytef*>(raw.data()), &rawSize,
                               reinterpret_cast<const Bytef*>(bytes.constData()) + kPmvbHeaderSize, &packedSize);
    if (rc != Z_OK || rawSize != expected)
        return corrupt();
    const int w = static_cast<int>(h.width);
    const size_t pixelRow = size_t(w) * bytesPerPixel(h.format);
    const uchar* in = reinterpret_cast<const uchar*>(raw.constData());
    for (int y = 0; y < image.height(); ++y, in += pixelRow)
        unpackRow(h.format, in, w, image.scanLine(y));
    if (h.hasMask)
        for (int y = 0; y < mask.height(); ++y, in += w)
            std::memcpy(mask.scanLine(y), in, static_cast<size_t>(w));
    return Status::ok();
}

// One strip of version 2 (zlib) or 3 (zstd) of at most kOneCallStripBytes
// into exactly `size` bytes, in one call.
bool unpackSmallStrip(quint16 version, const uchar* packed, size_t packedSize, uchar* raw, size_t size) {
    if (version == kDeflateStripVersion) {
        libdeflate_decompressor* inflater = threadInflater();
        return inflater &&
               libdeflate_zlib_decompress(inflater, packed, packedSize, raw, size, nullptr) == LIBDEFLATE_SUCCESS;
    }
    ZSTD_DCtx* decompressor = threadDecompressor();
    return decompressor && ZSTD_decompressDCtx(decompressor, raw, size, packed, packedSize) == size;
}

// Where each strip of version 2 or 3 lies, and the rows each holds.
struct StripTable {
    int stripHeight = 0;
    std::vector<quint64> offsets; // one more than the strips: the last ends the data
};

size_t stripRawSize(const Header& h, const StripRows& rows) {
    return size_t(rows.count) * (size_t(h.width) * bytesPerPixel(h.format) + (h.hasMask ? size_t(h.width) : 0));
}

// A strip holds its picture rows, then as many mask rows: the bytes of its
// row `index` in that order.
size_t stripRowBytes(const Header& h, const StripRows& rows, int index) {
    return index < rows.count ? size_t(h.width) * bytesPerPixel(h.format) : size_t(h.width);
}

// Row `index` of a strip, as stored, into the picture or its mask.
void storeStripRow(const Header& h, const StripRows& rows, int index, uchar* stored, QImage& image, QImage& mask) {
    const int w = static_cast<int>(h.width);
    if (index < rows.count) {
        differenceDecode(stored, size_t(w) * bytesPerPixel(h.format), size_t(bytesPerPixel(h.format)));
        unpackRow(h.format, stored, w, image.scanLine(rows.first + index));
    } else {
        differenceDecode(stored, size_t(w), 1);
        std::memcpy(mask.scanLine(rows.first + index - rows.count), stored, static_cast<size_t>(w));
    }
}

// Takes a strip's unpacked bytes in order and stores each row as it
// completes, so a strip larger than the writer makes (an old or foreign
// file's) costs one row of memory beside the picture.
class StripRowSink {
public:
    StripRowSink(const Header& h, const StripRows& rows, QImage& image, QImage& mask)
        : m_header(h), m_rows(rows), m_image(image), m_mask(mask), m_rowCount(rows.count * (h.hasMask ? 2 : 1)),
          m_row(stripRowBytes(h, rows, 0)) {}

    bool done() const { return m_next == m_rowCount; }
    uchar* space() { return m_row.data() + m_filled; }
    size_t room() const { return done() ? 0 : stripRowBytes(m_header, m_rows, m_next) - m_filled; }
    void took(size_t bytes) {
        m_filled += bytes;
        if (done() || m_filled < stripRowBytes(m_header, m_rows, m_next))
            return;
        storeStripRow(m_header, m_rows, m_next, m_row.data(), m_image, m_mask);
        m_filled = 0;
        ++m_next;
    }

private:
    const Header& m_header;
    const StripRows m_rows;
    QImage& m_image;
    QImage& m_mask;
    const int m_rowCount;
    std::vector<uchar> m_row; // the largest row: a picture row
    int m_next = 0;
    size_t m_filled = 0;
};

// A zlib strip of any size inflated row by row into the picture; trailing
// bytes after its stream are ignored, as the one-call path ignores them.
bool inflateIntoRows(const uchar* packed, size_t packedSize, StripRowSink& sink) {
    z_stream stream{};
    if (packedSize > std::numeric_limits<uInt>::max() || inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(packed);
    stream.avail_in = static_cast<uInt>(packedSize);
    // Past the last row one byte of room: the stream must end without
    // using it.
    uchar beyond = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        const bool done = sink.done();
        stream.next_out = done ? &beyond : sink.space();
        stream.avail_out = done ? 1 : static_cast<uInt>(sink.room());
        const uInt room = stream.avail_out;
        rc = inflate(&stream, Z_NO_FLUSH);
        if (done && stream.avail_out != room)
            rc = Z_DATA_ERROR; // more than the strip holds
        else if (!done)
            sink.took(room - stream.avail_out);
    }
    inflateEnd(&stream);
    return rc == Z_STREAM_END && sink.done();
}

// A zstd strip of any size decompressed row by row into the picture, until
// every frame in it is read.
bool decompressIntoRows(const uchar* packed, size_t packedSize, StripRowSink& sink) {
    ZSTD_DCtx* decompressor = threadDecompressor();
    if (!decompressor || ZSTD_isError(ZSTD_DCtx_reset(decompressor, ZSTD_reset_session_only)))
        return false;
    ZSTD_inBuffer in{packed, packedSize, 0};
    uchar beyond = 0;
    // A call that makes no progress (the data ends inside a frame) or
    // unpacks past the last row fails.
    size_t rc = 1;
    while (in.pos < in.size || rc != 0) {
        const bool done = sink.done();
        ZSTD_outBuffer out{done ? &beyond : sink.space(), done ? 1 : sink.room(), 0};
        const size_t before = in.pos;
        rc = ZSTD_decompressStream(decompressor, &out, &in);
        if (ZSTD_isError(rc) || (done && out.pos != 0) || in.pos + out.pos == before)
            return false;
        if (!done)
            sink.took(out.pos);
    }
    return sink.done();
}

// One strip of version 2 (zlib) or 3 (zstd) into its rows of the picture
// and mask. The writer's strips unpack in one call; a larger one unpacks
// row by row, taking no memory of its claimed size.
bool unpackStrip(quint16 version, const uchar* packed, size_t packedSize, const Header& h, const StripRows& rows,
                 QImage& image, QImage& mask) {
    const size_t size = stripRawSize(h, rows);
    if (size > kOneCallStripBytes) {
        StripRowSink sink(h, rows, image, mask);
        return version == kDeflateStripVersion ? inflateIntoRows(packed, packedSize, sink)
                                               : decompressIntoRows(packed, packedSize, sink);
    }
    std::vector<uchar> raw(size);
    if (!unpackSmallStrip(version, packed, packedSize, raw.data(), size))
        return false;
    uchar* stored = raw.data();
    for (int index = 0; index < rows.count * (h.hasMask ? 2 : 1); ++index) {
        storeStripRow(h, rows, index, stored, image, mask);
        stored += stripRowBytes(h, rows, index);
    }
    return true;
}

// Whether a strip's packed bytes begin as a zlib stream (version 2) or are
// whole zstd frames (version 3), the first no larger than the strip: garbage,
// or a frame cut short, is refused before the picture's memory is taken.
bool stripLooksWhole(quint16 version, const uchar* packed, size_t packedSize, size_t rawSize) {
    if (version == kDeflateStripVersion) {
        constexpr int kDeflateMethod = 8;
        return packedSize >= 2 && (packed[0] & 0x0F) == kDeflateMethod && (packed[0] * 256 + packed[1]) % 31 == 0;
    }
    const unsigned long long declared = ZSTD_getFrameContentSize(packed, packedSize);
    if (declared == ZSTD_CONTENTSIZE_ERROR || (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared > rawSize))
        return false;
    // Each frame's blocks are walked to its last, without unpacking them.
    for (size_t at = 0; at < packedSize;) {
        const size_t frame = ZSTD_findFrameCompressedSize(packed + at, packedSize - at);
        if (ZSTD_isError(frame))
            return false;
        at += frame;
    }
    return packedSize > 0;
}

// Versions 2 and 3: the strip table, read and checked before anything is
// unpacked.
Status readStripTable(const QByteArray& bytes, const Header& h, StripTable* table) {
    const uchar* p = reinterpret_cast<const uchar*>(bytes.constData());
    const quint64 size = quint64(bytes.size());
    if (size < kPmvbHeaderSize + 8)
        return corrupt();
    const quint32 rowsPerStrip = qFromLittleEndian<quint32>(p + kPmvbHeaderSize);
    const quint32 stripCount = qFromLittleEndian<quint32>(p + kPmvbHeaderSize + 4);
    if (rowsPerStrip == 0 || stripCount != (quint64(h.height) + rowsPerStrip - 1) / rowsPerStrip)
        return corrupt();
    // The writer may state more rows per strip than the picture has (one
    // strip then holds them all); only the picture's rows are unpacked.
    table->stripHeight = static_cast<int>(std::min<quint64>(rowsPerStrip, h.height));
    const quint64 tableEnd = kPmvbHeaderSize + 8 + quint64(stripCount) * kStripTableEntry;
    if (tableEnd > size)
        return corrupt();
    std::vector<quint64>& offsets = table->offsets;
    offsets.assign(stripCount + 1, tableEnd);
    for (quint32 i = 0; i < stripCount; ++i)
        offsets[i + 1] = offsets[i] + qFromLittleEndian<quint32>(p + kPmvbHeaderSize + 8 + i * kStripTableEntry);
    if (offsets[stripCount] != size)
        return corrupt();
    for (quint32 i = 0; i < stripCount; ++i) {
        const StripRows rows = stripRows(int(i), table->stripHeight, static_cast<int>(h.height));
        if (!stripLooksWhole(h.version, p + offsets[i], offsets[i + 1] - offsets[i], stripRawSize(h, rows)))
            return corrupt();
    }
    return Status::ok();
}

// Versions 2 and 3: each strip unpacked on its own.
Status unpackStrips(const QByteArray& bytes, const Header& h, const StripTable& table, QImage& image, QImage& mask) {
    const uchar* p = reinterpret_cast<const uchar*>(bytes.constData());
    const std::vector<quint64>& offsets = table.offsets;
    const quint32 stripCount = quint32(offsets.size() - 1);
    std::vector<char> failed(stripCount, 0);
    runInParallel(static_cast<int>(stripCount), [&](int strip) {
        const StripRows rows = stripRows(strip, table.stripHeight, static_cast<int>(h.height));
        if (!unpackStrip(h.version, p + offsets[strip], offsets[strip + 1] - offsets[strip], h, rows, image, mask))
            failed[static_cast<size_t>(strip)] = 1;
    });
    for (char f : failed)
        if (f)
            return corrupt();
    return Status::ok();
}

} // namespace

namespace {

Status decodePmvbUnguarded(const QByteArray& bytes, Decoded* out) {
    Header h;
    if (!parseHeader(bytes, &h))
        return Status(E_FAIL, QStringLiteral("Truncated PMVB image header"));
    if (h.version > kNewestVersion)
        return Status(E_FAIL, QStringLiteral("PMVB version %1 is a newer imaging format").arg(h.version));
    if (h.version < kWholeStreamVersion)
        return Status(E_FAIL, QStringLiteral("Unknown PMVB version %1").arg(h.version));
    if (h.format < Gray8 || h.format > Argb32)
        return Status(E_FAIL, QStringLiteral("Unknown PMVB pixel format %1").arg(h.format));
    if (h.width == 0 || h.height == 0 || h.width > 65535 * 4 || h.height > 65535 * 4)
        return Status(E_FAIL, QStringLiteral("Invalid PMVB size %1 x %2").arg(h.width).arg(h.height));
    const Status limit = refusalOfPictureSize(h.width, h.height, QStringLiteral("PMVB"));
    if (!limit.isOk())
        return limit;
    const int bpp = bytesPerPixel(h.format);
    const quint64 expected = quint64(h.width) * h.height * (bpp + (h.hasMask ? 1 : 0));
    // A header that promises more than the data can hold is damaged, and
    // must not cost a huge allocation.
    const quint64 mostExpansion = h.version == kZstdStripVersion ? kZstdMostExpansion : kDeflateMostExpansion;
    if (expected > quint64(bytes.size() - kPmvbHeaderSize) * mostExpansion + 1024)
        return corrupt();
    if (expected > 0x7FFFFFFFu)
        return Status(E_OUTOFMEMORY, QStringLiteral("PMVB image too large"));

    // The strips are checked before the picture's memory is taken.
    StripTable strips;
    if (h.version != kWholeStreamVersion) {
        const Status table = readStripTable(bytes, h, &strips);
        if (!table.isOk())
            return table;
    }

    const int w = static_cast<int>(h.width);
    const int ht = static_cast<int>(h.height);
    const QImage::Format qf = h.format == Gray8    ? QImage::Format_Grayscale8
                              : h.format == Rgb888 ? QImage::Format_RGB32
                                                   : QImage::Format_ARGB32;
    QImage image(w, ht, qf);
    if (image.isNull())
        return Status(E_OUTOFMEMORY, QStringLiteral("No memory for a %1 x %2 bitmap").arg(w).arg(ht));
    QImage mask;
    if (h.hasMask) {
        mask = QImage(w, ht, QImage::Format_Grayscale8);
        if (mask.isNull())
            return Status(E_OUTOFMEMORY, QStringLiteral("No memory for a %1 x %2 mask").arg(w).arg(ht));
    }
    const Status unpacked = h.version == kWholeStreamVersion ? unpackWholeStream(bytes, h, expected, image, mask)
                                                             : unpackStrips(bytes, h, strips, image, mask);
    if (!unpacked.isOk())
        return unpacked;
    out->image = image;
    out->mask = mask;
    out->dpiX = h.dpiX;
    out->dpiY = h.dpiY;
    out->maskColour = h.maskColour < 0 ? -1 : h.maskColour;
    return Status::ok();
}

} // namespace

Status decodePmvb(const QByteArray& bytes, Decoded* out) {
    return statusOfLoad([&] { return decodePmvbUnguarded(bytes, out); });
}

} // namespace pmvImage
