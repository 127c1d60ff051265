#include "render/colour/ProfilePaths.h"

#include "base/PathUtils.h"
#include "document/images/ColorProfileFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

bool climbsOut(const QString& name) {
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

QString normalised(const QString& path) {
    return QDir::cleanPath(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

} // namespace

QString ResolveProfileName(const QString& name, bool* valid) {
    const bool ok = !name.isEmpty() && !name.contains(QChar(0)) && (IsAbsolutePath(name) || !climbsOut(name));
    if (valid)
        *valid = ok;
    if (!ok)
        return QString();
    if (IsAbsolutePath(name) || GetFileName(name) == name)
        return CompleteProfilePath(name);
    for (const QString& folder : SystemColorProfileFolders()) {
        const QString path = ResolveExistingPath(CombinePath(folder, name));
        if (!path.isEmpty() && QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

bool MakeColorDirRelative(QString& name) {
    if (name.isEmpty() || name.contains(QChar(0)))
        return false;
    if (!IsAbsolutePath(name))
        return true;
    const QString local = ToLocalPath(name);
    const QString path = normalised(local.isEmpty() ? name : local);
    for (const QString& folder : SystemColorProfileFolders()) {
        const QString prefix = normalised(folder) + QLatin1Char('/');
        if (path.startsWith(prefix, Qt::CaseInsensitive)) {
            name = path.mid(prefix.size());
            return true;
        }
    }
    return true;
}

bool MakeColorDirAbsolute(QString& name) {
    bool valid = false;
    const QString path = ResolveProfileName(name, &valid);
    if (!valid)
        return false;
    if (IsAbsolutePath(name))
        return true;
    name = !path.isEmpty() ? path : CombinePath(SystemColorProfileFolders().constLast(), name);
    return true;
}

QVector<ColorProfileFile> EnumColorProfileFiles() {
    QVector<ColorProfileFile> files;
    QSet<QString> seen;
    for (const QString& folder : SystemColorProfileFolders()) {
        const QDir root(folder);
        QDirIterator it(folder, {QStringLiteral("*.icc"), QStringLiteral("*.icm")}, QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = root.relativeFilePath(path);
            if (!seen.contains(name)) {
                seen.insert(name);
                files.append({name, path});
            }
        }
    }
    std::sort(files.begin(), files.end(), [](const ColorProfileFile& a, const ColorProfileFile& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return files;
}

QStringList EnumColorProfileNames() {
    QStringList names;
    for (const ColorProfileFile& file : EnumColorProfileFiles())
        names.append(file.name);
    return names;
}
