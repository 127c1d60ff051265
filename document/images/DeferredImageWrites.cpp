// The back-end's deferred image writes (match changes and image edits) and
// the monitor-mismatched setting. Not built yet: nothing can be queued, and
// the setter throws CMyException E_NOTIMPL so nothing is lost silently.
#include "document/sql/TheDocumentSQL.h"

bool CTheDocumentSQL::FlushMatchChanges() {
    return false; // nothing can be queued yet
}

bool CTheDocumentSQL::FlushDeferredImageEdits() {
    return false; // nothing can be queued yet
}

void CTheDocumentSQL::SetMonitorMismatched(bool) {
    ThrowNotAvailable("SetMonitorMismatched");
}
