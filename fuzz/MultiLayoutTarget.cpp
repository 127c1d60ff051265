// The multi-layout file (XML), read from a file (the reader reads files
// and database rows), written again and the text read back: it must hold
// what was read, and writing it once more must give the same text.
// CMyException is the documented refusal.
#include "base/errors/Exception.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFile.h"
#include "fuzz/FuzzTarget.h"
#include "templates/DesignSource.h"
#include "templates/layouts/MultiLayoutFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DesignMultiLayoutFile file;
    try {
        if (!file.Load(DesignSource::FromFile(fuzzFile(data, size, QStringLiteral("input.mlt")))))
            return 0;
    } catch (const CMyException&) {
        return 0;
    }
    const QByteArray written = file.ToXml();
    DesignMultiLayoutFile again;
    try {
        fuzzExpect(again.Load(DesignSource::FromFile(writtenFile(written, QStringLiteral("written.mlt")))),
                   "the written multi-layout is not one");
    } catch (const CMyException&) {
        fuzzExpect(false, "the written multi-layout cannot be read");
    }
    fuzzExpect(again.GetDescription() == file.GetDescription() && again.GetKey() == file.GetKey() &&
                       again.GetLayouts() == file.GetLayouts(),
               "the written multi-layout reads back different");
    fuzzExpect(again.ToXml() == written, "the multi-layout read back writes a different text");
    return 0;
}
