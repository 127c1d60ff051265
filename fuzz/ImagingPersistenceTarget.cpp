// The imaging module's saved objects (the stand-alone form: templates'
// objects, database blobs): read, and what was read written again. The
// module's Error is the documented refusal.
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzTarget.h"
#include "imaging/Error.h"
#include "imaging/persistence/Persistence.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto object = pmvImage::loadFromStream(fuzzBytes(data, size));
        pmvImage::saveToStream(object);
    } catch (const pmvImage::Error&) {
    }
    return 0;
}
