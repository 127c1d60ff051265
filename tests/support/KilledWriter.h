#pragma once
// A whole file's writer killed before its commit, in a process of its own:
// what it leaves in the folder is what a run killed while writing leaves.
#include <QString>

namespace testsupport {

// Forks a process that opens a WholeFile for path, writes to it, and is
// killed there; whether it had written before it was killed.
bool KillWriterBeforeCommit(const QString& path);

} // namespace testsupport
