/*
 * Describes a file about to take its name, finds free names and retries a rename whose name was
 * taken.
 */
#include "print/backends/FilePlacing.h"

#include "base/PathUtils.h"
#include "platform/FileIdentity.h"

#include <QFileInfo>

#include <cerrno>

FilePlacing DescribePlacing(const QString& passing, const QString& path, bool identify) {
    FilePlacing placing;
    placing.passing = passing;
    placing.path = path;
    if (identify)
        placing.identity = FileIdentity(passing);
    placing.tookFreeName = !NameTaken(path);
    return placing;
}

bool NameTaken(const QString& path) {
    const QFileInfo entry(path);
    // exists follows links, so a dangling link shows only through isSymLink.
    return entry.exists() || entry.isSymLink();
}

QString FreeNameBeside(const QString& path) {
    if (!NameTaken(path))
        return path;
    const QString extension = GetFileExtension(path);
    const QString stem = path.left(path.size() - extension.size());
    for (int count = 2;; ++count) {
        const QString name = stem + QString::number(count) + extension;
        if (!NameTaken(name))
            return name;
    }
}

int RenameMovingAside(const QString& passing, QString& path, WholeFile::Placing placing,
                      const std::function<bool()>& moveAside) {
    int error = WholeFile::Rename(passing, path, placing);
    // Only EEXIST is retried; other errors return at once. moveAside changes the string path
    // refers to, so the next try uses the new name. With the first try, that makes at most 101
    // renames.
    for (int attempt = 0; error == EEXIST && attempt < kPlacingAttempts && moveAside(); ++attempt)
        error = WholeFile::Rename(passing, path, placing);
    return error;
}
