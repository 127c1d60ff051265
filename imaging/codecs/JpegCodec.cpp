#include "imaging/codecs/JpegCodec.h"

#include "imaging/bitmap/Dib.h"
#include "imaging/codecs/JpegDecoder.h"
#include "imaging/codecs/JpegLayout.h"
#include "imaging/codecs/PictureLimit.h"

#include <QtEndian>
#include <QtGlobal>

#include <turbojpeg.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace pmvImage {

namespace {

// QImage's 32-bit pixels are 0xAARRGGBB words; in memory that is B, G, R, A
// on a little-endian machine.
constexpr TJPF kRgb32Layout = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB;

// The JFIF APP0 segment libjpeg writes right after the start-of-image
// marker, and where its density fields sit.
constexpr int kJfifUnitsOffset = 13;
constexpr int kJfifDensityXOffset = 14;
constexpr int kJfifDensityYOffset = 16;
constexpr int kJfifHeaderEnd = 18;
constexpr char kDotsPerInch = 1;
constexpr char kDotsPerCentimetre = 2;

struct TjHandleFree {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjHandleFree>;

// The encoder's output buffer, kept per thread from one picture to the
// next: a fresh one would be faulted in page by page (and grown by copying)
// for every picture. It holds as much as the largest JPEG made so far.
class EncoderOutput {
public:
    EncoderOutput() = default;
    EncoderOutput(const EncoderOutput&) = delete;
    EncoderOutput& operator=(const EncoderOutput&) = delete;
    ~EncoderOutput() { tjFree(m_data); }

