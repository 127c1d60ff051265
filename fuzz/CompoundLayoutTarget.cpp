// The compound-layout file (XML), read and written again. CMyException is
// the documented refusal.
#include "base/errors/Exception.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzTarget.h"
#include "templates/DesignSource.h"
#include "templates/layouts/CompoundLayoutFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        DesignCompoundLayoutFile file;
        if (file.Load(DesignSource::FromBytes(fuzzBytes(data, size))))
            file.ToXml();
    } catch (const CMyException&) {
    }
    return 0;
}
