#pragma once
// Where colour profiles are found on this system.
#include <QString>
#include <QStringList>

// The system's colour-profile folders, in search order: the user's, then the
// local and the distribution's shared ones.
QStringList SystemColorProfileFolders();

// The path of a profile file: a name with a folder as given, a bare name in
// the first system colour folder that holds it. Empty when the name is not a
// valid file name or no folder holds it.
QString CompleteProfilePath(const QString& fileName);
