// Format 3, TIFF: written as baseline little-endian TIFF, uncompressed, one
// strip, 8 bits per sample (grey, RGB or RGB with unassociated alpha). Files
// of that family (either byte order, any strip layout, uncompressed 8-bit
// chunky samples) are read here; every other TIFF (compressed, 16-bit,
// palette, tiled, ...) goes to Qt's libtiff-backed plug-in when installed.
#include "imaging/codecs/DibCodecs.h"

#include "imaging/bitmap/Dib.h"
#include "imaging/bitmap/PixelPacking.h"
#include "imaging/codecs/PictureLimit.h"

#include <QImageReader>
#include <QMap>
#include <QVector>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

namespace pmvImage {

namespace {

enum Tag : quint16 {
    ImageWidth = 256,
    ImageLength = 257,
    BitsPerSample = 258,
    Compression = 259,
    Photometric = 262,
    StripOffsets = 273,
    SamplesPerPixel = 277,
    RowsPerStrip = 278,
    StripByteCounts = 279,
    XResolution = 282,
    YResolution = 283,
    PlanarConfiguration = 284,
    ResolutionUnit = 296,
    TileWidth = 322,
    TileLength = 323,
    TileOffsets = 324,
    TileByteCounts = 325,
    ExtraSamples = 338,
};

enum Type : quint16 { Byte = 1, Short = 3, Long = 4, Rational = 5 };

// Only these entries are kept: the values of any other would cost memory and
// time for nothing.
bool isTagWeRead(quint16 tag) {
    switch (tag) {
    case ImageWidth:
    case ImageLength:
    case BitsPerSample:
    case Compression:
    case Photometric:
    case StripOffsets:
    case SamplesPerPixel:
    case RowsPerStrip:
    case StripByteCounts:
    case XResolution:
    case YResolution:
    case PlanarConfiguration:
    case ResolutionUnit:
    case TileWidth:
    case TileLength:
    case TileOffsets:
    case TileByteCounts:
    case ExtraSamples:
        return true;
    default:
        return false;
    }
}

class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) { m_big = bytes.startsWith("MM"); }

    bool ok(quint64 offset, quint64 size) const { return offset + size <= quint64(m_bytes.size()); }
    quint16 u16(quint64 o) const {
        const uchar* p = data() + o;
        return m_big ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
    }
    quint32 u32(quint64 o) const {
        const uchar* p = data() + o;
        return m_big ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    }
    const uchar* data() const { return reinterpret_cast<const uchar*>(m_bytes.constData()); }

    // The values of the entries we read in the first directory, as doubles;
    // a tag listed twice keeps its first entry.
    bool readDirectory(QMap<quint16, QVector<double>>* tags) const {
        if (!ok(0, 8))
            return false;
        const quint32 ifd = u32(4);
        if (!ok(ifd, 2))
            return false;
        const int count = u16(ifd);
        if (!ok(ifd + 2, quint64(count) * 12))
            return false;
        for (int i = 0; i < count; ++i) {
            const quint64 e = ifd + 2 + quint64(i) * 12;
            const quint16 tag = u16(e);
            const quint16 type = u16(e + 2);
            const quint32 n = u32(e + 4);
            const int size = type == Byte ? 1 : type == Short ? 2 : type == Long ? 4 : type == Rational ? 8 : 0;
            if (size == 0 || n > 1u << 20)
                continue; // types we never need
            const quint64 bytes = quint64(size) * n;
            const quint64 at = bytes <= 4 ? e + 8 : u32(e + 8);
            if (!ok(at, bytes))
                return false;
            if (!isTagWeRead(tag) || tags->contains(tag))
                continue; // values we would never look at
            QVector<double> values;
            values.reserve(static_cast<int>(n));
            for (quint32 k = 0; k < n; ++k) {
                const quint64 v = at + quint64(k) * size;
                if (type == Byte)
                    values.append(data()[v]);
                else if (type == Short)
                    values.append(u16(v));
                else if (type == Long)
                    values.append(u32(v));
                else {
                    const quint32 den = u32(v + 4);
                    values.append(den ? double(u32(v)) / den : 0.0);
                }
            }
            tags->insert(tag, values);
        }
        return true;
    }

private:
    const QByteArray& m_bytes;
    bool m_big = false;
};

