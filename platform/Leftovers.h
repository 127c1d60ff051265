#pragma once
// The names of the program's own temporary files, sockets and folders, and
// the removal of those a killed run left behind.
//
// Every such name carries the process that made it, so that its maker's
// life can be told (platform/ProcessMark.h answers, for these names as for
// every other mark): its id and, where the system gives it, the time it
// started, as ProcessTag() writes them. A hidden temporary beside an output
// file is ".<name>.quenvar-<pid>-<start>-<machine>@<host>.XXXXXX" (the host's
// name and the first 8 characters of its machine id, as output folders may
// be shared between workstations; X a letter or digit); earlier releases
// wrote ".<name>.quenvar-<pid>@<host>.XXXXXX", which is read as it was then:
// the host by its name alone, the process by its id alone. An entry is a
// leftover when it has the kind and the whole name of one of the program's
// patterns and its maker ran on this machine and has ended, or ran on
// another machine and the entry has not changed for an hour (that machine's
// processes cannot be seen from here). Anything else is never touched: a
// user's file of a similar name, a link, an entry of another kind, a folder
// of another user, an entry whose maker cannot be told. A leftover that
// cannot be removed stays, silently: the next sweep tries again.
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace leftovers {

enum class EntryKind {
    File,   // a regular file, unlinked
    Socket, // a local socket, unlinked
    Folder, // a folder of this user, removed with its content
};

// One of the program's name patterns: the expression matches a whole entry
// name and captures "pid", and where the name has them "start" (as
// ProcessTag() writes it), "host" (the maker's host's name) and "machine"
// (the first characters of its machine id).
struct Pattern {
    QRegularExpression name;
    EntryKind kind;
};

// True while a process of that id runs on this machine (of any user), by its
// id alone; processes::StateOf tells more from a whole mark.
bool ProcessRuns(qint64 pid);

// This machine's name as the program's temporaries carry it: letters,
// digits, '.', '-' and '_' only (processes::ThisHostName()).
const QString& HostTag();

// This process as the program's names carry it: "<pid>-<start>", or "<pid>"
// where the system does not give the start time. A pattern matches it with
// kProcessTagPattern.
QString ProcessTag();
// The expression of a ProcessTag() in a pattern, capturing "pid" and
// "start".
extern const char kProcessTagPattern[];

// A new name for a hidden temporary file beside target, of the pattern
// above; the target's name in it is shortened where the whole would pass
// the system's limit on a name.
QString TemporaryNameBeside(const QString& target);

// The pattern of those names.
const Pattern& TemporaryFilePattern();

// A new passing name beside target: where a print output file is written
// whole and waits, recorded, to take target's name,
// ".<name>.quenvar-pass-<pid>-<start>-<machine>@<host>.XXXXXX". No sweep of
// temporaries (the one before a write, nor an earlier release's) takes it
// for one of them: a passing file a record names stays until the record is
// judged, and the print files' own sweep (orders' engine) removes only the
// passing files no record names.
QString PassingNameBeside(const QString& target);

// The pattern of those names.
const Pattern& PassingFilePattern();

// Whether the path's name is a passing name (of the pattern above).
bool IsPassingName(const QString& path);

// The names of the leftovers of pattern in folder (see above), none
// removed.
QStringList FindLeftovers(const QString& folder, const Pattern& pattern);

// Removes the entry of the folder, of the pattern's kind.
bool RemoveLeftover(const QString& folder, const QString& name, const Pattern& pattern);

// Removes the leftovers of pattern in folder; returns how many went.
int RemoveLeftovers(const QString& folder, const Pattern& pattern);

// Whether a sweep of the folder is due in this process: the first time it
// is asked for the folder, and again an hour after its last sweep; the
// asks between cost a look-up. One schedule per kind of sweep.
class SweepSchedule {
public:
    bool Due(const QString& folder);

private:
    QMutex m_mutex;
    QHash<QString, qint64> m_swept; // folder: when, in seconds of the steady clock
};

// Removes the leftover temporary files in folder the first time this process
// writes there, and again when it writes there an hour later; the calls
// between cost a look-up.
void RemoveLeftoverTemporariesBeforeWriting(const QString& folder);

} // namespace leftovers
