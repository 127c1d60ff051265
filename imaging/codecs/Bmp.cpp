// BMP around Qt's reader. Qt's reader takes a file that ends before its
// pixels do and fills the missing rows, so a few bytes claiming a large
// picture pass as one: the data is measured against the header first. And
// it leaves the pixels a run-length picture's codes never set as the memory
// it was given held: they are painted again, the unset ones colour 0.
#include "imaging/codecs/DibCodecs.h"

#include <QtEndian>

#include <algorithm>
#include <cstdlib>

namespace pmvImage {

namespace {

constexpr int kFileHeaderSize = 14;
constexpr quint32 kCoreHeaderSize = 12; // OS/2 1.x: 16-bit sizes
constexpr quint32 kUncompressed = 0;
constexpr quint32 kRunLength8 = 1;
constexpr quint32 kRunLength4 = 2;
constexpr quint32 kBitFields = 3;
constexpr quint32 kAlphaBitFields = 6;

// What the headers say of the pixels.
struct BmpLayout {
    qint64 width = 0;
    qint64 height = 0; // positive; `topDown` tells the order of the rows
    bool topDown = false;
    quint32 bitCount = 0;
    quint32 compression = kUncompressed;
    quint32 pixelsAt = 0;

    bool runLength() const {
        return (compression == kRunLength8 && bitCount == 8) || (compression == kRunLength4 && bitCount == 4);
    }
};

// False when the bytes do not hold the headers.
bool readLayout(const QByteArray& bytes, BmpLayout* layout) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.size() < kFileHeaderSize + 16)
        return false;
    layout->pixelsAt = qFromLittleEndian<quint32>(p + 10);
    if (qFromLittleEndian<quint32>(p + kFileHeaderSize) == kCoreHeaderSize) {
        layout->width = qFromLittleEndian<quint16>(p + 18);
        layout->height = qFromLittleEndian<quint16>(p + 20);
        layout->bitCount = qFromLittleEndian<quint16>(p + 24);
        return true;
    }
    if (bytes.size() < kFileHeaderSize + 20)
        return false;
    const qint32 height = qFromLittleEndian<qint32>(p + 22);
    layout->width = qFromLittleEndian<qint32>(p + 18);
    layout->height = std::llabs(height);
    layout->topDown = height < 0;
    layout->bitCount = qFromLittleEndian<quint16>(p + 28);
    layout->compression = qFromLittleEndian<quint32>(p + 30);
    return true;
}

Status cutShort(qint64 width, qint64 height) {
    return Status(E_FAIL, QStringLiteral("Truncated BMP image: the file ends before the %1 x %2 pixels its header "
                                         "claims")
                                  .arg(width)
                                  .arg(height));
}

Status runsCutShort(qint64 width, qint64 height) {
    return Status(E_FAIL, QStringLiteral("Truncated BMP image: its run-length data ends before the last row of the "
                                         "%1 x %2 pixels its header claims")
                                  .arg(width)
                                  .arg(height));
}

// One code of run-length data.
struct RunCode {
    enum Kind { Run, Literal, EndOfLine, Delta } kind;
    int count = 0;                 // Run, Literal: pixels
    uchar value = 0;               // Run: the pixel, or two alternating 4-bit pixels
    const uchar* pixels = nullptr; // Literal: the pixels as they are, packed
    int right = 0, up = 0;         // Delta
};

enum class RunsEnd { EndOfBitmap, RanOut, Stopped };

// Walks the run-length codes from `at`, telling `visit` each one until it
// answers false, an end of bitmap comes, or the data runs out (a code not
// there whole, a literal's pixels among them).
template <class Visit>
RunsEnd walkRuns(const QByteArray& bytes, qint64 at, bool fourBit, Visit visit) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    while (at + 2 <= size) {
        RunCode code{RunCode::Run};
        const uchar count = p[at];
        const uchar escape = p[at + 1];
        at += 2;
        if (count != 0) {
            code.count = count; // `count` pixels of one value (or two, alternating)
            code.value = escape;
        } else if (escape == 0) {
            code.kind = RunCode::EndOfLine;
        } else if (escape == 1) {
            return RunsEnd::EndOfBitmap;
        } else if (escape == 2) {
            if (at + 2 > size)
                break;
            code.kind = RunCode::Delta;
            code.right = p[at];
            code.up = p[at + 1];
            at += 2;
        } else {
            // `escape` pixels as they are, padded to a 16-bit word.
            const qint64 pixelBytes = fourBit ? (escape + 1) / 2 : escape;
            if (at + pixelBytes > size)
                break;
            code.kind = RunCode::Literal;
            code.count = escape;
            code.pixels = p + at;
            at += (pixelBytes + 1) / 2 * 2;
        }
        if (!visit(code))
            return RunsEnd::Stopped;
    }
    return RunsEnd::RanOut;
}

