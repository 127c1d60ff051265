// The template file: a compound file with the template's header, its
// attributes, its versions and their images. Opening it reads all but the
// images; each version's image is then read as the designer and the page
// builders read it. CMyException is the documented refusal.
#include "base/errors/Exception.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzTarget.h"
#include "templates/DesignLoader.h"
#include "templates/DesignSource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const std::unique_ptr<CDesignTemplate> design =
                OpenDesignTemplateFile(DesignSource::FromBytes(fuzzBytes(data, size)), false, false);
        if (design)
            for (int purpose = 0; purpose < kVersionCount; ++purpose)
                if (design->HasVersion(purpose))
                    design->GetVersionImage(purpose, false);
    } catch (const CMyException&) {
    }
    return 0;
}
