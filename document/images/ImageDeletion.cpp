// Deleting images: the Images row (its per-image rows go with it through the
// schema's cascades) and every trace of the image in the back-end's caches,
// announced before and after. Also the clear-outs of images without a
// thumbnail and of an unmatched image.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/composites/GroupPageOps.h"
#include "document/images/ImageEvents.h"
#include "document/images/ImageStore.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

using namespace storesql;

namespace {

// MySQL's "table doesn't exist".
constexpr int kNoSuchTable = 1146;

} // namespace

void ImageStore::DeleteImage(const QString& imageId) {
    const int number = m_records.GetImageNumber(imageId);
    const int type = m_records.GetImageType(imageId);
    ImageRemovingEvent removing(imageId, number);
    FireEvent(removing);

    // Its copies by size in the auxiliary store (the shared database or the
    // job's private file) go first: should the row's deletion fail, the
    // image keeps its picture and only the copies are made again.
    if (std::unique_ptr<AuxiliaryStore> store = m_records.OpenImageAuxiliary(true)) {
        try {
            auto ladder = store->Prepare("DELETE FROM Images WHERE ExtImageID=?");
            ladder->BindValue(0, sql::Value::FromText(imageId));
            ladder->Execute();
        } catch (const sql::Error& e) {
            // A shared store made without the image table holds no copies.
            if (store->IsPrivateFile() || e.Code() != kNoSuchTable)
                throw;
        }
    }
    auto remove = m_statements->Prepare("DELETE FROM Images WHERE ImageID=?");
    remove->BindValue(0, IdOrNull(imageId));
    remove->Execute();

    m_records.GetImageCache().Remove(imageId);
    m_edits.DropPendingImageWrites(imageId);
    m_matching.ForgetImageMatch(imageId);
    MatchRemovedEvent matchRemoved(imageId);
    FireEvent(matchRemoved);

    m_records.ForgetImage(imageId, type);
    m_matching.ForgetImageLinks(imageId);
    m_context.GroupPages().NoteGroupPagesImageDeleted(imageId);

    ImageRemovedEvent removed(imageId, number);
    FireEvent(removed);
}

void ImageStore::DeleteImagesWithoutThumbnail() {
    auto select = m_statements->Prepare("SELECT ImageID FROM Images AS Matches LEFT JOIN ImageBitmaps USING "
                                        "(ImageID) WHERE JobID=? AND ISNULL(Thumbnail)");
    select->BindValue(0, sql::Value(JobId()));
    IdList images;
    {
        auto rows = select->Execute();
        images = ReadIds(*rows);
    }
    for (const QString& imageId : images)
        DeleteImage(imageId);
}

bool ImageStore::DeleteImageIfUnmatched(const QString& imageId) {
    if (HasNoPicture(imageId) || m_matching.IsMatched(imageId))
        return false;
    DeleteImage(imageId);
    return true;
}
