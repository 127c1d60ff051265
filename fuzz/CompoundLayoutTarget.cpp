// The compound-layout file (XML), read from a file (the reader reads
// files and database rows), written again and the text read back: it must
// hold what was read, and writing it once more must give the same text.
// CMyException is the documented refusal.
#include "base/errors/Exception.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFile.h"
#include "fuzz/FuzzTarget.h"
#include "templates/DesignSource.h"
#include "templates/layouts/CompoundLayoutFile.h"

namespace {

bool sameLayouts(const DesignCompoundLayoutFile& a, const DesignCompoundLayoutFile& b) {
    if (a.GetLayouts().size() != b.GetLayouts().size())
        return false;
    for (int i = 0; i < a.GetLayouts().size(); ++i)
        if (a.GetLayouts()[i].file != b.GetLayouts()[i].file ||
            a.GetLayouts()[i].cutAfter != b.GetLayouts()[i].cutAfter)
            return false;
    return true;
}

// The paper record read back is the very one read: units, size (as the
// float it is) and orientation.
bool sameFields(const DesignCompoundLayoutFile& a, const DesignCompoundLayoutFile& b) {
    return a.GetDescription() == b.GetDescription() && a.GetKey() == b.GetKey() &&
           a.GetPriceCode() == b.GetPriceCode() && a.GetSizeCode() == b.GetSizeCode() &&
           a.GetLimitCode() == b.GetLimitCode() && a.GetDefaultItem() == b.GetDefaultItem() &&
           a.GetPaperSize() == b.GetPaperSize() && sameLayouts(a, b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DesignCompoundLayoutFile file;
    try {
        if (!file.Load(DesignSource::FromFile(fuzzFile(data, size, QStringLiteral("input.pct")))))
            return 0;
    } catch (const CMyException&) {
        return 0;
    }
    const QByteArray written = file.ToXml();
    DesignCompoundLayoutFile again;
    try {
        fuzzExpect(again.Load(DesignSource::FromFile(writtenFile(written, QStringLiteral("written.pct")))),
                   "the written compound layout is not one");
    } catch (const CMyException&) {
        fuzzExpect(false, "the written compound layout cannot be read");
    }
    fuzzExpect(sameFields(file, again), "the written compound layout reads back different");
    fuzzExpect(again.ToXml() == written, "the compound layout read back writes a different text");
    return 0;
}
