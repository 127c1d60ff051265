// The compound-layout file (XML), read from a file (the reader reads
// files and database rows) and written again. CMyException is
// the documented refusal.
#include "base/errors/Exception.h"
#include "fuzz/FuzzFile.h"
#include "fuzz/FuzzTarget.h"
#include "templates/DesignSource.h"
#include "templates/layouts/CompoundLayoutFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        DesignCompoundLayoutFile file;
        if (file.Load(DesignSource::FromFile(fuzzFile(data, size, QStringLiteral("input.pct")))))
            file.ToXml();
    } catch (const CMyException&) {
    }
    return 0;
}
