#pragma once
// Path texts. The program writes "/" but reads paths stored by older Windows
// workstations as well: "/" and "\" both separate folders, and ":" does so
// only as the colon of a leading drive prefix ("P:"). Windows absolute paths
// (drive letters, \\server\share) are mapped onto local folders through a
// configurable prefix table; an unmapped one is never taken as relative.
#include <QList>
#include <QString>

// Text after the last separator found before the last character (a final
// separator is not searched); the whole path when there is none.
QString GetFileName(const QString& path);
// Text before the last separator, searching from the last character down to
// the second; empty when there is none.
QString GetFolderPart(const QString& path);
// From the last dot to the end, dot included, when no separator follows it.
QString GetFileExtension(const QString& path);
// GetFileName without the text from its last dot.
QString GetFileBaseName(const QString& path);
// name = text after the last separator; path keeps the text up to and
// including it (empty when there is none).
void SplitFileName(QString& path, QString& name);
// Appends "/" unless the path is empty or already ends in "/" or "\".
QString AddTrailingSeparator(const QString& path);
// Removes one final "/" or "\".
QString RemoveTrailingSeparator(const QString& path);
// Joins with exactly one separator between folder and name ("/" when one is
// added); an empty folder gives the name, an empty name the folder.
QString CombinePath(const QString& folder, const QString& name);
// Replaces " \ / : | > < ? * by "_". Returns an empty text (the name is
// refused) when the result contains ".." or is ".", so that data-derived names
// can never climb out of the folder they are combined with.
QString MakeValidFileName(const QString& text);

// True for "/..." and for Windows absolute forms ("X:...", "\\server\share").
bool IsAbsolutePath(const QString& path);
bool IsWindowsAbsolutePath(const QString& path);

// One entry of the prefix table: a drive ("P:") or share ("\\server\share")
// and the local folder it is mounted on.
struct PathPrefix {
    QString prefix;
    QString target;
};
// The table, read on first use from the settings section "Paths" (array
// "PrefixMap" of "Prefix"/"Target" pairs).
QList<PathPrefix> GetPathPrefixMap();
// Replaces the table for this process (settings dialogs, tests).
void SetPathPrefixMap(const QList<PathPrefix>& map);
// Writes the table to the settings and uses it from now on.
void SavePathPrefixMap(const QList<PathPrefix>& map);
// Reads the table from the settings again.
void ReloadPathPrefixMap();

// The local form of a stored path: "\" becomes "/", and a Windows absolute
// path is mapped through the prefix table (the longest matching prefix wins,
// compared without regard to case). Empty when a Windows absolute path has no
// mapping.
QString ToLocalPath(const QString& path);

// The existing file or folder a stored path names: the local form as written
// when it exists, else a per-component match without regard to case (exact
// names preferred). Empty when nothing matches.
QString ResolveExistingPath(const QString& path);
