#include "base/SearchLists.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

constexpr int kKinds = 4;

struct Lists {
    QMutex mutex;
    QStringList workstation[kKinds];
    QStringList job[kKinds];
};

Lists& TheLists() {
    static Lists lists;
    return lists;
}

int IndexOf(SearchKind kind) {
    return static_cast<int>(kind) & (kKinds - 1);
}

} // namespace

namespace SearchLists {

QStringList WorkstationFolders(SearchKind kind) {
    QMutexLocker lock(&TheLists().mutex);
    return TheLists().workstation[IndexOf(kind)];
}

void SetWorkstationFolders(SearchKind kind, const QStringList& folders) {
    QMutexLocker lock(&TheLists().mutex);
    TheLists().workstation[IndexOf(kind)] = folders;
}

QStringList JobFolders(SearchKind kind) {
    QMutexLocker lock(&TheLists().mutex);
    return TheLists().job[IndexOf(kind)];
}

void SetJobFolders(SearchKind kind, const QStringList& folders) {
    QMutexLocker lock(&TheLists().mutex);
    TheLists().job[IndexOf(kind)] = folders;
}

QStringList Folders(SearchKind kind) {
    QMutexLocker lock(&TheLists().mutex);
    return TheLists().workstation[IndexOf(kind)] + TheLists().job[IndexOf(kind)];
}

} // namespace SearchLists
