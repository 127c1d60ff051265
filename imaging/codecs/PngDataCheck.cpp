// PNG: Qt's reader allocates the whole picture its header claims (a byte a
// pixel even for 1-, 2- and 4-bit samples) before libpng inflates a row,
// and libpng finds data cut short or damaged only as it reads the rows into
// it. Both are found here first: the chunks' check sums, then the data
// inflated once through a small window, its Adler-32 checked by zlib and
// each row's filter type by us.
#include "imaging/codecs/DibCodecs.h"

#include <QtEndian>

#include <zlib.h>

#include <iterator>
#include <numeric>
#include <utility>
#include <vector>

namespace pmvImage {

namespace {

constexpr qint64 kSignatureSize = 8;
constexpr qint64 kHeaderDataSize = 13;
constexpr qint64 kCrcSize = 4;
// A deflate stream unpacks to at most about 1032 times its size (a 258-byte
// match in two bits), with room for its block headers.
constexpr qint64 kDeflateMostExpansion = 1032;
constexpr qint64 kDeflateSlack = 4096;
constexpr uInt kInflateWindow = 64 * 1024;

// Samples a pixel of the colour type: grey, RGB, palette, grey and alpha,
// RGBA; 0 for a type libpng refuses itself.
int samplesOf(int colourType) {
    switch (colourType) {
    case 0:
    case 3:
        return 1;
    case 4:
        return 2;
    case 2:
        return 3;
    case 6:
        return 4;
    default:
        return 0;
    }
}

struct Chunk {
    qint64 dataAt = 0;
    qint64 length = 0;  // as much of it as the bytes hold
    bool whole = false; // its data and check sum are all there
    QByteArray type;
};

// The chunk at `at`; false when not even its length and type are there.
bool chunkAt(const QByteArray& bytes, qint64 at, Chunk* chunk) {
    if (at + 8 > bytes.size())
        return false;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + at;
    const qint64 declared = qFromBigEndian<quint32>(p);
    chunk->dataAt = at + 8;
    chunk->length = qMin<qint64>(declared, bytes.size() - chunk->dataAt);
    chunk->whole = chunk->dataAt + declared + kCrcSize <= bytes.size();
    chunk->type = bytes.mid(int(at + 4), 4);
    return true;
}

// libpng refuses a critical chunk (its type's first letter upper case)
// whose check sum does not match; an ancillary one it drops.
bool damagedCriticalChunk(const QByteArray& bytes, const Chunk& chunk) {
    if (!chunk.whole || (uchar(chunk.type[0]) & 0x20) != 0)
        return false;
    const auto* typeAndData = reinterpret_cast<const Bytef*>(bytes.constData()) + chunk.dataAt - 4;
    const quint32 stored = qFromBigEndian<quint32>(typeAndData + 4 + chunk.length);
    return crc32(0, typeAndData, uInt(chunk.length + 4)) != stored;
}

// Rows of one length: the picture's, or one pass's when interlaced.
struct RowRun {
    qint64 rows = 0;
    qint64 bytes = 0; // a filter byte and the row's packed samples
};

// The rows the data inflates to, pass by pass when interlaced (Adam7); a
// pass without pixels has no rows.
std::vector<RowRun> rowRunsOf(qint64 width, qint64 height, qint64 bitsPerPixel, bool interlaced) {
    struct Pass {
        qint64 x0, y0, dx, dy;
    };
    static const Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static const Pass kWhole[] = {{0, 0, 1, 1}};
    const Pass* first = interlaced ? std::begin(kAdam7) : std::begin(kWhole);
    const Pass* last = interlaced ? std::end(kAdam7) : std::end(kWhole);
    std::vector<RowRun> runs;
    for (const Pass* pass = first; pass != last; ++pass) {
        const qint64 columns = (width - pass->x0 + pass->dx - 1) / pass->dx;
        const qint64 rows = (height - pass->y0 + pass->dy - 1) / pass->dy;
        if (columns > 0 && rows > 0)
            runs.push_back({rows, 1 + (columns * bitsPerPixel + 7) / 8});
    }
    return runs;
}

// Follows the inflated bytes row by row and checks each row's filter type
// (none, sub, up, average or Paeth: 0 to 4), which libpng meets only as it
// reads that row into the picture. Bytes past the last row are not looked
// at: libpng reads no further either.
class FilterTypes {
public:
    explicit FilterTypes(std::vector<RowRun> runs) : m_runs(std::move(runs)) {}

