// The image store's layers: construction, the caches' reset and the deferred
// writers (match changes are written before image edits: the match layer is
// made first).
#include "document/images/ImageStore.h"

#include "base/Options.h"

ImageRecordStore::ImageRecordStore(StoreContext& context) : SqlStore(context), m_workingBitmaps(kImageCacheEntries) {
    context.OnJobStateReset([this] {
        m_images.Reset();
        m_workingBitmaps.RemoveAll();
    });
}

ImageMatchStore::ImageMatchStore(StoreContext& context)
    : ImageRecordStore(context), m_monitorMismatched(GetOptions().MonitorMismatched) {
    context.AddDeferredWriter([this] { return FlushMatchChanges(); }, [this] { WriteAllMatchChanges(); });
}

ImageEditStore::ImageEditStore(StoreContext& context) : ImageMatchStore(context) {
    context.AddDeferredWriter([this] { return FlushDeferredImageEdits(); }, [this] { WriteAllImageEdits(); });
}

ImageStore::ImageStore(StoreContext& context) : ImageEditStore(context) {}
