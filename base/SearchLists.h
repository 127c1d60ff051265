#pragma once
// The program-wide folder search lists for images, graphics, backgrounds and
// templates. Each has two entries: the workstation's folders (from the
// options, kept in the profile section "Paths" by the shell) and the open
// job's folders (written by the main document's job back-end, emptied when
// its job closes). Readers see the workstation's folders first.
//
// Safe to read from any thread; only the main document's back-end writes the
// job entry.
#include <QStringList>

enum class SearchKind { Images = 0, Graphics = 1, Backgrounds = 2, Templates = 3 };

namespace SearchLists {

QStringList WorkstationFolders(SearchKind kind);
void SetWorkstationFolders(SearchKind kind, const QStringList& folders);

QStringList JobFolders(SearchKind kind);
void SetJobFolders(SearchKind kind, const QStringList& folders);

// The workstation's folders, then the job's.
QStringList Folders(SearchKind kind);

} // namespace SearchLists
