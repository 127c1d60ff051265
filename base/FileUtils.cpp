#include "base/FileUtils.h"

#include "base/PathUtils.h"
#include "platform/Leftovers.h"
#include "platform/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <memory>

bool CreateFolderPath(const QString& path) {
    const QString local = ToLocalPath(path);
    if (local.isEmpty())
        return path.isEmpty();
    // mkpath creates the missing folders one by one and stops at the first
    // failure, keeping the ones already made.
    return QDir().mkpath(local);
}

QString GetExeFolder() {
    QString folder;
    if (QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    else
        folder = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).path();
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

bool MakeFullPath(QString& path) {
    const QString local = ToLocalPath(path);
    if (local.isEmpty())
        return false;
    QString full = QDir::cleanPath(QDir::current().absoluteFilePath(local));
    // Keep a trailing separator the caller wrote, as the system call does.
    if (local.endsWith(QLatin1Char('/')) && !full.endsWith(QLatin1Char('/')))
        full += QLatin1Char('/');
    path = full;
    return true;
}

int RemoveStalePrivateTempFolders(const QString& parent) {
    static const leftovers::Pattern kFolders{QRegularExpression(QStringLiteral("^quenvar-") +
                                                                QLatin1String(leftovers::kProcessTagPattern) +
                                                                QStringLiteral("\\.[A-Za-z0-9]{6}$")),
                                             leftovers::EntryKind::Folder};
    return leftovers::RemoveLeftovers(parent, kFolders);
}

QString GetPrivateTempFolder() {
    static QMutex mutex;
    static std::unique_ptr<QTemporaryDir> folder;
    QMutexLocker lock(&mutex);
    if (!folder) {
        // Those of killed runs stay, with what they held (a PDF half written).
        RemoveStalePrivateTempFolders(QDir::tempPath());
        // mkdtemp: a new folder with mode 0700 that no other user can enter.
        auto made = std::make_unique<QTemporaryDir>(
                QStringLiteral("%1/quenvar-%2.XXXXXX").arg(QDir::tempPath(), leftovers::ProcessTag()));
        if (!made->isValid())
            return QString();
        folder = std::move(made);
    }
    return folder->path();
}

bool MakeTempFileName(const QString& folder, const QString& prefix, unsigned unique, QString& name) {
    Q_UNUSED(unique);
    name.clear();
    QString dir = folder.isEmpty() ? GetPrivateTempFolder() : ToLocalPath(folder);
    if (dir.isEmpty())
        return !folder.isEmpty();
    // The prefix becomes part of a file name: keep it from naming a folder.
    QTemporaryFile file(CombinePath(dir, MakeValidFileName(prefix) + QStringLiteral("XXXXXX.tmp")));
    file.setAutoRemove(false);
    if (!file.open()) // O_CREAT | O_EXCL, mode 0600
        return true;
    name = file.fileName();
    file.close();
    return true;
}

QString MakeTempFileName(const QString& folder, const QString& prefix) {
    QString name;
    MakeTempFileName(folder, prefix, 0, name);
    return name;
}

struct FileFinder::Search {
    explicit Search(const QString& folder, const QString& filter)
        : it(folder, QStringList{filter}, QDir::Files) // no hidden, no folders; no case
    {}
    QDirIterator it;
};

FileFinder::FileFinder(const QString& pattern) : m_pattern(pattern) {}

FileFinder::~FileFinder() = default;

QString FileFinder::First() {
    const QString local = ToLocalPath(m_pattern);
    m_search.reset();
    if (local.isEmpty())
        return QString();
    QString folder = GetFolderPart(local);
    if (folder.isEmpty())
        folder = local.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QStringLiteral(".");
    const QString existing = ResolveExistingPath(folder);
    if (existing.isEmpty())
        return QString();
    m_search = std::make_unique<Search>(existing, GetFileName(local));
    return Next();
}

QString FileFinder::Next() {
    if (!m_search || !m_search->it.hasNext())
        return QString();
    m_search->it.next();
    return m_search->it.fileName();
}

bool MoveFileWithoutReplacing(const QString& from, const QString& to) {
    return WholeFile::Move(from, to, nullptr, WholeFile::Placing::KeepExisting);
}
