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
#include "imaging/codecs/PictureLimit.h"

namespace {

// What a page's holder asks of a picture: a size well below the full one,
// so a JPEG decodes scaled.
constexpr int kDraftLongSide = 64;

// A valid picture may take what its pixels take, up to the picture limit,
// and a few bytes can be a valid picture of any size (a run-length BMP that
// ends its bitmap on its first row). Through these loaders, with the picture
// the one before read still held, it takes about 16 bytes a pixel at once
// under the address sanitizer: the limit set here keeps that near 1 GB,
// well within the fuzzer's memory limit, so a run past it is a reader's.
constexpr qint64 kFuzzPictureLimit = 64'000'000;

QSize quarterOf(QSize fullSize) {
    return fullSize / 4;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pmvImage::setPictureLimit(kFuzzPictureLimit);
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
