#pragma once
// An output file written whole under a hidden passing name beside its own,
// about to take its name in the output folder. The job database records it
// first (with the components it prints), so that a run killed between the
// rename and the mark leaves the record: the next run or start tells by the
// identity whether the file under that name is this one.
#include <QString>

struct FilePlacing {
    QString passing;           // where the file is now
    QString path;              // its own name
    QString identity;          // FileIdentity (platform/FileIdentity.h), the same under either name
    bool tookFreeName = false; // no entry had its name when it was placed
};

// The placing of the file at passing under path; with identify, its
// identity is read too.
FilePlacing DescribePlacing(const QString& passing, const QString& path, bool identify);

// Whether an entry of any kind (a dangling link too) has the name.
bool NameTaken(const QString& path);
