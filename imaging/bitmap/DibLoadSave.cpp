// Dib loading and saving: files, streams, the draft decode and the saved
// object form.
#include "imaging/bitmap/Dib.h"

#include "imaging/codecs/DibCodecs.h"
#include "imaging/codecs/JpegCodec.h"
#include "platform/WholeFile.h"

#include <QFile>

#include <algorithm>

namespace pmvImage {

// Common last step of the loaders. The depth conversion runs before any member changes, so an
// Error thrown there leaves the picture, mask and resolution as they were and comes back as a
// Status.
Status Dib::takeDecoded(Decoded& decoded, int bpp, const char* operation) {
    try {
        QImage image = convertToBpp(decoded.image, bpp, operation);
        m_mask = decoded.mask;
        m_maskColour = decoded.maskColour;
        m_dpiX = decoded.dpiX;
        m_dpiY = decoded.dpiY;
        setImage(std::move(image));
    } catch (const Error& e) {
        return Status(e.hr(), e.text());
    }
    return Status::ok();
}

// The depth is checked before decoding, so an unsupported value costs no decode and leaves the Dib
// alone.
Status Dib::loadBytes(const QByteArray& bytes, int bpp) {
    if (bpp != 0 && bpp != -1 && bpp != 8 && bpp != 24 && bpp != 32)
        return Status(E_INVALIDARG, QStringLiteral("Unsupported bits per pixel: %1").arg(bpp));
    return statusOfLoad([&] {
        Decoded decoded;
        const Status status = decodeImage(bytes, &decoded);
        if (!status.isOk())
            return status;
        return takeDecoded(decoded, bpp, "Dib::load");
    });
}

// Reads from the device's current position to its end, and holds all of it in memory before
// decoding.
Status Dib::loadStream(QIODevice& device, int bpp) {
    if (!device.isReadable())
        return Status(E_FAIL, QStringLiteral("The stream cannot be read"));
    return statusOfLoad([&] { return loadBytes(device.readAll(), bpp); });
}

Status Dib::loadFile(const QString& path, int bpp) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status(E_FAIL, QStringLiteral("Cannot open image file %1: %2").arg(path, file.errorString()));
    return statusOfLoad([&] { return loadBytes(file.readAll(), bpp); });
}

// The file's picture becomes this Dib's own image at 8 bits; it is not attached as m_mask to a
// picture already loaded.
Status Dib::loadMaskFile(const QString& path) {
    return loadFile(path, 8);
}

Status Dib::loadFileDraft(const QString& path, int longSide, int bpp) {
    return statusOfLoad([&] { return loadFileDraftUnguarded(path, longSide, bpp); });
}

// Loads a reduced picture for quick display. A JPEG is shrunk while decoding and may stay larger
// than longSide; other formats are decoded in full and then resampled to longSide. A longSide of
// zero or less turns the reduction off.
Status Dib::loadFileDraftUnguarded(const QString& path, int longSide, int bpp) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status(E_FAIL, QStringLiteral("Cannot open image file %1: %2").arg(path, file.errorString()));
    // peek() leaves the bytes in the file, so the readAll() below still gets the JPEG from its
    // start.
    const int format = detectFormat(file.peek(64));
    if (format != FormatJpeg) {
        file.close();
        Status status = loadFile(path, bpp);
        if (!status.isOk())
            return status;
        const int big = std::max(width(), height());
        if (longSide > 0 && big > longSide) {
            // A 4000 x 3000 picture with longSide 1000 gives k = 0.25 and 1000 x 750. The lower
            // bound of 1 matters for very thin pictures, since resample() refuses a zero side.
            const double k = double(longSide) / big;
            resample(std::max(1, qRound(width() * k)), std::max(1, qRound(height() * k)), 0, Resample::Draft);
        }
        return status;
    }
    const QByteArray bytes = file.readAll();
    JpegHeader header;
    if (!readJpegHeader(bytes, &header))
        return Status(E_FAIL, QStringLiteral("Invalid JPEG file %1").arg(path));
    // The decoder scales by powers of two in the DCT; ask for the smallest
    // such scale that still reaches longSide.
    const int big = std::max(header.width, header.height);
    int denom = 1;
    // The sizes are rounded up. For a long side of 4000 and longSide 900, halves give 2000 and
    // quarters 1000, both enough, but eighths give 500, so denom stops at 4. A picture already
    // smaller than longSide stays at 1.
    while (longSide > 0 && denom < int(JpegScale::Eighth) && (big + denom * 2 - 1) / (denom * 2) >= longSide)
        denom *= 2;
    Decoded decoded;
    const Status status = decodeJpeg(bytes, JpegScale(denom), &decoded);
    if (!status.isOk())
        return Status(status.hr(), QStringLiteral("Cannot decode JPEG file %1: %2").arg(path, status.text()));
    return takeDecoded(decoded, bpp, "Dib::loadFileDraft");
}

Status Dib::loadFileCovering(const QString& path, const std::function<QSize(QSize)>& neededFor, QSize* fullSize,
                             int bpp) {
    return statusOfLoad([&] { return loadFileCoveringUnguarded(path, neededFor, fullSize, bpp); });
}

