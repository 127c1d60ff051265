// The picture loaders: every format Dib reads, the JPEG draft decode and
// the header reader. Each answers a Status; nothing may throw.
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzTarget.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/codecs/DibCodecs.h"
#include "imaging/codecs/JpegCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = fuzzBytes(data, size);
    pmvImage::Dib picture;
    picture.loadBytes(bytes);
    pmvImage::HeaderInfo header;
    pmvImage::readImageHeader(bytes, &header);
    pmvImage::Decoded draft;
    pmvImage::decodeJpeg(bytes, pmvImage::JpegScale::Quarter, &draft);
    return 0;
}