    // False at the first row whose filter type PNG does not have.
    bool follow(const Bytef* bytes, qint64 count) {
        while (count > 0) {
            if (m_leftInRow == 0) {
                while (m_run < m_runs.size() && m_rowsTaken == m_runs[m_run].rows) {
                    ++m_run;
                    m_rowsTaken = 0;
                }
                if (m_run == m_runs.size())
                    return true;
                if (*bytes > kLastFilterType) {
                    m_unknown = *bytes;
                    return false;
                }
                m_leftInRow = m_runs[m_run].bytes;
                ++m_rowsTaken;
            }
            const qint64 step = qMin(count, m_leftInRow);
            bytes += step;
            count -= step;
            m_leftInRow -= step;
        }
        return true;
    }
    int unknownType() const { return m_unknown; }

private:
    static constexpr Bytef kLastFilterType = 4;
    std::vector<RowRun> m_runs;
    size_t m_run = 0;
    qint64 m_rowsTaken = 0;
    qint64 m_leftInRow = 0;
    int m_unknown = -1;
};

enum class Inflated { Enough, Short, Damaged, UnknownFilter, NoMemory };

// Inflates the IDAT chunks' data, keeping none of it, until its end (zlib
// checks the Adler-32 there), until it has given more than the rows take
// (libpng reads no further either), or until a row's filter type is unknown.
Inflated inflateData(const QByteArray& bytes, const std::vector<Chunk>& data, qint64 needed, FilterTypes* filters,
                     QString* message) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return Inflated::NoMemory;
    std::vector<Bytef> window(kInflateWindow);
    qint64 total = 0;
    size_t next = 0;
    int rc = Z_OK;
    bool knownFilters = true;
    while (total <= needed && knownFilters) {
        if (stream.avail_in == 0 && next < data.size()) {
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData())) + data[next].dataAt;
            stream.avail_in = uInt(data[next].length);
            ++next;
        }
        stream.next_out = window.data();
        stream.avail_out = kInflateWindow;
        const uInt before = stream.avail_in;
        rc = inflate(&stream, Z_NO_FLUSH);
        const qint64 given = kInflateWindow - stream.avail_out;
        total += given;
        knownFilters = filters->follow(window.data(), given);
        const bool progress = stream.avail_in != before || stream.avail_out != kInflateWindow;
        if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR) || (!progress && next == data.size()))
            break;
    }
    if (stream.msg)
        *message = QString::fromLatin1(stream.msg);
    inflateEnd(&stream);
    if (rc == Z_MEM_ERROR)
        return Inflated::NoMemory;
    if (!knownFilters)
        return Inflated::UnknownFilter;
    if (rc != Z_OK && rc != Z_BUF_ERROR && rc != Z_STREAM_END)
        return Inflated::Damaged;
    return total >= needed ? Inflated::Enough : Inflated::Short;
}

} // namespace

Status pngDataRefusal(const QByteArray& bytes) {
    Chunk header;
    if (!chunkAt(bytes, kSignatureSize, &header) || header.type != "IHDR" || header.length < kHeaderDataSize)
        return Status::ok(); // not ours to judge: libpng refuses it without allocating
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + header.dataAt;
    const qint64 width = qFromBigEndian<quint32>(p);
    const qint64 height = qFromBigEndian<quint32>(p + 4);
    const int bitDepth = p[8];
    const int samples = samplesOf(p[9]);
    const bool interlaced = p[12] != 0;
    if (width <= 0 || height <= 0 || samples == 0 || bitDepth < 1 || bitDepth > 16)
        return Status::ok();
    const Status cutShort(E_FAIL, QStringLiteral("Truncated PNG image: its data cannot hold the %1 x %2 pixels its "
                                                 "header claims")
                                          .arg(width)
                                          .arg(height));
    qint64 packed = 0;
    std::vector<Chunk> data;
    Chunk chunk = header;
    for (;;) {
        if (damagedCriticalChunk(bytes, chunk))
            return Status(E_FAIL, QStringLiteral("Damaged PNG image: the check sum of its %1 chunk does not match "
                                                 "its data")
                                          .arg(QString::fromLatin1(chunk.type)));
        if (chunk.type == "IDAT") {
            packed += chunk.length;
            data.push_back(chunk);
        }
        if (chunk.type == "IEND" || !chunkAt(bytes, chunk.dataAt + chunk.length + kCrcSize, &chunk))
            break;
    }
    // Each row is a filter byte and its packed samples; an interlaced
    // picture's passes hold at least the samples' bytes. Compared row by
    // row: the whole picture's bytes may not fit 64 bits.
    const qint64 sampleBits = width * samples * bitDepth;
    const qint64 bytesARow = interlaced ? sampleBits / 8 : (sampleBits + 7) / 8 + 1;
    const qint64 mostUnpacked = packed * kDeflateMostExpansion + kDeflateSlack;
    if (bytesARow > 0 && height > mostUnpacked / bytesARow)
        return cutShort;
    // Within that bound the rows' bytes fit easily.
    std::vector<RowRun> runs = rowRunsOf(width, height, samples * bitDepth, interlaced);
    const qint64 needed = std::accumulate(runs.begin(), runs.end(), qint64(0),
                                          [](qint64 sum, const RowRun& run) { return sum + run.rows * run.bytes; });
    FilterTypes filters(std::move(runs));
    QString message;
    switch (inflateData(bytes, data, needed, &filters, &message)) {
    case Inflated::Enough:
        return Status::ok();
    case Inflated::Short:
        return cutShort;
    case Inflated::Damaged:
        return Status(E_FAIL, QStringLiteral("Damaged PNG image: its compressed data is damaged (%1)").arg(message));
    case Inflated::UnknownFilter:
        return Status(E_FAIL, QStringLiteral("Damaged PNG image: one of its rows has the unknown filter type %1")
                                      .arg(filters.unknownType()));
    case Inflated::NoMemory:
        break;
    }
    return Status(E_OUTOFMEMORY, QStringLiteral("No memory to check the PNG image"));
}

} // namespace pmvImage
