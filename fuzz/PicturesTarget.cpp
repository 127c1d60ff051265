// The picture loaders: every format Dib reads from bytes, the JPEG draft
// decode and the header reader, and the file loaders (draft, covering and
// mask) on the same bytes as a file. Each answers a Status; nothing may
// throw.
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzFile.h"
#include "fuzz/FuzzTarget.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/codecs/DibCodecs.h"
#include "imaging/codecs/JpegCodec.h"

namespace {

// What a page's holder asks of a picture: a size well below the full one,
// so a JPEG decodes scaled.
constexpr int kDraftLongSide = 64;

QSize quarterOf(QSize fullSize) {
    return fullSize / 4;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = fuzzBytes(data, size);
    pmvImage::Dib picture;
    picture.loadBytes(bytes);
    pmvImage::HeaderInfo header;
    pmvImage::readImageHeader(bytes, &header);
    pmvImage::Decoded draft;
    pmvImage::decodeJpeg(bytes, pmvImage::JpegScale::Quarter, &draft);

    const QString path = fuzzFile(data, size, QStringLiteral("input"));
    pmvImage::Dib fromFile;
    fromFile.loadFileDraft(path, kDraftLongSide);
    QSize fullSize;
    fromFile.loadFileCovering(path, quarterOf, &fullSize);
    fromFile.loadMaskFile(path);
    return 0;
}
