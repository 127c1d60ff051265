// The image store: its parts made in order, and the caches' reset.
#include "document/images/ImageStore.h"

ImageStore::ImageStore(StoreContext& context, ImageStoreHost& host)
    : SqlStore(context), m_host(host), m_records(context, host), m_matching(context, m_records),
      m_edits(context, m_records, m_matching, *this) {}

void ImageStore::ResetState() {
    // In the order the caches were emptied before they had owners: matches
    // and links first, then the records and the working bitmaps. The edits
    // waiting for their write survive (closing writes them first).
    m_matching.Reset();
    m_records.Reset();
}
