#pragma once
// Where the process holding a claim on a queued order runs, as the claim
// records it: "<machine>/<boot>/<pid>/<start>", the host's machine id, the
// id of the host's present boot, the process id and the time the process
// started (clock ticks after the boot, as /proc gives it). The start time
// tells the process from a later one that got the same id; the boot id tells
// this boot's processes from those of an earlier one.
//
// A claim whose process ended on this host is free at once (a workstation
// started again takes back the order it held); a claim of another host keeps
// its expiry, since its process cannot be seen from here. A holder text that
// is empty or not of this form is never taken for ended.
#include <QString>

namespace delivery {

// This process's holder text, made once; empty where the host has no
// machine id, boot id or /proc.
QString ThisProcessClaimHolder();

// Whether the holder names a process of this host that no longer runs: one
// of an earlier boot, or whose process id runs no more, runs a zombie or a
// process started at another time. False for another host's holder, for a
// running process and for a text not of the holder's form.
bool ClaimHolderEnded(const QString& holder);

} // namespace delivery
