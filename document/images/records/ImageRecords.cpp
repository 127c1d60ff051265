// The record part's construction and the caches' reset.
#include "document/images/records/ImageRecords.h"

ImageRecords::ImageRecords(StoreContext& context, ImageStoreHost& host)
    : SqlStore(context), m_host(host), m_workingBitmaps(kImageCacheEntries) {}

void ImageRecords::Reset() {
    m_recordState.Reset();
    m_workingBitmaps.RemoveAll();
}