    unsigned char* data() const { return m_data; }
    unsigned long capacity() const { return m_capacity; }
    // The encoder may have replaced the buffer by a larger one of its own.
    void keep(unsigned char* data, unsigned long used) {
        if (data == m_data)
            return;
        tjFree(m_data);
        m_data = data;
        m_capacity = used; // at least this much; the true size is not told
    }

private:
    unsigned char* m_data = nullptr;
    unsigned long m_capacity = 0;
};

QString tjText(void* handle) {
    return QString::fromUtf8(tjGetErrorStr2(handle));
}

const auto* bytesOf(const QByteArray& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

bool isJfifApp0(const QByteArray& bytes, int at) {
    return bytes.size() >= at + kJfifHeaderEnd - 2 && bytes.mid(at + 4, 5) == QByteArray("JFIF\0", 5);
}

// The resolution of the JFIF header, as dots per metre (Qt's reading of
// it: the picture's default when the header gives no unit).
void readJfifDensity(const QByteArray& bytes, QImage* image) {
    constexpr int kApp0At = 2; // libjpeg-style files put JFIF first
    if (bytes.size() < kApp0At + kJfifHeaderEnd || uchar(bytes[kApp0At]) != 0xFF || uchar(bytes[kApp0At + 1]) != 0xE0 ||
        !isJfifApp0(bytes, kApp0At))
        return;
    const auto* p = bytesOf(bytes);
    const char units = char(p[kJfifUnitsOffset]);
    const int x = qFromBigEndian<quint16>(p + kJfifDensityXOffset);
    const int y = qFromBigEndian<quint16>(p + kJfifDensityYOffset);
    if (units == kDotsPerInch) {
        image->setDotsPerMeterX(int(100. * x / 2.54));
        image->setDotsPerMeterY(int(100. * y / 2.54));
    } else if (units == kDotsPerCentimetre) {
        image->setDotsPerMeterX(100 * x);
        image->setDotsPerMeterY(100 * y);
    }
}

// The TurboJPEG encoder writes a JFIF header without a unit. Ours gives the
// resolution in whichever unit, inch or centimetre, holds the bitmap's dots
// per metre with the smaller rounding error (as Qt's JPEG writer does, so
// files stay byte for byte what they were).
void writeJfifDensity(unsigned char* jpeg, unsigned long size, int dotsPerMetreX, int dotsPerMetreY) {
    if (size < kJfifHeaderEnd || jpeg[2] != 0xFF || jpeg[3] != 0xE0 ||
        QByteArray::fromRawData(reinterpret_cast<const char*>(jpeg) + 6, 5) != QByteArray("JFIF\0", 5))
        return;
    const auto roundingError = [](double value) { return qAbs(value - qRound(value)); };
    const double inchX = dotsPerMetreX * 0.0254, inchY = dotsPerMetreY * 0.0254;
    const double cmX = dotsPerMetreX / 100., cmY = dotsPerMetreY / 100.;
    const bool inches = roundingError(inchX) + roundingError(inchY) < (roundingError(cmX) + roundingError(cmY)) * 2.54;
    const auto density = [](double value) {
        return quint16(qBound(1, qRound(value), int(std::numeric_limits<quint16>::max())));
    };
    jpeg[kJfifUnitsOffset] = inches ? kDotsPerInch : kDotsPerCentimetre;
    qToBigEndian<quint16>(density(inches ? inchX : cmX), jpeg + kJfifDensityXOffset);
    qToBigEndian<quint16>(density(inches ? inchY : cmY), jpeg + kJfifDensityYOffset);
}

// Huffman codes take at least a bit for each 8 x 8 block of a component;
// even the flattest camera or scanner picture needs more than a byte of
// its scans for a few hundred pixels. A header claiming far more pixels
// than that is checked before its bitmap is allocated.
constexpr qint64 kMostPixelsPerByte = 1024;

bool claimsMoreThanItsData(const JpegLayout& layout, const JpegHeader& header) {
    return qint64(header.width) * header.height > layout.entropyCodedBytes * kMostPixelsPerByte;
}

// The first code of every block, its DC difference, takes at least a bit
// of Huffman-coded data, in every picture whose blocks are all there.
bool blocksOutnumberTheirBits(const JpegLayout& layout) {
    return layout.huffman && layout.entropyCodedBytes * 8 < layout.blocks;
}

// How often a picture's scans may pass over its blocks. Encoders write far
// fewer passes: libjpeg's own progressions (cjpeg, jpegtran and
// ImageMagick alike, every sampling) pass over a colour picture's blocks
// 4.7 to 5.6 times, over a grey or CMYK one's 6 times, and a sequential
// picture is passed over once. The decoder's work grows with these passes,
// not with the bytes: a few bytes of end-of-band runs make a scan that
// passes over every block.
constexpr qint64 kMostBlockPasses = 20;
// Passes over a million blocks or so cost a few tens of milliseconds: a
// small picture's odd progression is left alone.
constexpr qint64 kFewScannedBlocks = 1 << 20;

bool scansPassTooOften(const JpegLayout& layout) {
    return layout.scannedBlocks > layout.paddedBlocks * kMostBlockPasses + kFewScannedBlocks;
}

Status jpegScansPassTooOften(const JpegLayout& layout) {
    const qint64 blocks = std::max<qint64>(1, layout.paddedBlocks);
    return Status(E_FAIL, QStringLiteral("Cannot decode JPEG image: its scans pass over its blocks %1 times, more "
                                         "than the %2 a picture's scans may take")
                                  .arg((layout.scannedBlocks + blocks - 1) / blocks)
                                  .arg(kMostBlockPasses));
}

// What the decoder may allocate: a picture of several scans holds the
// coefficients of all its blocks at once (whatever scale it is decoded
// at), every picture some rows besides. Without a frame found, what a
// picture of the header's size holds at most: four components sampled
// whole. The header is within the picture limit, and of one to four
// components: this is what a good picture of its size needs.
long decoderMemory(const JpegLayout& layout, const JpegHeader& header) {
    constexpr qint64 kRowsAndTables = 64 << 20;
    const qint64 coefficients =
            layout.frame ? layout.coefficientBytes : (qint64(header.width) + 15) * (header.height + 15) * 4 * 2;
    return long(coefficients + kRowsAndTables);
}

} // namespace

QSize jpegScaledSize(const JpegHeader& header, JpegScale scale) {
    const tjscalingfactor factor{1, static_cast<int>(scale)};
    return QSize(TJSCALED(header.width, factor), TJSCALED(header.height, factor));
}

Status decodeJpeg(const QByteArray& bytes, JpegScale scale, Decoded* out) {
    JpegHeader header;
    if (!readJpegHeader(bytes, &header))
        return Status(E_FAIL, QStringLiteral("Cannot decode JPEG image: not a readable JPEG header"));
    const Status limit = refusalOfPictureSize(header.width, header.height, QStringLiteral("JPEG"));
    if (!limit.isOk())
        return limit;
    // Every decode below passes over all blocks once a scan: the scans are
    // counted before any starts.
    const JpegLayout layout = jpegLayout(bytes);
    if (layout.scans > kMostJpegScans)
        return jpegTooManyScans();
    if (scansPassTooOften(layout))
        return jpegScansPassTooOften(layout);
    if (blocksOutnumberTheirBits(layout))
        return jpegCannotHold(bytes.size());
    const long memory = decoderMemory(layout, header);
    // Rare in a lab, CMYK pictures go to Qt's decoder, which knows the Adobe
    // inversions but takes any stream it can start on.
    if (header.cmyk || claimsMoreThanItsData(layout, header)) {
        const Status refusal = refusalOfJpegWarnings(bytes, memory);
        if (refusal.failed())
            return refusal;
    }
    if (header.cmyk) {
        Status status = decodeWithQt(bytes, FormatJpeg, out);
        if (status.isOk() && scale != JpegScale::Full)
            out->image =
                    out->image.scaled(jpegScaledSize(header, scale), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return status;
    }
    QImage image;
    const Status status = decodeJpegRows(bytes, int(scale), header.grey, memory, &image);
    if (!status.isOk())
        return status;
    readJfifDensity(bytes, &image);
    out->dpiX = image.dotsPerMeterX() * 0.0254;
    out->dpiY = image.dotsPerMeterY() * 0.0254;
    out->image = std::move(image);
    return Status::ok();
}

QByteArray encodeJpeg(const QImage& source, double dpiX, double dpiY, int quality, JpegNoResolution noResolution) {
    const bool grey = source.format() == QImage::Format_Grayscale8;
    const bool rows32 = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32;
    // Other layouts do not reach here from a Dib; convert them once if they do.
    const QImage image = grey || rows32 ? source : source.convertToFormat(QImage::Format_RGB32);
    const TjHandle handle(tjInitCompress());
    if (!handle)
        fail(E_OUTOFMEMORY, QStringLiteral("Dib::save"), QStringLiteral("Cannot start the JPEG encoder"));
    thread_local EncoderOutput output;
    unsigned char* jpeg = output.data();
    unsigned long size = output.capacity();
    const int status = tjCompress2(handle.get(), image.constBits(), image.width(), image.bytesPerLine(), image.height(),
                                   grey ? TJPF_GRAY : kRgb32Layout, &jpeg, &size, grey ? TJSAMP_GRAY : TJSAMP_420,
                                   quality, TJFLAG_ACCURATEDCT);
    output.keep(jpeg, size);
    if (status != 0)
        fail(E_FAIL, QStringLiteral("Dib::save"),
             QStringLiteral("Cannot encode JPEG image: %1").arg(tjText(handle.get())));
    if (size > unsigned(std::numeric_limits<int>::max()))
        fail(E_OUTOFMEMORY, QStringLiteral("Dib::save"), QStringLiteral("The JPEG image is too large"));
    const bool hasDpi = dpiX > 0 && dpiY > 0;
    // Without a resolution the encoder's own header stays: unit 0, 1:1.
    if (hasDpi || noResolution == JpegNoResolution::PictureDefault)
        writeJfifDensity(jpeg, size, hasDpi ? qRound(dpiX / 0.0254) : image.dotsPerMeterX(),
                         hasDpi ? qRound(dpiY / 0.0254) : image.dotsPerMeterY());
    return QByteArray(reinterpret_cast<const char*>(jpeg), static_cast<int>(size));
}

} // namespace pmvImage
