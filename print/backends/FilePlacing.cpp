#include "print/backends/FilePlacing.h"

#include "platform/FileIdentity.h"

#include <QFileInfo>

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
    return entry.exists() || entry.isSymLink();
}
