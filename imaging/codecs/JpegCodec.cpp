#include "imaging/codecs/JpegCodec.h"

#include "imaging/bitmap/Dib.h"
#include "imaging/bitmap/PixelPool.h"
#include "imaging/codecs/PictureLimit.h"

#include <QtEndian>
#include <QtGlobal>

#include <turbojpeg.h>
// libjpeg itself, for the warnings TurboJPEG does not tell apart; its
// message codes depend on its configuration, so jpeglib.h comes first.
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

#include <jerror.h>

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

// What decoding a stream that TurboJPEG warned about finds out. TurboJPEG
// tells only that there was a warning (and the text of the first); libjpeg
// itself tells each one. Plain C data only: libjpeg leaves its errors by
// longjmp.
struct WarningCheck {
    bool endOfFile = false;  // the data ran out before the end marker
    bool overBudget = false; // decoding needed more memory than the check may use
    bool multipleScans = false;
    bool damaged = false; // a warning after which pixels are grey or garbled
    char text[JMSG_LENGTH_MAX] = {};
    char endOfFileText[JMSG_LENGTH_MAX] = {};
};

struct CheckingErrors {
    jpeg_error_mgr manager; // first: libjpeg hands this back as the whole
    jmp_buf fatal;
    WarningCheck* check;
};

// The warnings after which the rest of the picture is grey or garbled: a
// marker (a real one, or the one put where the data ran out), a bad code or
// a lost restart point stood where data was due. The others lose no pixels:
// bytes between the data and a marker, an unknown JFIF revision or Adobe
// transform, a bad ICC marker, odd scan parameters or progression. The data
// running out is told apart afterwards.
void OnCheckedMessage(j_common_ptr info, int level) {
    if (level >= 0)
        return; // trace messages
    auto* errors = reinterpret_cast<CheckingErrors*>(info->err);
    WarningCheck* check = errors->check;
    const int code = info->err->msg_code;
    if (code == JWRN_JPEG_EOF) {
        if (!check->endOfFile)
            info->err->format_message(info, check->endOfFileText);
        check->endOfFile = true;
        return;
    }
    const bool damages = code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE || code == JWRN_ARITH_BAD_CODE ||
                         code == JWRN_MUST_RESYNC;
    if (damages && !check->damaged) {
        check->damaged = true;
        info->err->format_message(info, check->text);
        // The picture is refused: the rest need not be read.
        longjmp(errors->fatal, 1);
    }
}

void OnCheckedError(j_common_ptr info) {
    auto* errors = reinterpret_cast<CheckingErrors*>(info->err);
    if (info->err->msg_code == JERR_NO_BACKING_STORE)
        errors->check->overBudget = true;
    else
        errors->check->damaged = true;
    info->err->format_message(info, errors->check->text);
    longjmp(errors->fatal, 1);
}

// What the check may have libjpeg allocate: row buffers at an eighth of the
// size, or the coefficients of a progressive picture a few megapixels large.
constexpr long kCheckMemory = 48l << 20;

// Decodes the stream once more at an eighth of its size (every code is
// still read) and notes its warnings, within kCheckMemory.
void CheckWarnings(const unsigned char* data, unsigned long size, WarningCheck* check) {
    jpeg_decompress_struct info;
    CheckingErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.emit_message = OnCheckedMessage;
    errors.manager.error_exit = OnCheckedError;
    errors.check = check;
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kCheckMemory;
    if (setjmp(errors.fatal) == 0) {
        jpeg_mem_src(&info, data, size);
        jpeg_read_header(&info, TRUE);
        check->multipleScans = jpeg_has_multiple_scans(&info);
        info.scale_num = 1;
        info.scale_denom = 8;
        info.dct_method = JDCT_IFAST;
        jpeg_start_decompress(&info);
        const JDIMENSION rowBytes = info.output_width * JDIMENSION(info.output_components);
        JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, rowBytes, 1);
        while (info.output_scanline < info.output_height)
            jpeg_read_scanlines(&info, row, 1);
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
}

// Ok for a stream whose warnings lose no pixels; otherwise the refusal.
Status RefusalOfWarnings(const QByteArray& bytes) {
    WarningCheck check;
    CheckWarnings(bytesOf(bytes), static_cast<unsigned long>(bytes.size()), &check);
    // The data running out loses pixels when codes were still due (a marker
    // stood where data was: damaged too), or when the picture has further
    // scans that may be missing. Of a one-scan picture whose codes were all
    // there, only the end marker is missing.
    const bool cutShort = check.endOfFile && (check.damaged || check.multipleScans);
    if (cutShort)
        return Status(E_FAIL, QStringLiteral("Cannot decode JPEG image: the file ends before the picture does; it "
                                             "was not copied whole (%1)")
                                      .arg(QString::fromLocal8Bit(check.endOfFileText)));
    if (check.damaged)
        return Status(E_FAIL, QStringLiteral("Cannot decode JPEG image: the picture data is damaged (%1)")
                                      .arg(QString::fromLocal8Bit(check.text)));
    if (check.overBudget)
        return Status(E_FAIL, QStringLiteral("Cannot decode JPEG image: its %1 bytes cannot hold the picture its "
                                             "header claims")
                                      .arg(bytes.size()));
    return Status::ok();
}

