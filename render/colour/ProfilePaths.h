#pragma once
// Profile names and the system's colour folders (SystemColorProfileFolders:
// the user's, the local and the distribution's). A profile name is either a
// path, or a name relative to the colour folders ("sRGB.icc",
// "colord/AdobeRGB1998.icc"), found in the first folder that holds it.
#include <QString>
#include <QStringList>
#include <QVector>

// The file a profile name names: an absolute path as it exists (case
// folded per component where needed), a relative name in the first colour
// folder that holds it. Empty when no file is found; `valid` tells whether
// the name could name a profile at all (not empty, no ".." climbing out of
// the colour folders).
QString ResolveProfileName(const QString& name, bool* valid = nullptr);

// A path inside one of the colour folders becomes the name relative to it
// (compared without regard to case); other names stay as they are. False,
// leaving the name, when it is empty or holds a zero character.
bool MakeColorDirRelative(QString& name);

// A relative name becomes the path of the colour folder that holds it, or
// of the distribution's folder when none does; an absolute one stays. False
// for a name that is not valid.
bool MakeColorDirAbsolute(QString& name);

// The profiles (".icc" and ".icm", any case) in the colour folders and
// their subfolders, as names relative to their folder; a name found in an
// earlier folder hides the same name in a later one. Sorted without regard
// to case.
QStringList EnumColorProfileNames();

// The same with the file each name stands for.
struct ColorProfileFile {
    QString name;
    QString path;
};
QVector<ColorProfileFile> EnumColorProfileFiles();
