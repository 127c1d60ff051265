#include "imaging/codecs/JpegDecoder.h"

#include "imaging/bitmap/PixelPool.h"

#include <QtGlobal>

// libjpeg's message codes depend on its configuration, so jpeglib.h comes
// before jerror.h.
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

#include <jerror.h>

#include <algorithm>

namespace pmvImage {

namespace {

// QImage's 32-bit pixels are 0xAARRGGBB words; in memory that is B, G, R, A
// on a little-endian machine.
constexpr J_COLOR_SPACE kRgb32Space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// What reading a header may have libjpeg allocate: its tables.
constexpr long kHeaderMemory = 1l << 20;

// Rows handed to libjpeg at a time; it gives what it has decoded.
constexpr JDIMENSION kRowsAtOnce = 16;

// What a decode found out. Plain C data only: libjpeg leaves its errors by
// longjmp.
struct WarningCheck {
    bool endOfFile = false;    // the data ran out before the end marker
    bool overBudget = false;   // decoding needed more memory than it may use
    bool tooManyScans = false; // more than kMostJpegScans
    bool multipleScans = false;
    bool arithmetic = false; // arithmetic codes, not Huffman
    bool damaged = false;    // a warning after which pixels are grey or garbled
    bool fatal = false;      // an error that ended the decode
    bool noBitmap = false;
    bool read = false;                // every row decoded; of a header, the header
    JDIMENSION width = 0, height = 0; // of the decoded picture
    char text[JMSG_LENGTH_MAX] = {};
    char endOfFileText[JMSG_LENGTH_MAX] = {};
};

struct CheckingErrors {
    jpeg_error_mgr manager; // first: libjpeg hands this back as the whole
    jpeg_progress_mgr progress;
    jmp_buf fatal;
    WarningCheck* check;
};

// Whether the data running out loses pixels whatever else is found: a
// picture of several scans may miss the rest of them, and the arithmetic
// decoder gives no warning when it meets a marker where data was due (its
// encoder leaves out the zero bytes that end a scan, so it meets one at the
// end of every scan). Of a one-scan Huffman picture whose codes were all
// there, only the end marker is missing.
bool endOfFileLosesPixels(const WarningCheck& check) {
    return check.multipleScans || check.arithmetic;
}

// The warnings after which the rest of the picture is grey or garbled: a
// marker (a real one, or the one put where the data ran out), a bad code or
// a lost restart point stood where data was due. The others lose no pixels:
// bytes between the data and a marker, an unknown JFIF revision or Adobe
// transform, a bad ICC marker, odd scan parameters or progression. The data
// running out ends the decode where it loses pixels in any case; otherwise
// it is told apart afterwards.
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
        // The picture is refused: the rest need not be read.
        if (endOfFileLosesPixels(*check))
            longjmp(errors->fatal, 1);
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
        errors->check->fatal = true;
    info->err->format_message(info, errors->check->text);
    longjmp(errors->fatal, 1);
}

// Called as each scan's rows come in: a picture of more scans than the
// limit is given up at the first row past it.
void OnProgress(j_common_ptr info) {
    auto* errors = reinterpret_cast<CheckingErrors*>(info->err);
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMostJpegScans) {
        errors->check->tooManyScans = true;
        longjmp(errors->fatal, 1);
    }
}

// The error manager and progress monitor of a decode; nothing allocated
// yet. `info` is cleared so that destroying it is safe whenever the
// creation stopped.
void prepare(jpeg_decompress_struct* info, CheckingErrors* errors, WarningCheck* check) {
    *info = jpeg_decompress_struct{};
    info->err = jpeg_std_error(&errors->manager);
    errors->manager.emit_message = OnCheckedMessage;
    errors->manager.error_exit = OnCheckedError;
    errors->progress = jpeg_progress_mgr{};
    errors->progress.progress_monitor = OnProgress;
    errors->check = check;
}

// Between setjmp and its end nothing but plain data lives: a longjmp from
// libjpeg skips no destructor.
void startDecompress(jpeg_decompress_struct* info, CheckingErrors* errors, const QByteArray& bytes, long memory) {
    jpeg_create_decompress(info);
    info->mem->max_memory_to_use = memory;
    info->progress = &errors->progress;
    jpeg_mem_src(info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(info, TRUE);
    errors->check->multipleScans = jpeg_has_multiple_scans(info);
    errors->check->arithmetic = info->arith_code;
}

// Reads the header alone; `check->read` when libjpeg took it.
void readHeader(const QByteArray& bytes, WarningCheck* check, JpegHeader* out) {
    jpeg_decompress_struct info;
    CheckingErrors errors;
    prepare(&info, &errors, check);
    if (setjmp(errors.fatal) == 0) {
        startDecompress(&info, &errors, bytes, kHeaderMemory);
        out->width = int(info.image_width);
        out->height = int(info.image_height);
        out->grey = info.jpeg_color_space == JCS_GRAYSCALE;
        out->cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
        check->read = info.jpeg_color_space != JCS_UNKNOWN;
    }
    jpeg_destroy_decompress(&info);
}

// Decodes the stream once more at an eighth of its size (every code is
// still read) and notes its warnings, the decoder's arrays within `memory`.
void checkWarnings(const QByteArray& bytes, long memory, WarningCheck* check) {
    jpeg_decompress_struct info;
    CheckingErrors errors;
    prepare(&info, &errors, check);
    if (setjmp(errors.fatal) == 0) {
        startDecompress(&info, &errors, bytes, memory);
        info.scale_num = 1;
        info.scale_denom = 8;
        info.dct_method = JDCT_IFAST;
        jpeg_start_decompress(&info);
        const JDIMENSION rowBytes = info.output_width * JDIMENSION(info.output_components);
        JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, rowBytes, 1);
        while (info.output_scanline < info.output_height)
            jpeg_read_scanlines(&info, row, 1);
        jpeg_finish_decompress(&info);
        check->read = true;
    }
    jpeg_destroy_decompress(&info);
}