bool isRestartMarker(uchar marker) {
    return marker >= 0xD0 && marker <= 0xD7;
}

// Where the entropy-coded data starting at `at` ends: at the first marker
// other than a stuffed 0xFF 0x00 or a restart marker, or at the end.
qint64 endOfEntropyCodedData(const uchar* p, qint64 size, qint64 at) {
    for (; at + 1 < size; ++at)
        if (p[at] == 0xFF && p[at + 1] != 0x00 && !isRestartMarker(p[at + 1]))
            return at;
    return size;
}

// The bytes of the stream's entropy-coded scans, where its pixels are
// packed: without the headers, tables and metadata, and without whatever
// follows the end marker or a segment that runs past the end of the bytes.
// Bytes between segments are skipped as libjpeg skips them.
qint64 entropyCodedBytes(const QByteArray& bytes) {
    constexpr uchar kTem = 0x01, kStartOfScan = 0xDA, kEndOfImage = 0xD9;
    const auto* p = bytesOf(bytes);
    const qint64 size = bytes.size();
    qint64 total = 0;
    qint64 at = 2; // after the start-of-image marker
    while (at < size) {
        if (p[at] != 0xFF) {
            ++at;
            continue;
        }
        while (at < size && p[at] == 0xFF) // fill bytes before a marker
            ++at;
        if (at >= size || p[at] == kEndOfImage)
            break;
        const uchar marker = p[at++];
        if (marker == kTem || isRestartMarker(marker))
            continue; // no length follows
        if (at + 2 > size)
            break;
        const qint64 length = qFromBigEndian<quint16>(p + at);
        if (length < 2 || at + length > size)
            break;
        at += length;
        if (marker == kStartOfScan) {
            const qint64 end = endOfEntropyCodedData(p, size, at);
            total += end - at;
            at = end;
        }
    }
    return total;
}

// Huffman codes take at least a bit for each 8 x 8 block of a component;
// even the flattest camera or scanner picture needs more than a byte of
// its scans for a few hundred pixels. A header claiming far more pixels
// than that is checked before its bitmap is allocated.
constexpr qint64 kMostPixelsPerByte = 1024;

bool claimsMoreThanItsData(const QByteArray& bytes, const JpegHeader& header) {
    return qint64(header.width) * header.height > entropyCodedBytes(bytes) * kMostPixelsPerByte;
}

} // namespace

bool readJpegHeader(const QByteArray& bytes, JpegHeader* out) {
    const TjHandle handle(tjInitDecompress());
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (!handle ||
        tjDecompressHeader3(handle.get(), bytesOf(bytes), static_cast<unsigned long>(bytes.size()), &width, &height,
                            &subsampling, &colourspace) != 0 ||
        width <= 0 || height <= 0)
        return false;
    out->width = width;
    out->height = height;
    out->grey = colourspace == TJCS_GRAY;
    out->cmyk = colourspace == TJCS_CMYK || colourspace == TJCS_YCCK;
    return true;
}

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
    // Rare in a lab, CMYK pictures go to Qt's decoder, which knows the Adobe
    // inversions but takes any stream it can start on.
    if (header.cmyk || claimsMoreThanItsData(bytes, header)) {
        const Status refusal = RefusalOfWarnings(bytes);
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
    const QSize size = jpegScaledSize(header, scale);
    QImage image = pooledImage(size, header.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image.isNull())
        return Status(E_OUTOFMEMORY,
                      QStringLiteral("No memory for a %1 x %2 bitmap").arg(size.width()).arg(size.height()));
    const TjHandle handle(tjInitDecompress());
    if (!handle)
        return Status(E_OUTOFMEMORY, QStringLiteral("Cannot start the JPEG decoder"));
    if (tjDecompress2(handle.get(), bytesOf(bytes), static_cast<unsigned long>(bytes.size()), image.bits(),
                      size.width(), image.bytesPerLine(), size.height(), header.grey ? TJPF_GRAY : kRgb32Layout,
                      TJFLAG_ACCURATEDCT) != 0) {
        if (tjGetErrorCode(handle.get()) != TJERR_WARNING)
            return Status(E_FAIL, QStringLiteral("Cannot decode JPEG image: %1").arg(tjText(handle.get())));
        // A warning: the picture is taken only when no pixel was lost.
        const Status refusal = RefusalOfWarnings(bytes);
        if (refusal.failed())
            return refusal;
    }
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
