// The image store's layers: construction and the caches' reset.
#include "document/images/ImageStore.h"

#include "base/Options.h"

ImageRecordStore::ImageRecordStore(StoreContext& context, ImageStoreHost& host)
    : SqlStore(context), m_host(host), m_workingBitmaps(kImageCacheEntries) {}

ImageMatchStore::ImageMatchStore(StoreContext& context, ImageStoreHost& host)
    : ImageRecordStore(context, host), m_monitorMismatched(GetOptions().MonitorMismatched) {}

ImageEditStore::ImageEditStore(StoreContext& context, ImageStoreHost& host) : ImageMatchStore(context, host) {}

ImageStore::ImageStore(StoreContext& context, ImageStoreHost& host) : ImageEditStore(context, host) {}

void ImageStore::ResetState() {
    // In the order the caches were emptied before they had owners: matches
    // and links first, then the records.
    m_matchState.Reset();
    m_recordState.Reset();
    m_workingBitmaps.RemoveAll();
}
