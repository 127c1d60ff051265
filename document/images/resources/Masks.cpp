// Masks: grey pictures stored once per job under the content key of their
// picture, a reduced copy in the job database and the full mask in the
// auxiliary store, read back turned to an image's orientation.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "document/images/auxiliary/AuxiliaryRows.h"
#include "document/images/resources/ContentKeys.h"
#include "document/images/ImageOps.h"
#include "document/images/resources/ImageResourceHelpers.h"
#include "document/images/resources/ImageResourceStore.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

namespace {

constexpr int kQuarterTurns = 4;

// A copy of the picture turned by whole quarter turns; the picture itself for
// orientation 0 or one outside 0..3.
BitmapPtr Turned(const BitmapPtr& picture, int orientation) {
    if (!picture || orientation <= 0 || orientation >= kQuarterTurns)
        return picture;
    // The turn is made on a copy because the source can be the unturned picture held in
    // m_resources.masks, from which later orientations are made.
    auto turned = pmvImage::Dib::make();
    turned->copyFrom(*picture);
    // rotate takes a fraction of a full turn: orientation 1 gives 0.25 and 3 gives 0.75. Without
    // the cast the integer division would give 0.
    turned->rotate(static_cast<double>(orientation) / kQuarterTurns);
    return turned;
}

} // namespace

QString ImageResourceStore::AddMask(const BitmapPtr& picture, const QString& code) {
    // The key comes from the full picture, not the reduced one, so two masks that shrink to the
    // same pixels still get rows of their own. When the key is already stored, the existing id is
    // returned and the code passed in is not used.
    const QString contentKey = CalcBackgroundKey(picture);
    const QString found =
            FindStoredPicture(m_resources.maskKeys, "SELECT MaskKey,MaskID FROM Masks WHERE JobID=?", contentKey);
    if (!found.isEmpty())
        return found;

    const BitmapPtr reduced = ShrinkGreyBitmap(picture, kReducedGreyBytes, false);
    // If the row already exists, LAST_INSERT_ID(MaskID) makes the query that follows the insert
    // return the existing row's id.
    const QString id = InsertStoredPicture("INSERT INTO Masks (MaskKey,JobID,Image,Code) VALUES (?,?,?,?) "
                                           "ON DUPLICATE KEY UPDATE MaskID=LAST_INSERT_ID(MaskID)",
                                           m_resources.maskKeys, m_resources.masks, MaskInfo{reduced, code, contentKey},
                                           EncodeOwnFormat(reduced));
    // The lambda may capture by reference because StoreFullPicture calls it, if at all, before
    // returning.
    StoreFullPicture(kAuxiliaryMasks, id, code, [&] { return EncodeOwnFormat(picture); });
    return id;
}

StoredPictureInfo ImageResourceStore::GetMaskInfo(const QString& maskId, bool textsOnly) {
    // LoadStoredPicture reads the columns by position, so both queries keep the same order and
    // NULL holds the image's place when only the texts are wanted.
    return LoadStoredPicture(m_resources.masks, "SELECT NULL,Code,MaskKey FROM Masks WHERE MaskID=?",
                             "SELECT Image,Code,MaskKey FROM Masks WHERE MaskID=?", maskId, textsOnly);
}

QString ImageResourceStore::GetMaskCode(const QString& maskId) {
    return GetMaskInfo(maskId, true).Code;
}

IdList ImageResourceStore::GetMaskKeys() {
    // The ids come back in the order of the masks' codes, not of the ids.
    auto select = m_statements->Prepare("SELECT MaskID FROM Masks WHERE JobID=? ORDER BY Code");
    select->BindValue(0, sql::Value(JobId()));
    auto result = select->Execute();
    return storesql::ReadIds(*result);
}

BitmapPtr ImageResourceStore::GetMaskImage(const QString& maskId, int orientation, bool fromAuxiliary) {
    // Reduced and full masks share ids and orientations, so they need separate caches.
    ObjectCache& cache = fromAuxiliary ? m_resources.auxiliaryMaskPictures : m_resources.maskPictures;
    if (cache.Contains(maskId, orientation))
        return std::dynamic_pointer_cast<pmvImage::Dib>(cache.Get(maskId, orientation));

    BitmapPtr picture;
    if (fromAuxiliary) {
        std::unique_ptr<AuxiliaryStore> store = OpenImageAuxiliary(false);
        QList<sql::Value> row;
        // With no store, no row or a NULL image the picture stays null; the reduced mask is not
        // used in its place.
        if (store && ReadAuxiliaryPicture(*store, kAuxiliaryMasks, maskId, "Image", row) &&
            row.at(0).GetType() == sql::Value::Blob)
            picture = CreateBitmapFromStream(row.at(0).GetBlob());
    } else {
        // The unturned picture stays in the cache of infos, so another orientation of the same
        // mask needs no new query.
        picture = GetMaskInfo(maskId, false).Picture;
    }
    picture = Turned(picture, orientation);
    cache.Put(maskId, orientation, picture);
    return picture;
}

BitmapPtr ImageResourceStore::GetImageMaskBitmap(const QString& imageId, bool full) {
    ImageOps& images = m_context.Images();
    if ((images.Records().GetImageInfo(imageId).Flags & ImageFlagMaskOn) == 0)
        return nullptr;
    const QString maskId = images.Records().GetImageMask(imageId);
    if (maskId.isEmpty())
        return nullptr;
    // Rotation is passed as the number of quarter turns.
    return GetMaskImage(maskId, images.Records().GetImageAdjustments(imageId).Rotation, full);
}
