#pragma once
// The names of the program's own temporary files, sockets and folders, and
// the removal of those a killed run left behind.
//
// Every such name carries the id of the process that made it, so that its
// maker's life can be told: a hidden temporary beside an output file is
// ".<name>.quenvar-<pid>@<host>.XXXXXX" (the host, as output folders may be
// shared between workstations; X a letter or digit). An entry is a leftover
// when it has the kind and the whole name of one of the program's patterns
// and its maker ran on this machine and runs no longer, or ran on another
// machine and the entry has not changed for an hour (that machine's
// processes cannot be seen from here). Anything else is never touched: a
// user's file of a similar name, a link, an entry of another kind, a folder
// of another user. A leftover that cannot be removed stays, silently: the
// next sweep tries again.
#include <QRegularExpression>
#include <QString>

namespace leftovers {

enum class EntryKind {
    File,   // a regular file, unlinked
    Socket, // a local socket, unlinked
    Folder, // a folder of this user, removed with its content
};

// One of the program's name patterns: the expression matches a whole entry
// name and captures "pid", and "host" where the maker's machine is named.
struct Pattern {
    QRegularExpression name;
    EntryKind kind;
};

// True while a process of that id runs on this machine (of any user).
bool ProcessRuns(qint64 pid);

// This machine's name as the program's temporaries carry it: letters,
// digits, '.', '-' and '_' only.
const QString& HostTag();

// A new name for a hidden temporary file beside target, of the pattern
// above; the target's name in it is shortened where the whole would pass
// the system's limit on a name.
QString TemporaryNameBeside(const QString& target);

// The pattern of those names.
const Pattern& TemporaryFilePattern();

// Removes the leftovers of pattern in folder; returns how many went.
int RemoveLeftovers(const QString& folder, const Pattern& pattern);

// Removes the leftover temporary files in folder the first time this process
// writes there, and again when it writes there an hour later; the calls
// between cost a look-up.
void RemoveLeftoverTemporariesBeforeWriting(const QString& folder);

} // namespace leftovers
