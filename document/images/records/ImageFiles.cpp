// Finding an image's file and mask file on disk. Stored paths may be Windows
// texts of older workstations: "/" is absolute, drive and share prefixes go
// through the prefix map, and each component matches without regard to case
// (base/PathUtils.h). A name not found where it was stored is looked for in
// the job's image folders, and under the extensions PNG, JPG and JPEG.
#include "base/PathUtils.h"
#include "document/images/records/ImageRecords.h"

#include <QFileInfo>

namespace {

constexpr const char* kImageExtensions[] = {"PNG", "JPG", "JPEG"};

// The existing file a path names, empty when there is none (or a folder).
QString ExistingFile(const QString& path) {
    const QString found = ResolveExistingPath(path);
    return !found.isEmpty() && QFileInfo(found).isFile() ? found : QString();
}

} // namespace

// The stored path itself when it is absolute and exists, else its file name
// in the first image folder that has it; empty when not found.
static QString LocateImageFile(const QString& storedPath, const QStringList& searchFolders) {
    if (storedPath.isEmpty())
        return QString();
    if (IsAbsolutePath(storedPath)) {
        const QString found = ExistingFile(storedPath);
        if (!found.isEmpty())
            return found;
    }
    const QString name = GetFileName(storedPath);
    for (const QString& folder : searchFolders) {
        if (!IsAbsolutePath(folder))
            continue;
        const QString found = ExistingFile(CombinePath(folder, name));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

static QString FindImageFileWithExtensions(const QString& storedPath, const QStringList& searchFolders) {
    const QString found = LocateImageFile(storedPath, searchFolders);
    if (!found.isEmpty() || storedPath.isEmpty())
        return found;
    const QString ownExtension = GetFileExtension(storedPath).mid(1);
    const QString folder = GetFolderPart(storedPath);
    const QString baseName = GetFileBaseName(storedPath);
    for (const char* extension : kImageExtensions) {
        if (ownExtension.compare(QLatin1String(extension), Qt::CaseInsensitive) == 0)
            continue;
        const QString candidate = CombinePath(folder, baseName + QLatin1Char('.') + QLatin1String(extension));
        const QString other = LocateImageFile(candidate, searchFolders);
        if (!other.isEmpty())
            return other;
    }
    return QString();
}

std::pair<QString, QString> ImageRecords::ResolveImageFiles(const QString& imageId) {
    const ImageInfo& info = GetImageInfo(imageId);
    const QStringList folders = ImageSearchFolders();
    std::pair<QString, QString> files;
    files.first = FindImageFileWithExtensions(info.PathFileName, folders);
    if (!info.MaskFileName.isEmpty())
        files.second = FindImageFileWithExtensions(info.MaskFileName, folders);
    return files;
}

QString ImageRecords::LocateStoredImageFile(const QString& storedPath) {
    return LocateImageFile(storedPath, ImageSearchFolders());
}

QString ImageRecords::ResolveImageFile(const QString& imageId) {
    return ResolveImageFiles(imageId).first;
}
