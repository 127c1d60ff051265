// The imaging module's saved objects (the stand-alone form: templates'
// objects, database blobs): read, what was read written again, and that
// written form read once more: it must write the same bytes. The module's
// Error is the documented refusal of the outside bytes; what the module
// wrote itself must always load.
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzTarget.h"
#include "imaging/Error.h"
#include "imaging/persistence/Persistence.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray saved;
    try {
        saved = pmvImage::saveToStream(pmvImage::loadFromStream(fuzzBytes(data, size)));
    } catch (const pmvImage::Error&) {
        return 0;
    }
    QByteArray savedAgain;
    try {
        savedAgain = pmvImage::saveToStream(pmvImage::loadFromStream(saved));
    } catch (const pmvImage::Error&) {
        fuzzExpect(false, "what was saved does not load again");
    }
    fuzzExpect(savedAgain == saved, "what was saved loads to an object that saves different bytes");
    return 0;
}
