/*
 * Finds a graphic's file on disk and loads it as a record. ReadNamedGraphic tries the name and its
 * extension variants through a finder passed in by the caller, checks that the hit opens, and
 * loads it as a bitmap or else a vector drawing. FindGraphicFileIn does the folder search on which
 * such a finder can be built. Failures come back as an empty path or record.
 */
#include "document/images/resources/GraphicFiles.h"

#include "base/PathUtils.h"
#include "document/images/resources/ContentKeys.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/codecs/Metafile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

bool ClimbsOut(const QString& name) {
    // Whole path parts are compared, split at both kinds of slash, so "..\a.jpg" is refused while
    // "a..b.jpg" passes.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    return name.split(separators).contains(QStringLiteral(".."));
}

QString ExistingGraphicFile(const QString& path) {
    const QString found = ResolveExistingPath(path);
    return !found.isEmpty() && QFileInfo(found).isFile() ? found : QString();
}

} // namespace

QString FindGraphicFileIn(const QString& name, const QStringList& folders) {
    if (name.isEmpty())
        return QString();
    if (IsFullStoredPath(name)) {
        const QString path = ExistingGraphicFile(name);
        if (!path.isEmpty())
            return path;
    }
    // A full path that does not exist here still gets this far and is sought by its file name. For
    // "logos/a.tif", each folder is tried with "a.tif" and then "logos/a.tif" before the next
    // folder.
    QStringList candidates{CodeFileName(name)};
    if (candidates.first() != name)
        candidates << name;
    for (const QString& folder : folders) {
        for (const QString& candidate : candidates) {
            if (candidate.isEmpty() || ClimbsOut(candidate))
                continue;
            const QString path = ExistingGraphicFile(CombinePath(folder, candidate));
            if (!path.isEmpty())
                return path;
        }
    }
    return QString();
}

QString FindGraphicFileAnyExtension(const QString& name, const std::function<QString(const QString&)>& find) {
    QString path = find(name);
    for (const char* extension : {".JPG", ".JPEG", ".PNG", ".TIF"}) {
        if (!path.isEmpty())
            break;
        // The extension is added, not exchanged: "a.gif" leads to "a.gif.JPG".
        path = find(name + QLatin1String(extension));
    }
    return path;
}

GraphicInfo ReadGraphicFile(const QString& path, const QString& source, const char* keyPrefix) {
    const ContentKey key = GraphicObjectKey(keyPrefix, path);
    auto bitmap = pmvImage::Dib::make();
    if (bitmap->loadFile(path).isOk())
        return GraphicInfo(ImagingObjectRef(bitmap, key), source, path);
    auto vector = pmvImage::Metafile::make();
    if (vector->loadFile(path).isOk())
        return GraphicInfo(ImagingObjectRef(vector, key), source, path);
    return GraphicInfo();
}

GraphicInfo ReadNamedGraphic(const QString& name, const std::function<QString(const QString&)>& find) {
    const QString path = FindGraphicFileAnyExtension(name, find);
    if (path.isEmpty())
        return GraphicInfo();
    // The file is opened just to prove it readable, and closed again because ReadGraphicFile loads
    // it by path.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !QFileInfo(path).lastModified().isValid())
        return GraphicInfo();
    file.close();
    return ReadGraphicFile(path, name, "graphic/");
}
