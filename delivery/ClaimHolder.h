#pragma once
// Where the process holding a claim on a queued order runs, as the claim
// records it beside the claimant's id:
// "<host>/<machine>/<boot>/<pid>/<start>/<claimant>", the host's name and
// machine id, the id of the host's present boot, the process id, the time
// the process started (clock ticks after the boot, as /proc gives it) and
// the id of the claimant (the controller's process id) whose claim wrote it.
// platform/ProcessMark.h tells from it whether the process still runs.
//
// A claim whose process ended on this host is free at once (a workstation
// started again takes back the order it held); a claim of another host
// keeps its expiry, since its process cannot be seen from here. So does a
// claim held for an e-mail the portal took and that is not recorded yet:
// its holder carries "e-mail pending" between the mark and the claimant,
// a form never taken for ended, so that after a kill no other workstation
// of this host takes the order and posts the e-mail again; the next start
// of the one that posted it records it (delivery/pending). Every claim
// this release takes writes its holder and a release clears it; an earlier
// release claims without writing one, so a holder is taken for the claim's
// only when it names the claimant on the row. A holder that is empty,
// names another claimant or is not of this form (as the release before
// wrote it, without the host's name) is never taken for ended.
#include <QString>

namespace delivery {

// The holder text of a claim that claimant takes in this process (for a
// pending e-mail with emailPending); empty where the host has no machine
// id, boot id or /proc, or the text would not fit the queue's column.
QString ClaimHolderOf(const QString& claimant, bool emailPending = false);

// Whether the live claim of claimant, with the holder the row keeps, is held
// by a process of this host that no longer runs (see above). False for
// another host's holder, for a running process, for a holder another
// claimant's claim wrote and for a text not of the holder's form.
bool ClaimHolderEnded(const QString& claimant, const QString& holder);

} // namespace delivery
