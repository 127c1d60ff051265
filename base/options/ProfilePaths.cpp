/*
 * Moves the folder settings between the profile and memory. LoadPaths hands the four lists to
 * SearchLists and puts the three single folders into a process-wide array; SavePaths takes both
 * from there and writes them back. The single folders are read and set under one mutex, while the
 * lists are held by SearchLists alone.
 */
#include "base/options/ProfilePaths.h"

#include "base/options/ProfileSection.h"
#include "base/SearchLists.h"

#include <QMutex>

#include <array>

namespace {

struct FolderList {
    SearchKind kind;
    const char* subsection;
};

// In the order they are read and written.
constexpr FolderList kLists[] = {
        {SearchKind::Images, "Images"},
        {SearchKind::Graphics, "Graphics"},
        {SearchKind::Backgrounds, "Backgrounds"},
        {SearchKind::Templates, "Designs"},
};

// Indexed by the value of SingleFolder, so the order must match the enum and the count must match
// the array in SingleFolders.
constexpr const char* kSingleFolderKeys[] = {"Design Files", "Design Graphics", "Image Masks"};

struct SingleFolders {
    QMutex mutex;
    std::array<QString, 3> paths;
};

// Built at the first call, which C++ makes safe when threads race for it.
SingleFolders& Folders() {
    static SingleFolders folders;
    return folders;
}

QString ListSection(const FolderList& list) {
    return QStringLiteral("Paths\\") + QLatin1String(list.subsection);
}

QString PathKey(int number) {
    return QStringLiteral("Path%1").arg(number);
}

} // namespace

// The copy to return is made while the lock is still held, so a setter on another thread cannot
// change the text midway.
QString SingleFolderPath(SingleFolder folder) {
    QMutexLocker lock(&Folders().mutex);
    return Folders().paths.at(static_cast<size_t>(folder));
}

void SetSingleFolderPath(SingleFolder folder, const QString& path) {
    QMutexLocker lock(&Folders().mutex);
    Folders().paths.at(static_cast<size_t>(folder)) = path;
}

void LoadPaths() {
    for (const FolderList& list : kLists) {
        const ProfileSection profile(ListSection(list));
        // A count of 0 or below skips the loop, and the empty list still replaces the one in
        // memory.
        const int count = profile.Int(QStringLiteral("Count"), 0);
        QStringList folders;
        for (int i = 1; i <= count; ++i)
            folders << profile.Text(PathKey(i));
        SearchLists::SetWorkstationFolders(list.kind, folders);
    }
    const ProfileSection paths(QStringLiteral("Paths"));
    for (size_t i = 0; i < std::size(kSingleFolderKeys); ++i)
        SetSingleFolderPath(static_cast<SingleFolder>(i), paths.Text(QLatin1String(kSingleFolderKeys[i])));
}

void SavePaths() {
    for (const FolderList& list : kLists) {
        ProfileSection profile(ListSection(list));
        // Has to be read before the new count overwrites it, since it tells how many old path keys
        // exist. Going from five folders to three writes Path1 to Path3, sets Count to 3 and
        // removes Path4 and Path5.
        const int oldCount = profile.Int(QStringLiteral("Count"), 0);
        const QStringList folders = SearchLists::WorkstationFolders(list.kind);
        for (int i = 0; i < folders.size(); ++i)
            profile.SetText(PathKey(i + 1), folders.at(i));
        profile.SetInt(QStringLiteral("Count"), folders.size());
        for (int i = folders.size() + 1; i <= oldCount; ++i)
            profile.Remove(PathKey(i));
    }
    ProfileSection paths(QStringLiteral("Paths"));
    for (size_t i = 0; i < std::size(kSingleFolderKeys); ++i)
        paths.SetText(QLatin1String(kSingleFolderKeys[i]), SingleFolderPath(static_cast<SingleFolder>(i)));
}
