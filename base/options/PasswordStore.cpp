/*
 * Keeps two passwords as one compact JSON object in a file of their own. Nothing is cached: an
 * instance holds just the path, and Read and Write go to the disk each time. Write leaves out
 * empty passwords, stops early when the file already matches, and otherwise replaces it through a
 * temporary file.
 */
#include "base/options/PasswordStore.h"

#include "base/options/ProfileSection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <unistd.h>

namespace {

const QString kDatabaseKey = QStringLiteral("SQL/Password");
const QString kPortalKey = QStringLiteral("YxoPortalPassword");
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The file is already what writing the content would leave: a plain file of
// the user's, mode 0600, holding exactly these bytes. Writing it again would
// only cost a synced save.
bool HoldsAlready(const QString& path, const QByteArray& content) {
    // isFile follows a link to its target, so the link itself has to be ruled out separately.
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || info.ownerId() != ::geteuid())
        return false;
    // On Unix, Qt reports the calling user's rights beside the owner's, so they are masked out
    // before comparing. Mode 0644 still leaves the group and other read bits and fails, which
    // makes Write replace the file even when its bytes match.
    const QFileDevice::Permissions userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    if ((info.permissions() & ~userBits) != kOwnerOnly)
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == content;
}

} // namespace

PasswordStore::PasswordStore(QString path) : m_path(std::move(path)) {}

PasswordStore PasswordStore::Program() {
    return PasswordStore(BesideProfile(QStringLiteral("-passwords.json")));
}

StoredPasswords PasswordStore::Read() const {
    StoredPasswords passwords;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return passwords;
    // Text that is not a JSON object gives an empty object here, so both passwords come back
    // empty, just as for a missing file.
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    passwords.database = stored.value(kDatabaseKey).toString();
    passwords.portal = stored.value(kPortalKey).toString();
    return passwords;
}

bool PasswordStore::Write(const StoredPasswords& passwords, QString& error) const {
    if (passwords.IsEmpty()) {
        // A file that is already gone counts as removed.
        if (!QFile::exists(m_path) || QFile::remove(m_path))
            return true;
        error = QStringLiteral("The remembered passwords in %1 could not be removed.").arg(m_path);
        return false;
    }
    QJsonObject stored;
    if (!passwords.database.isEmpty())
        stored.insert(kDatabaseKey, passwords.database);
    if (!passwords.portal.isEmpty())
        stored.insert(kPortalKey, passwords.portal);

    // QJsonObject keeps its keys sorted, so equal passwords give equal bytes, which the comparison
    // in HoldsAlready relies on.
    const QByteArray content = QJsonDocument(stored).toJson(QJsonDocument::Compact);
    if (HoldsAlready(m_path, content))
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    // The temporary file is the user's alone before the passwords go in.
    const bool written = file.open(QIODevice::WriteOnly) && file.setPermissions(kOwnerOnly) &&
                         file.write(content) >= 0 && file.commit();
    if (!written) {
        // The error text must be read before cancelWriting, which replaces it with its own.
        error = QStringLiteral("The passwords could not be remembered in %1: %2").arg(m_path, file.errorString());
        file.cancelWriting();
    }
    return written;
}
