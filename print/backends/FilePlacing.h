#pragma once
// An output file written whole under a hidden passing name beside its own,
// about to take its name in the output folder. The job database records it
// first (with the components it prints), so that a run killed between the
// rename and the mark leaves the record: the next run or start tells by the
// identity, under either name, whether the file took its name, never did,
// or took it and left (a hot folder's reader).
#include "platform/WholeFile.h"

#include <QString>

#include <functional>

struct FilePlacing {
    QString passing;           // where the file is now
    QString path;              // its own name
    QString identity;          // FileIdentity (platform/FileIdentity.h), the same under either name
    bool tookFreeName = false; // no entry had its name when it was placed
    // How many files its page is written as, where they are placed one by
    // one as written (a printer plug-in's); 0 where a page's files are
    // placed together.
    int pageFiles = 0;
};

// The placing of the file at passing under path; with identify, its
// identity is read too.
FilePlacing DescribePlacing(const QString& passing, const QString& path, bool identify);

// Whether an entry of any kind (a dangling link too) has the name.
bool NameTaken(const QString& path);

// The first name beside path that no entry has: path itself, else its name
// with a count from 2 before the extension ("c1#1(1)2.jpg"), as a PDF file
// takes a name beside another.
QString FreeNameBeside(const QString& path);

// How often a file may find its name taken at its rename, each time moved
// to another, before it fails.
constexpr int kPlacingAttempts = 100;

// Renames the file at passing to path as placing says, without syncing the
// folder. While another entry takes the name first (EEXIST: another
// workstation's rename between the choice and this one), at most
// kPlacingAttempts times, moveAside gives the file another name in path
// (false when it has none) and the rename is tried again. Answers the
// rename's errno value, 0 when the file is in place; what moveAside throws
// is passed on, the file still at passing.
int RenameMovingAside(const QString& passing, QString& path, WholeFile::Placing placing,
                      const std::function<bool()>& moveAside);