// Loads a picture at the smallest JPEG scale that still covers the size neededFor() returns for
// the full size. The callback runs only for a JPEG with a readable header; anything else is loaded
// whole, and its own size is reported. fullSize may be null.
Status Dib::loadFileCoveringUnguarded(const QString& path, const std::function<QSize(QSize)>& neededFor,
                                      QSize* fullSize, int bpp) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status(E_FAIL, QStringLiteral("Cannot open image file %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    JpegHeader header;
    // A JPEG whose header cannot be read also goes to loadBytes(), which then supplies the status.
    if (detectFormat(bytes.left(64)) != FormatJpeg || !readJpegHeader(bytes, &header)) {
        const Status status = loadBytes(bytes, bpp);
        if (status.isOk() && fullSize)
            *fullSize = QSize(width(), height());
        return status;
    }
    const QSize full(header.width, header.height);
    const QSize needed = neededFor(full);
    int denom = 1;
    while (denom < int(JpegScale::Eighth)) {
        const QSize next = jpegScaledSize(header, JpegScale(denom * 2));
        // Both sides must cover the need, so one short side ends the search. If 1000 x 700 is
        // needed and the scaled sizes are 2000 x 1500, 1000 x 750 and 500 x 375, denom ends at 4.
        if (next.width() < needed.width() || next.height() < needed.height())
            break;
        denom *= 2;
    }
    Decoded decoded;
    const Status status = decodeJpeg(bytes, JpegScale(denom), &decoded);
    if (!status.isOk())
        return Status(status.hr(), QStringLiteral("Cannot decode JPEG file %1: %2").arg(path, status.text()));
    // The size before scaling is reported, so the caller can relate the reduced pixels to the
    // original ones.
    if (fullSize)
        *fullSize = full;
    return takeDecoded(decoded, bpp, "Dib::loadFileCovering");
}

// Gathers pixels, mask and resolution into a Decoded for the encoder. Only the copy is converted
// to bpp; the Dib keeps its own depth.
QByteArray Dib::saveBytes(int format, int bpp, int quality) const {
    requireImage("Dib::save");
    Decoded picture;
    picture.image = convertToBpp(m_image, bpp, "Dib::save");
    picture.dpiX = m_dpiX;
    picture.dpiY = m_dpiY;
    picture.maskColour = m_maskColour;
    picture.mask = m_mask;
    return encodeImage(picture, format, quality);
}

void Dib::saveStream(QIODevice& device, int format, int bpp, int quality) const {
    const QByteArray bytes = saveBytes(format, bpp, quality);
    // A partial write counts as a failure too, not just the -1 of a device error.
    if (device.write(bytes) != bytes.size())
        fail(E_FAIL, QStringLiteral("Dib::saveStream"), QStringLiteral("Cannot write: %1").arg(device.errorString()));
}

void Dib::saveFile(const QString& path, int format, int bpp, int quality) const {
    // Encoding comes before the file is opened, so an exception there does not touch the path.
    // Commit() is reached only after every byte was accepted.
    const QByteArray bytes = saveBytes(format, bpp, quality);
    WholeFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.Commit())
        fail(E_FAIL, QStringLiteral("Dib::saveFile"),
             QStringLiteral("Cannot write image file %1: %2").arg(path, file.errorString()));
}

namespace {
// Shared by saveFields() and loadFields(). With another value, objects already saved would load as
// empty, because a missing field means no picture.
constexpr std::uint16_t TagPmvb = 0x0101;
}

// An empty Dib writes no pixel field. A digest writer gets a content digest under the same tag, so
// that output cannot be loaded back as a picture.
void Dib::saveFields(DocumentWriter& writer) const {
    if (!m_image.isNull()) {
        if (writer.forDigest()) {
            // Content digests need not pay for compression.
            Decoded picture;
            picture.image = m_image;
            picture.dpiX = m_dpiX;
            picture.dpiY = m_dpiY;
            picture.maskColour = m_maskColour;
            picture.mask = m_mask;
            writer.writeBytes(TagPmvb, pmvbContentDigest(picture));
        } else {
            writer.writeBytes(TagPmvb, saveBytes(FormatPmvb, -1));
        }
    }
    // Outside the test above, so that an empty Dib also writes back the fields loadFields() kept.
    appendUnknownFields(writer);
}

void Dib::loadFields(DocumentReader&, const FieldList& fields) {
    keepUnknownFields(fields, {TagPmvb});
    const Field* pixels = findField(fields, TagPmvb);
    if (!pixels) {
        m_image = QImage();
        resetMask();
        return;
    }
    Decoded decoded;
    const Status status = decodePmvb(pixels->bytes.toByteArray(), &decoded);
    // There is no Status to return here, so failures of decoding and of taking over the picture
    // are both thrown as Error.
    if (!status.isOk())
        fail(status.hr(), QStringLiteral("Dib::load"), status.text());
    const Status taken = takeDecoded(decoded, 0, "Dib::load");
    if (!taken.isOk())
        fail(taken.hr(), QStringLiteral("Dib::load"), taken.text());
}

} // namespace pmvImage
