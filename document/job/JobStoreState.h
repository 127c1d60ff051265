#pragma once
// State of the job store: the open job's name, key and flags, the code and
// description texts of its scope, and what its lifecycle keeps (see
// JobLifecycleState). The job-state reset keeps the identity and empties the
// rest.
#include "document/job/JobLifecycleState.h"

#include <QString>

// The code and description of one scope row, read once per job.
struct CodeDescription {
    QString Code;
    QString Description;
    bool Stale = true;
};

struct JobStoreState {
    QString Name;
    QString Key;
    bool IsOpen = false;
    bool IsReadOnly = false;
    bool IsPrePaid = true;
    bool IsPrimaryImageFirst = false;

    CodeDescription Account;
    CodeDescription Workspace;
    CodeDescription Season;
    CodeDescription Offer;

    JobLifecycleState Lifecycle;

    // The code/description texts are read again on their next use.
    void MarkCodeDescriptionsStale() { Account.Stale = Workspace.Stale = Season.Stale = Offer.Stale = true; }
    void Reset() {
        MarkCodeDescriptionsStale();
        Lifecycle.Reset();
    }
};
