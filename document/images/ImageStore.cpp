// The image store: construction, and the operations that are not built yet
// (display names): queries answer empty and changes throw CMyException
// E_NOTIMPL, so nothing is ever lost silently.
#include "document/images/ImageStore.h"

#include "base/Exception.h"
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

QString ImageStore::GetImageDisplayName(const QString&) {
    return {};
}
