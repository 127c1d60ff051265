#pragma once
// What tells one file from another on this machine: the device and inode
// that hold it, its size and its time of last change. A rename within its
// file system keeps all four; a file written anew under the same name has
// another inode or time. A record made of a finished file before it is
// renamed thus tells, after a kill, whether the file under the final name is
// that file.
#include <QString>

// The identity of the regular file at path (a link there is not followed);
// empty when there is none.
QString FileIdentity(const QString& path);

// Whether folder is there on the file system that held the file of the
// identity: a folder that is missing, or the empty mount point of a network
// share not mounted (another device), is not, and what it held cannot be
// told from what left it. False for an identity not of FileIdentity's form.
bool FolderOfIdentityReachable(const QString& folder, const QString& identity);
