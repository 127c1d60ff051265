/*
 * Splits and joins paths with either kind of slash or a drive letter, and maps Windows paths to
 * local ones. ToLocalPath matches against a prefix table that is read from QSettings on first use
 * and then kept in memory behind a mutex. ResolveExistingPath takes the mapped path and looks for
 * it on disk, ignoring case where the exact spelling is missing. Saving the table writes the
 * settings and replaces the copy in memory as well.
 */
#include "base/PathUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QStringList>

#include <algorithm>

namespace {

bool IsSlash(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

bool HasDrivePrefix(const QString& path) {
    return path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter() && path.at(0).unicode() < 128;
}

// "/", "\", or the colon of a leading drive prefix.
bool IsSeparatorAt(const QString& path, int i) {
    const QChar c = path.at(i);
    if (IsSlash(c))
        return true;
    // The colon in "C:a.txt" separates, but the one in "/data/a:b" is part of the name.
    return i == 1 && c == QLatin1Char(':') && HasDrivePrefix(path);
}

// Last separator at an index in [low, high]; -1 when none.
int LastSeparator(const QString& path, int high, int low) {
    for (int i = high; i >= low; --i) {
        if (IsSeparatorAt(path, i))
            return i;
    }
    return -1;
}

} // namespace

QString GetFileName(const QString& path) {
    // The search skips the last character, so a trailing separator stays with the name: "a/b/"
    // gives "b/".
    const int i = LastSeparator(path, path.size() - 2, 0);
    return i < 0 ? path : path.mid(i + 1);
}

QString GetFolderPart(const QString& path) {
    // Index 0 is left out, so "/a" has no folder part, while "/a/b" gives "/a".
    const int i = LastSeparator(path, path.size() - 1, 1);
    return i < 0 ? QString() : path.left(i);
}

QString GetFileExtension(const QString& path) {
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    // A separator after the last dot means that the dot belongs to a folder, as in "a.d/file".
    if (LastSeparator(path, path.size() - 1, dot + 1) >= 0)
        return QString();
    return path.mid(dot);
}

QString GetFileBaseName(const QString& path) {
    const QString name = GetFileName(path);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

void SplitFileName(QString& path, QString& name) {
    // The separator stays with the path, so path + name is the original text. Without one, i is
    // -1: the path becomes empty and the name takes everything.
    const int i = LastSeparator(path, path.size() - 1, 0);
    name = path.mid(i + 1);
    path = path.left(i + 1);
}

QString AddTrailingSeparator(const QString& path) {
    if (path.isEmpty() || IsSlash(path.back()))
        return path;
    return path + QLatin1Char('/');
}

QString RemoveTrailingSeparator(const QString& path) {
    if (!path.isEmpty() && IsSlash(path.back()))
        return path.left(path.size() - 1);
    return path;
}

QString CombinePath(const QString& folder, const QString& name) {
    if (folder.isEmpty())
        return name;
    if (name.isEmpty())
        return folder;
    // A bare drive counts as ended, so "C:" and "x" join as "C:x" with no slash added.
    const bool folderEnds = IsSeparatorAt(folder, folder.size() - 1);
    const bool nameStarts = IsSlash(name.front());
    if (folderEnds && nameStarts)
        return folder + name.mid(1);
    if (folderEnds || nameStarts)
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString MakeValidFileName(const QString& text) {
    static const QString invalid = QStringLiteral("\"\\/:|><?*");
    QString result = text;
    for (QChar& c : result) {
        if (invalid.contains(c))
            c = QLatin1Char('_');
    }
    // Two dots in a row are refused anywhere, even in "a..b"; callers must be ready for an empty
    // result.
    if (result == QLatin1String(".") || result.contains(QLatin1String("..")))
        return QString();
    return result;
}

bool IsWindowsAbsolutePath(const QString& path) {
    return HasDrivePrefix(path) || path.startsWith(QLatin1String("\\\\"));
}

bool IsAbsolutePath(const QString& path) {
    return path.startsWith(QLatin1Char('/')) || IsWindowsAbsolutePath(path);
}

// ---------------------------------------------------------------------------
// Prefix table

namespace {

const char* const kSettingsGroup = "Paths";
const char* const kPrefixArray = "PrefixMap";

// Backslashes, no trailing separator, upper case: the form prefixes and the
// heads of stored paths are compared in.
QString PrefixKey(const QString& prefix) {
    QString key = prefix;
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // Stopping at two characters turns "P:\" into "P:" and keeps a lone "\\" whole.
    while (key.size() > 2 && key.endsWith(QLatin1Char('\\')))
        key.chop(1);
    return key.toUpper();
}

// The loaded flag tells a table that is really empty from one not read yet.
struct PrefixTable {
    QMutex mutex;
    bool loaded = false;
    QList<PathPrefix> entries;
};

PrefixTable& Table() {
    static PrefixTable table;
    return table;
}

QList<PathPrefix> ReadSettings() {
    QList<PathPrefix> map;
    QSettings settings(QStringLiteral("Brevamont"), QStringLiteral("Quenvar"));
    settings.beginGroup(QLatin1String(kSettingsGroup));
    const int n = settings.beginReadArray(QLatin1String(kPrefixArray));
    for (int i = 0; i < n; ++i) {
        settings.setArrayIndex(i);
        PathPrefix entry{settings.value(QStringLiteral("Prefix")).toString(),
                         settings.value(QStringLiteral("Target")).toString()};
        // An entry lacking its prefix or its target is skipped.
        if (!entry.prefix.isEmpty() && !entry.target.isEmpty())
            map.append(entry);
    }
    settings.endArray();
    return map;
}

// The mapped local path, or empty when no prefix matches.
QString MapWindowsPath(const QString& path, const QList<PathPrefix>& map) {
    QString head = path;
    head.replace(QLatin1Char('/'), QLatin1Char('\\'));
    head = head.toUpper();
    int bestLength = -1;
    const PathPrefix* best = nullptr;
    for (const PathPrefix& entry : map) {
        const QString key = PrefixKey(entry.prefix);
        if (key.isEmpty() || !head.startsWith(key))
            continue;
        // A share must end at a component boundary; a drive "P:" may be
        // followed by anything ("P:name" is relative to the drive's root).
        const bool isDrive = key.size() == 2 && key.at(1) == QLatin1Char(':');
        // Keeps the prefix "\\SRV\DATA" from matching "\\SRV\DATA2\x".
        if (!isDrive && head.size() > key.size() && head.at(key.size()) != QLatin1Char('\\'))
            continue;
        // The longest prefix wins: "P:\Scans" beats "P:" for "P:\scans\a". Among equals the
        // earlier entry stays.
        if (key.size() > bestLength) {
            bestLength = key.size();
            best = &entry;
        }
    }
    if (!best)
        return QString();
    // Cut from the path as given, not from the upper-case head, so the rest keeps its letter case:
    // "P:\A\b" with the target "/mnt/p" gives "/mnt/p/A/b".
    QString rest = path.mid(bestLength);
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    QString target = best->target;
    if (rest.isEmpty())
        return target;
    if (!target.endsWith(QLatin1Char('/')))
        target += QLatin1Char('/');
    return target + rest;
}

} // namespace

QList<PathPrefix> GetPathPrefixMap() {
    PrefixTable& table = Table();
    QMutexLocker lock(&table.mutex);
    if (!table.loaded) {
        table.entries = ReadSettings();
        table.loaded = true;
    }
    return table.entries;
}

void SetPathPrefixMap(const QList<PathPrefix>& map) {
    PrefixTable& table = Table();
    QMutexLocker lock(&table.mutex);
    table.entries = map;
    // Marks the table as read, so a later GetPathPrefixMap doesn't replace this map with the
    // stored one.
    table.loaded = true;
}

void ReloadPathPrefixMap() {
    SetPathPrefixMap(ReadSettings());
}

void SavePathPrefixMap(const QList<PathPrefix>& map) {
    QSettings settings(QStringLiteral("Brevamont"), QStringLiteral("Quenvar"));
    settings.beginGroup(QLatin1String(kSettingsGroup));
    // Without the removal, a shorter list would leave the old entries with higher numbers in the
    // settings.
    settings.remove(QLatin1String(kPrefixArray));
    settings.beginWriteArray(QLatin1String(kPrefixArray), map.size());
    for (int i = 0; i < map.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("Prefix"), map.at(i).prefix);
        settings.setValue(QStringLiteral("Target"), map.at(i).target);
    }
    settings.endArray();
    SetPathPrefixMap(map);
}

QString ToLocalPath(const QString& path) {
    // A Windows path that no prefix matches comes back empty, which ResolveExistingPath treats as
    // not found.
    if (IsWindowsAbsolutePath(path))
        return MapWindowsPath(path, GetPathPrefixMap());
    QString local = path;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return local;
}

QString ResolveExistingPath(const QString& path) {
    const QString local = ToLocalPath(path);
    if (local.isEmpty())
        return QString();
    if (QFileInfo::exists(local))
        return local;

    // Splitting drops the empty part before the first slash, so the root has to be remembered
    // here.
    const bool absolute = local.startsWith(QLatin1Char('/'));
    const QStringList parts = local.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString resolved = absolute ? QStringLiteral("/") : QString();
    for (const QString& part : parts) {
        const QString folder = resolved.isEmpty() ? QStringLiteral(".") : resolved;
        QString candidate = CombinePath(resolved, part);
        // The folder is searched only when the exact name is missing. "." and ".." are passed
        // through, since the listing leaves them out.
        if (part != QLatin1String(".") && part != QLatin1String("..") && !QFileInfo::exists(candidate)) {
            // Hidden and system entries have to be asked for, or they would count as missing.
            // Sorting by name settles which entry is taken when several differ only in case.
            const QStringList entries = QDir(folder).entryList(
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            auto match = std::find_if(entries.begin(), entries.end(),
                                      [&](const QString& e) { return e.compare(part, Qt::CaseInsensitive) == 0; });
            if (match == entries.end())
                return QString();
            candidate = CombinePath(resolved, *match);
        }
        // Goes on with the spelling found on disk, so the next part is looked up in a folder that
        // exists.
        resolved = candidate;
    }
    return QFileInfo::exists(resolved) ? resolved : QString();
}
