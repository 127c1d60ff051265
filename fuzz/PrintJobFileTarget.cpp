// The print-job file as the program's own readers and the print station
// see it: a compound file whose "@Images" and "@Bitmaps" storages are image
// collections of saved objects with previews, and whose "@Header" and
// "@Cutter" streams hold the job's records (PrintJobRecords.h). The
// compound file's CMyException, the imaging module's Error and the
// records' Archive::Exception are the documented refusals.
#include "base/archive/Archive.h"
#include "base/errors/Exception.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/PrintJobRecords.h"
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

// A damaged record stream leaves the rest of the file readable.
void readRecords(cfile::CompoundStorage& root, const QString& name, void (*read)(const QByteArray&)) {
    if (!root.streamNames().contains(name))
        return;
    try {
        read(root.readStream(name));
    } catch (const Archive::Exception&) {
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
        readRecords(file->root(), QStringLiteral("@Header"), readPrintJobHeader);
        readRecords(file->root(), QStringLiteral("@Cutter"), readPrintJobCutter);
        readCollection(file->root(), QStringLiteral("@Images"));
        readCollection(file->root(), QStringLiteral("@Bitmaps"));
    } catch (const CMyException&) {
    } catch (const pmvImage::Error&) {
    }
    return 0;
}