// The bitmap the rows go to, once the decoder knows their size.
bool takeBitmap(QImage* out, JDIMENSION width, JDIMENSION height, bool grey) {
    *out = pooledImage(QSize(int(width), int(height)), grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    return !out->isNull();
}

void decodeRows(const QByteArray& bytes, int denominator, bool grey, long memory, WarningCheck* check, QImage* out) {
    jpeg_decompress_struct info;
    CheckingErrors errors;
    prepare(&info, &errors, check);
    if (setjmp(errors.fatal) == 0) {
        startDecompress(&info, &errors, bytes, memory);
        info.out_color_space = grey ? JCS_GRAYSCALE : kRgb32Space;
        info.scale_num = 1;
        info.scale_denom = unsigned(denominator);
        info.dct_method = JDCT_ISLOW;
        // A picture of several scans reads them all here, before its bitmap
        // is taken.
        jpeg_start_decompress(&info);
        check->width = info.output_width;
        check->height = info.output_height;
        if (takeBitmap(out, info.output_width, info.output_height, grey)) {
            JSAMPROW rows[kRowsAtOnce];
            while (info.output_scanline < info.output_height) {
                const JDIMENSION count = std::min(kRowsAtOnce, info.output_height - info.output_scanline);
                for (JDIMENSION i = 0; i < count; ++i)
                    rows[i] = out->scanLine(int(info.output_scanline + i));
                jpeg_read_scanlines(&info, rows, count);
            }
            jpeg_finish_decompress(&info);
            check->read = true;
        } else {
            check->noBitmap = true;
        }
    }
    jpeg_destroy_decompress(&info);
}

// The refusal a decode's findings call for; ok when none does.
Status refusalOf(const WarningCheck& check, const QByteArray& bytes) {
    if (check.tooManyScans)
        return jpegTooManyScans();
    // The data running out loses pixels when codes were still due (a marker
    // stood where data was: damaged too), or whatever else was found.
    const bool cutShort = check.endOfFile && (check.damaged || endOfFileLosesPixels(check));
    if (cutShort)
        return Status(E_FAIL, QStringLiteral("Cannot decode JPEG image: the file ends before the picture does; it "
                                             "was not copied whole (%1)")
                                      .arg(QString::fromLocal8Bit(check.endOfFileText)));
    if (check.damaged)
        return Status(E_FAIL, QStringLiteral("Cannot decode JPEG image: the picture data is damaged (%1)")
                                      .arg(QString::fromLocal8Bit(check.text)));
    if (check.overBudget)
        return jpegCannotHold(bytes.size());
    return Status::ok();
}

} // namespace

Status jpegTooManyScans() {
    return Status(E_FAIL, QStringLiteral("Cannot decode JPEG image: it has more than the %1 scans a picture may have")
                                  .arg(kMostJpegScans));
}

Status jpegCannotHold(qint64 bytes) {
    return Status(E_FAIL, QStringLiteral("Cannot decode JPEG image: its %1 bytes cannot hold the picture its header "
                                         "claims")
                                  .arg(bytes));
}

bool readJpegHeader(const QByteArray& bytes, JpegHeader* out) {
    WarningCheck check;
    JpegHeader header;
    readHeader(bytes, &check, &header);
    if (!check.read || header.width <= 0 || header.height <= 0)
        return false;
    *out = header;
    return true;
}

Status refusalOfJpegWarnings(const QByteArray& bytes, long memory) {
    WarningCheck check;
    checkWarnings(bytes, memory, &check);
    // An error that ends the check leaves the rest of the picture unread.
    check.damaged = check.damaged || check.fatal;
    return refusalOf(check, bytes);
}

Status decodeJpegRows(const QByteArray& bytes, int denominator, bool grey, long memory, QImage* out) {
    WarningCheck check;
    QImage image;
    decodeRows(bytes, denominator, grey, memory, &check, &image);
    if (check.noBitmap)
        return Status(E_OUTOFMEMORY,
                      QStringLiteral("No memory for a %1 x %2 bitmap").arg(check.width).arg(check.height));
    const Status refusal = refusalOf(check, bytes);
    if (refusal.failed())
        return refusal;
    if (check.fatal || !check.read)
        return Status(E_FAIL, QStringLiteral("Cannot decode JPEG image: %1").arg(QString::fromLocal8Bit(check.text)));
    *out = std::move(image);
    return Status::ok();
}

} // namespace pmvImage