double first(const QMap<quint16, QVector<double>>& tags, quint16 tag, double fallback) {
    const auto it = tags.find(tag);
    return it == tags.end() || it->isEmpty() ? fallback : it->first();
}

// An integer entry's first value. Every value the reader keeps lies in
// [0, 2^32), so it always fits here, where a damaged file's value may not fit
// an int: callers check the range before they narrow.
qint64 firstInteger(const QMap<quint16, QVector<double>>& tags, quint16 tag, qint64 fallback) {
    return static_cast<qint64>(first(tags, tag, static_cast<double>(fallback)));
}

bool fitsInt(qint64 value) {
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

} // namespace

bool tiffHeader(const QByteArray& bytes, HeaderInfo* out) {
    QMap<quint16, QVector<double>> tags;
    if (!Reader(bytes).readDirectory(&tags))
        return false;
    const qint64 width = firstInteger(tags, ImageWidth, 0);
    const qint64 height = firstInteger(tags, ImageLength, 0);
    const qint64 bits = firstInteger(tags, BitsPerSample, 1);
    const qint64 samples = firstInteger(tags, SamplesPerPixel, 1);
    if (width <= 0 || height <= 0 || !fitsInt(width) || !fitsInt(height) || !fitsInt(bits) || !fitsInt(samples) ||
        !fitsInt(bits * samples))
        return false;
    out->format = 3;
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    out->bpp = static_cast<int>(bits * samples);
    return true;
}

QByteArray encodeTiff(const QImage& image, double dpiX, double dpiY) {
    const bool grey = image.format() == QImage::Format_Grayscale8;
    const bool alpha = image.format() == QImage::Format_ARGB32;
    const int spp = grey ? 1 : alpha ? 4 : 3;
    const int w = image.width();
    const int h = image.height();
    const quint32 pixelBytes = quint32(w) * quint32(h) * quint32(spp);

    struct Entry {
        quint16 tag, type;
        quint32 count, value;
    };
    QVector<Entry> entries;
    const int entryCount = alpha ? 14 : 13;
    const quint32 ifdSize = 2 + entryCount * 12 + 4;
    quint32 extra = 8 + ifdSize; // where out-of-line values start
    const quint32 bitsAt = spp > 2 ? extra : 0;
    if (spp > 2)
        extra += spp * 2;
    const quint32 xResAt = extra;
    const quint32 yResAt = extra + 8;
    const quint32 pixelsAt = extra + 16;

    entries.append({ImageWidth, Long, 1, quint32(w)});
    entries.append({ImageLength, Long, 1, quint32(h)});
    entries.append({BitsPerSample, Short, quint32(spp), spp > 2 ? bitsAt : 8u});
    entries.append({Compression, Short, 1, 1});
    entries.append({Photometric, Short, 1, grey ? 1u : 2u});
    entries.append({StripOffsets, Long, 1, pixelsAt});
    entries.append({SamplesPerPixel, Short, 1, quint32(spp)});
    entries.append({RowsPerStrip, Long, 1, quint32(h)});
    entries.append({StripByteCounts, Long, 1, pixelBytes});
    entries.append({XResolution, Rational, 1, xResAt});
    entries.append({YResolution, Rational, 1, yResAt});
    entries.append({PlanarConfiguration, Short, 1, 1});
    entries.append({ResolutionUnit, Short, 1, 2});
    if (alpha)
        entries.append({ExtraSamples, Short, 1, 2}); // unassociated alpha

    std::vector<uchar> buffer(pixelsAt + pixelBytes, 0);
    uchar* p = buffer.data();
    std::memcpy(p, "II*\0", 4);
    qToLittleEndian<quint32>(8, p + 4);
    qToLittleEndian<quint16>(static_cast<quint16>(entries.size()), p + 8);
    uchar* e = p + 10;
    for (const Entry& entry : entries) {
        qToLittleEndian<quint16>(entry.tag, e);
        qToLittleEndian<quint16>(entry.type, e + 2);
        qToLittleEndian<quint32>(entry.count, e + 4);
        if (entry.type == Short && entry.count == 1)
            qToLittleEndian<quint16>(static_cast<quint16>(entry.value), e + 8);
        else
            qToLittleEndian<quint32>(entry.value, e + 8);
        e += 12;
    }
    qToLittleEndian<quint32>(0, e); // no next directory
    if (spp > 2)
        for (int i = 0; i < spp; ++i)
            qToLittleEndian<quint16>(8, p + bitsAt + i * 2);
    auto rational = [&](quint32 at, double dpi) {
        const double value = dpi > 0 ? dpi : 72.0;
        qToLittleEndian<quint32>(static_cast<quint32>(std::lround(value * 1000)), p + at);
        qToLittleEndian<quint32>(1000, p + at + 4);
    };
    rational(xResAt, dpiX);
    rational(yResAt, dpiY);

    UnpackRows(image, grey, SampleOrder::Rgb, alpha, p + pixelsAt);
    return QByteArray(reinterpret_cast<const char*>(buffer.data()), static_cast<int>(buffer.size()));
}

