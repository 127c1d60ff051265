#pragma once
// File-system helpers: folders, the executable's folder, full paths,
// temporary files and a simple file search. Paths may be stored Windows texts;
// they are brought to their local form first (see PathUtils.h).
#include <QString>

#include <memory>

// Creates every missing folder of the path; stops at the first folder that
// cannot be created (keeping those made so far) and returns false. An
// unmapped Windows path fails.
bool CreateFolderPath(const QString& path);

// The running executable's folder, without a trailing separator.
QString GetExeFolder();

// Replaces path by its absolute, cleaned form ("." and ".." resolved, symbolic
// links kept). False, path unchanged, for an empty or unmapped path.
bool MakeFullPath(QString& path);

// A private folder for this process's temporary files: made with mode 0700
// on first use and removed with its contents at exit. Empty when it cannot be
// made. Its name, "quenvar-<pid>-<start>.XXXXXX" in the system's temporary
// folder (leftovers::ProcessTag; earlier releases wrote "quenvar-<pid>.XXXXXX"),
// names its process: the first use removes the folders of this user's runs
// that were killed (see platform/Leftovers.h).
QString GetPrivateTempFolder();
// Removes the private temporary folders in parent of this user's runs that no
// longer run; returns how many went.
int RemoveStalePrivateTempFolders(const QString& parent);

// Creates a new empty temporary file and gives its name: prefix + a random
// part + ".tmp". The file is created exclusively with mode 0600, never by name
// first, so nobody can plant a file or link under that name. An empty folder
// means the private temporary folder. unique is accepted for the callers'
// sake but the name is always made unique. Returns false only when the
// private temporary folder cannot be made; when the file cannot be created
// the result is true and name is empty.
bool MakeTempFileName(const QString& folder, const QString& prefix, unsigned unique, QString& name);
// The same, returning the name (empty on any failure).
QString MakeTempFileName(const QString& folder, const QString& prefix);

// Puts a finished file at to without ever replacing a file there: a rename
// that refuses an existing name; across file systems a whole copy (see
// WholeFile) and the removal of from. from is gone only when the move
// succeeded. On failure errno holds the cause of the first step that failed.
bool MoveFileWithoutReplacing(const QString& from, const QString& to);

// Walks the plain files matching a pattern such as "folder/*.jpg" (wildcards
// in the name part only, matched without regard to case). Folders and hidden
// files are skipped. First and Next give the bare file name, empty when no
// entry is left.
class FileFinder {
public:
    explicit FileFinder(const QString& pattern);
    ~FileFinder();
    FileFinder(const FileFinder&) = delete;
    FileFinder& operator=(const FileFinder&) = delete;

    QString First();
    QString Next();

private:
    struct Search;
    QString m_pattern;
    std::unique_ptr<Search> m_search;
};
