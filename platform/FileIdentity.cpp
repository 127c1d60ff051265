#include "platform/FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

QString FileIdentity(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return QString();
    return QStringLiteral("%1:%2:%3:%4.%5")
            .arg(static_cast<qulonglong>(info.st_dev))
            .arg(static_cast<qulonglong>(info.st_ino))
            .arg(static_cast<qlonglong>(info.st_size))
            .arg(static_cast<qlonglong>(info.st_mtim.tv_sec))
            .arg(static_cast<qlonglong>(info.st_mtim.tv_nsec), 9, 10, QLatin1Char('0'));
}

bool FolderOfIdentityReachable(const QString& folder, const QString& identity) {
    bool read = false;
    const qulonglong device = identity.section(QLatin1Char(':'), 0, 0).toULongLong(&read);
    struct stat info {};
    return read && ::stat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           static_cast<qulonglong>(info.st_dev) == device;
}
