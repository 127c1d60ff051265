// The print-job file as the program's own readers see it: a compound file
// whose "@Images" and "@Bitmaps" storages are image collections of saved
// objects with previews. The compound file's CMyException and the imaging
// module's Error are the documented refusals.
#include "base/errors/Exception.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzTarget.h"
#include "imaging/Error.h"
#include "imaging/design/ImageCollection.h"
#include "templates/file/CompoundFile.h"
#include "templates/file/CompoundStorage.h"

namespace {

void readCollection(cfile::CompoundStorage& root, const QString& name) {
    if (!root.storageNames().contains(name))
        return;
    cfile::CompoundStorage* storage = root.openStorage(name);
    if (!storage)
        return;
    auto images = pmvImage::ImageCollection::make();
    images->attach(*storage);
    for (const QString& item : images->names()) {
        try {
            images->get(item);
            images->preview(item);
        } catch (const pmvImage::Error&) {
            // One damaged item leaves the others readable.
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const std::unique_ptr<cfile::CompoundFile> file = cfile::CompoundFile::openBytes(fuzzBytes(data, size));
        if (!file)
            return 0;
        for (const QString& stream : file->root().streamNames())
            file->root().readStream(stream);
        readCollection(file->root(), QStringLiteral("@Images"));
        readCollection(file->root(), QStringLiteral("@Bitmaps"));
    } catch (const CMyException&) {
    } catch (const pmvImage::Error&) {
    }
    return 0;
}
