#include "designer/TemplateCompaction.h"

#include "imaging/Error.h"

void CompactTemplateFile(const QString& path, cfile::CompoundFile::SaveHook hook) {
    const auto file = cfile::CompoundFile::open(path, cfile::OpenMode::ReadWrite);
    if (file->isReadOnly())
        pmvImage::fail(STG_E_ACCESSDENIED, QStringLiteral("Compact"),
                       QStringLiteral("%1 cannot be written, so it was not compacted.").arg(path));
    if (hook)
        file->setSaveHook(std::move(hook));
    // The whole tree goes into a fresh file: nothing of the old layout's
    // free sectors is carried over.
    file->save();
}
