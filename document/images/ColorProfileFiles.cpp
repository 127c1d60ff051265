/*
 * Finds a colour profile on disk: a name with a folder is resolved as it stands, a bare one is
 * tried in the system folders in turn until a file turns up.
 */
#include "document/images/ColorProfileFiles.h"

#include "base/PathUtils.h"

#include <QDir>
#include <QFileInfo>

QStringList SystemColorProfileFolders() {
    const QString home = QDir::homePath();
    return {home + QStringLiteral("/.local/share/icc"), home + QStringLiteral("/.color/icc"),
            QStringLiteral("/usr/local/share/color/icc"), QStringLiteral("/usr/share/color/icc")};
}

QString CompleteProfilePath(const QString& fileName) {
    if (fileName.isEmpty())
        return QString();
    if (GetFileName(fileName) != fileName)
        return ResolveExistingPath(fileName);
    if (MakeValidFileName(fileName) != fileName)
        return QString();
    for (const QString& folder : SystemColorProfileFolders()) {
        const QString path = ResolveExistingPath(CombinePath(folder, fileName));
        // A folder that happens to bear the name is passed over and the search goes on.
        if (!path.isEmpty() && QFileInfo(path).isFile())
            return path;
    }
    return QString();
}
