// The image store: construction, its caches' reset and its deferred writers.
#include "document/images/ImageStore.h"

#include "document/job/WorkstationOptions.h"

ImageStore::ImageStore(StoreContext& context)
    : SqlStore(context), m_monitorMismatched(GetWorkstationOptions().MonitorMismatched),
      m_workingBitmaps(kImageCacheEntries) {
    context.OnJobStateReset([this] {
        m_images.Reset();
        m_workingBitmaps.RemoveAll();
    });
    // Match changes are written before image edits.
    context.AddDeferredWriter([this] { return FlushMatchChanges(); }, [this] { WriteAllMatchChanges(); });
    context.AddDeferredWriter([this] { return FlushDeferredImageEdits(); }, [this] { WriteAllImageEdits(); });
}