namespace {

using Tags = QMap<quint16, QVector<double>>;

// Why our own reader cannot take the file; empty when it can.
QString ownReaderRefusal(const Tags& tags) {
    const qint64 compression = firstInteger(tags, Compression, 1);
    if (compression != 1)
        return QStringLiteral("TIFF compression %1 is not supported").arg(compression);
    for (double b : tags.value(BitsPerSample, QVector<double>{1}))
        if (b != 8)
            return QStringLiteral("Only 8-bit TIFF samples are supported");
    if (first(tags, PlanarConfiguration, 1) != 1)
        return QStringLiteral("Planar TIFF images are not supported");
    if (tags.contains(TileOffsets))
        return QStringLiteral("Tiled TIFF images are not supported");
    const qint64 spp = firstInteger(tags, SamplesPerPixel, 1);
    const qint64 photometric = firstInteger(tags, Photometric, -1);
    const bool grey = (photometric == 0 || photometric == 1) && (spp == 1 || spp == 2);
    const bool rgb = photometric == 2 && (spp == 3 || spp == 4);
    if (!grey && !rgb)
        return QStringLiteral("Unsupported TIFF colour layout");
    return QString();
}

void readResolution(const Tags& tags, Decoded* out) {
    const qint64 unit = firstInteger(tags, ResolutionUnit, 2);
    const double perInch = unit == 3 ? 2.54 : 1.0;
    out->dpiX = first(tags, XResolution, 0) * perInch;
    out->dpiY = first(tags, YResolution, 0) * perInch;
}

// Why the strips or tiles the directory lists cannot be read; empty when
// each lies inside the bytes and together they hold no more than the file.
// A file cut short, or one whose many strips all point at the same bytes, is
// refused before any of them is copied or decoded.
QString chunksRefusal(const Reader& reader, const Tags& tags, qint64 fileSize) {
    const bool tiled = tags.contains(TileOffsets);
    const QVector<double> offsets = tags.value(tiled ? TileOffsets : StripOffsets);
    const QVector<double> counts = tags.value(tiled ? TileByteCounts : StripByteCounts);
    if (offsets.isEmpty() || offsets.size() != counts.size())
        return QStringLiteral("Invalid TIFF strips");
    quint64 total = 0;
    for (int i = 0; i < offsets.size(); ++i) {
        const auto count = static_cast<quint64>(counts[i]);
        if (!reader.ok(static_cast<quint64>(offsets[i]), count))
            return QStringLiteral("Truncated TIFF image");
        total += count;
    }
    if (total > quint64(fileSize))
        return QStringLiteral("TIFF strips overlap: together they hold more bytes than the file");
    return QString();
}

// The most LZW codes unpack to, per byte of codes, as libtiff decodes them.
// After a clear code a literal makes one byte; each later code makes a new
// table entry one byte longer than the code before it, and names at most
// that entry, so the n-th code gives at most n + 1 bytes. Codes are 9 to
// 12 bits wide, so no code names an entry past 4,095 (3,839 bytes), and
// libtiff keeps adding entries, unnamed, up to 5,118 before it wants the
// next clear code: 4,861 codes after the literal. At their densest (258,
// 259, ... 4,095, each naming the entry just made, then 4,095 again) they
// give 11,298,177 bytes from 55,534 bits of codes (widening at 511, 1,023
// and 2,047 as TIFF's LZW does): 1,627.6 to 1, the clear code not counted.
// The densest run a writer makes, clearing at 4,094 entries, gives 1,362.
constexpr quint64 kLzwMostExpansion = 1628;

// The most a strip unpacks to, by compression: PackBits 64 to 1, deflate
// about 1032 to 1, LZW as above, and for the others (JPEG, zstd, LZMA,
// those Qt's plug-in may know and we do not) no more than a zstd frame's
// 32768 to 1. The fax codings of one-bit pictures pack blank rows tighter
// still and are not bounded here (0); they code nothing else, so a fax
// coding claimed for other samples is bounded as an unknown one.
quint64 mostExpansion(qint64 compression, bool oneBitSample) {
    switch (compression) {
    case 1:
        return 1;
    case 2:
    case 3:
    case 4:
        return oneBitSample ? 0 : 32768;
    case 32773:
        return 64;
    case 8:
    case 32946:
        return 1032;
    case 5:
        return kLzwMostExpansion;
    default:
        return 32768;
    }
}

// How many pixels the strips or tiles hold: a tiled picture's tiles cover
// it whole and reach past its right and bottom edges. In floating point:
// tiles far past the picture may not fit 64 bits.
double packedPixels(const Tags& tags) {
    const double width = double(firstInteger(tags, ImageWidth, 0));
    const double height = double(firstInteger(tags, ImageLength, 0));
    const double tileWidth = double(firstInteger(tags, TileWidth, 0));
    const double tileLength = double(firstInteger(tags, TileLength, 0));
    if (tileWidth <= 0 || tileLength <= 0)
        return width * height;
    return std::ceil(width / tileWidth) * tileWidth * std::ceil(height / tileLength) * tileLength;
}

// Why the tiles cannot be read: Qt's plug-in takes the memory of a whole
// tile before reading it, so a tile is held to the picture limit.
QString tilesRefusal(const Tags& tags) {
    if (!tags.contains(TileWidth) && !tags.contains(TileLength))
        return QString();
    const qint64 tileWidth = firstInteger(tags, TileWidth, 0);
    const qint64 tileLength = firstInteger(tags, TileLength, 0);
    if (tileWidth <= 0 || tileLength <= 0)
        return QStringLiteral("Invalid TIFF tiles");
    if (tileWidth * tileLength > pictureLimit())
        return QStringLiteral("Invalid TIFF tiles: a tile of %1 x %2 pixels is more than the %3 megapixels a "
                              "picture may have")
                .arg(tileWidth)
                .arg(tileLength)
                .arg(pictureLimit() / 1'000'000);
    return QString();
}

// Why the strips cannot hold the picture the directory claims (a file cut
// short, or a few bytes claiming a huge picture, tiles or many samples a
// pixel, for which Qt's plug-in would allocate before reading a strip);
// empty otherwise.
QString packedChunksRefusal(const Tags& tags) {
    const QVector<double> bits = tags.value(BitsPerSample, QVector<double>{1});
    const quint64 spp = static_cast<quint64>(qBound<qint64>(1, firstInteger(tags, SamplesPerPixel, 1), 65535));
    const bool oneBitSample = spp == 1 && bits.size() == 1 && bits.first() == 1;
    const quint64 expansion = mostExpansion(firstInteger(tags, Compression, 1), oneBitSample);
    if (expansion == 0)
        return QString();
    const bool tiled = tags.contains(TileOffsets);
    quint64 packed = 0;
    for (double count : tags.value(tiled ? TileByteCounts : StripByteCounts))
        packed += static_cast<quint64>(count);
    // One value for every sample, or one for all of them.
    const quint64 bitsPerPixel =
            bits.size() > 1 ? std::accumulate(bits.begin(), bits.end(), quint64(0),
                                              [](quint64 sum, double b) { return sum + quint64(qBound(1.0, b, 64.0)); })
                            : quint64(qBound(1.0, bits.value(0), 64.0)) * spp;
    const double pictureBytes = packedPixels(tags) * double(bitsPerPixel) / 8;
    if (pictureBytes > double(packed * expansion + 4096))
        return QStringLiteral("Truncated TIFF image: its strips cannot hold the picture the directory claims");
    return QString();
}

Status decodeWithPlugin(const QByteArray& bytes, const Reader& reader, const Tags& tags, const QString& refusal,
                        Decoded* out) {
    if (!QImageReader::supportedImageFormats().contains("tiff"))
        return Status(E_FAIL, refusal);
    const QString chunks = chunksRefusal(reader, tags, bytes.size());
    if (!chunks.isEmpty())
        return Status(E_FAIL, chunks);
    const QString tiles = tilesRefusal(tags);
    if (!tiles.isEmpty())
        return Status(E_FAIL, tiles);
    const QString packed = packedChunksRefusal(tags);
    if (!packed.isEmpty())
        return Status(E_FAIL, packed);
    const Status status = decodeWithQt(bytes, FormatTiff, out);
    if (!status.isOk())
        return status;
    // The directory's own values: Qt rounds them to whole dots per metre.
    readResolution(tags, out);
    return Status::ok();
}

Status decodeUncompressed(const QByteArray& bytes, const Reader& reader, const Tags& tags, Decoded* out) {
    // The size and layout were checked before: they fit an int.
    const int w = static_cast<int>(firstInteger(tags, ImageWidth, 0));
    const int h = static_cast<int>(firstInteger(tags, ImageLength, 0));
    const int spp = static_cast<int>(firstInteger(tags, SamplesPerPixel, 1));
    const int photometric = static_cast<int>(firstInteger(tags, Photometric, -1));
    const bool grey = photometric == 0 || photometric == 1;
    const bool alpha = spp == 2 || spp == 4;
    const bool premultiplied = alpha && first(tags, ExtraSamples, 2) == 1;

    const QString chunks = chunksRefusal(reader, tags, bytes.size());
    if (!chunks.isEmpty())
        return Status(E_FAIL, chunks);
    // The strips hold no more than the file, so neither does the copy.
    const qint64 needed = qint64(w) * h * spp;
    if (needed > bytes.size())
        return Status(E_FAIL, QStringLiteral("Truncated TIFF image"));
    const QVector<double> offsets = tags.value(StripOffsets);
    const QVector<double> counts = tags.value(StripByteCounts);
    QByteArray flat;
    flat.reserve(static_cast<int>(needed));
    for (int i = 0; i < offsets.size() && flat.size() < needed; ++i)
        flat.append(reinterpret_cast<const char*>(reader.data() + static_cast<quint64>(offsets[i])),
                    static_cast<int>(counts[i]));
    if (flat.size() < needed)
        return Status(E_FAIL, QStringLiteral("Truncated TIFF image"));

    QImage image(w, h,
                 grey && !alpha  ? QImage::Format_Grayscale8
                 : premultiplied ? QImage::Format_ARGB32_Premultiplied
                 : alpha         ? QImage::Format_ARGB32
                                 : QImage::Format_RGB32);
    if (image.isNull())
        return Status(E_OUTOFMEMORY, QStringLiteral("No memory for the TIFF image"));
    const uchar* in = reinterpret_cast<const uchar*>(flat.constData());
    for (int y = 0; y < h; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < w; ++x, in += spp) {
            if (grey) {
                const uchar v = photometric == 0 ? static_cast<uchar>(255 - in[0]) : in[0];
                if (!alpha)
                    line[x] = v;
                else
                    reinterpret_cast<QRgb*>(line)[x] = qRgba(v, v, v, in[1]);
            } else {
                reinterpret_cast<QRgb*>(line)[x] = PackPixel(in, SampleOrder::Rgb, alpha);
            }
        }
    }
    out->image = normalisedImage(image);
    readResolution(tags, out);
    return Status::ok();
}

} // namespace

Status decodeTiff(const QByteArray& bytes, Decoded* out) {
    Reader reader(bytes);
    Tags tags;
    if (!reader.readDirectory(&tags))
        return Status(E_FAIL, QStringLiteral("Truncated or invalid TIFF image"));
    const qint64 w = firstInteger(tags, ImageWidth, 0);
    const qint64 h = firstInteger(tags, ImageLength, 0);
    if (w <= 0 || h <= 0 || w > 1 << 18 || h > 1 << 18)
        return Status(E_FAIL, QStringLiteral("Invalid TIFF image size"));
    const QString refusal = ownReaderRefusal(tags);
    if (!refusal.isEmpty())
        return decodeWithPlugin(bytes, reader, tags, refusal, out);
    return decodeUncompressed(bytes, reader, tags, out);
}

} // namespace pmvImage