// Whether run-length pixels reach the picture's last row or an end of
// bitmap. Runs never leave their row: only an end of line (one row) or a
// delta (at most 255 rows) moves on. An end of bitmap may come on any row:
// the pixels after it are the background. Qt's reader allocates the whole
// picture before it reads a code, so data that runs out before either is
// refused first.
bool runsReachTheirEnd(const QByteArray& bytes, const BmpLayout& layout) {
    qint64 row = 0;
    const auto notYetLast = [&] { return row < layout.height - 1; };
    if (!notYetLast())
        return true;
    const RunsEnd end = walkRuns(bytes, layout.pixelsAt, layout.compression == kRunLength4, [&](const RunCode& code) {
        if (code.kind == RunCode::EndOfLine)
            ++row;
        else if (code.kind == RunCode::Delta)
            row += code.up;
        return notYetLast();
    });
    return end != RunsEnd::RanOut;
}

// Paints the codes' pixels into `image` (8 bits a pixel, all colour 0) as
// Qt's reader places them: rows from the bottom unless the picture is top
// down, a run or literal cut at its row's end, a delta held inside the
// picture.
void paintRuns(const QByteArray& bytes, const BmpLayout& layout, QImage* image) {
    const bool fourBit = layout.compression == kRunLength4;
    const qint64 width = image->width();
    const qint64 height = image->height();
    qint64 x = 0, y = 0;
    const auto pixelOf = [&](const RunCode& code, int i) -> uchar {
        if (code.kind == RunCode::Run)
            return !fourBit ? code.value : i % 2 == 0 ? code.value >> 4 : code.value & 0x0F;
        return !fourBit ? code.pixels[i] : i % 2 == 0 ? code.pixels[i / 2] >> 4 : code.pixels[i / 2] & 0x0F;
    };
    walkRuns(bytes, layout.pixelsAt, fourBit, [&](const RunCode& code) {
        switch (code.kind) {
        case RunCode::EndOfLine:
            x = 0;
            ++y;
            break;
        case RunCode::Delta:
            x = std::min(x + code.right, width - 1);
            y = std::min(y + code.up, height - 1);
            break;
        case RunCode::Run:
        case RunCode::Literal: {
            uchar* line = image->scanLine(int(layout.topDown ? y : height - 1 - y));
            for (int i = 0; i < code.count && x + i < width; ++i)
                line[x + i] = pixelOf(code, i);
            x += code.count;
            break;
        }
        }
        return y < height;
    });
}

} // namespace

Status bmpTruncation(const QByteArray& bytes) {
    BmpLayout layout;
    if (!readLayout(bytes, &layout))
        return Status(E_FAIL, QStringLiteral("Truncated BMP image header"));
    const qint64 width = layout.width;
    const qint64 height = layout.height;
    if (width <= 0 || height == 0 || layout.bitCount == 0 || layout.bitCount > 32)
        return Status::ok(); // Qt's reader refuses these itself
    if (layout.runLength())
        return runsReachTheirEnd(bytes, layout) ? Status::ok() : runsCutShort(width, height);
    // Embedded JPEG or PNG pixels have no fixed size.
    if (layout.compression != kUncompressed && layout.compression != kBitFields &&
        layout.compression != kAlphaBitFields)
        return Status::ok();
    // Rows are padded to whole 32-bit words; a writer may leave out the
    // last row's padding. Counted in rows, so no product overflows.
    const qint64 rowBits = width * layout.bitCount;
    const qint64 rowBytes = (rowBits + 31) / 32 * 4;
    const qint64 available = bytes.size() - qint64(layout.pixelsAt);
    if (available < (rowBits + 7) / 8 || height - 1 > (available - (rowBits + 7) / 8) / rowBytes)
        return cutShort(width, height);
    return Status::ok();
}

void paintBmpRunsAgain(const QByteArray& bytes, QImage* image) {
    BmpLayout layout;
    if (!readLayout(bytes, &layout) || !layout.runLength() || image->format() != QImage::Format_Indexed8 ||
        image->width() != layout.width || image->height() != layout.height)
        return;
    image->fill(0);
    paintRuns(bytes, layout, image);
}

} // namespace pmvImage
