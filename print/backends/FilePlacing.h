#pragma once
// An output file written whole under a hidden passing name beside its own,
// about to take its name in the output folder. The job database records it
// first (with the components it prints), so that a run killed between the
// rename and the mark leaves the record: the next run or start tells by the
// identity, under either name, whether the file took its name, never did,
// or took it and left (a hot folder's reader).
#include <QString>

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
