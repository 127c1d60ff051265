// Qt images of a job image: the thumbnail, the largest stored copy and the
// original at full size or at a scale, read from the same stores as the
// bitmaps. Scaled reads let the reader decode at the reduced size (JPEG
// scales in the DCT) instead of decoding in full first. A missing or
// unreadable picture gives a null image, never an exception.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/images/edits/ImageEdits.h"
#include "document/images/edits/QImageOrientation.h"
#include "document/sql/StatementCache.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>

namespace {

// The directions of OrientQImage.
constexpr int kApplyOrientation = 1;
constexpr int kTakeBackOrientation = -1;

// Half away from zero, as the reader's target size is rounded.
int RoundedSide(double side) {
    return static_cast<int>(std::lround(side));
}

// The reader's image at size × factor (factor 1: as stored); null when the
// source cannot be read or reports no size.
QImage ReadScaled(QImageReader& reader, double factor) {
    reader.setAutoTransform(false); // the record's orientation is applied by the caller
    if (!reader.canRead())
        return QImage();
    const QSize size = reader.size();
    if (size.width() < 1 || size.height() < 1)
        return QImage();
    if (factor != 1.0)
        reader.setScaledSize(QSize(RoundedSide(size.width() * factor), RoundedSide(size.height() * factor)));
    QImage image;
    if (!reader.read(&image))
        return QImage();
    return image;
}

} // namespace

QImage ImageEdits::OrientAsRecord(const QString& imageId, const QImage& image, int direction) {
    if (image.isNull())
        return image;
    const ImageAdjustments adjustments = m_records.GetImageAdjustments(imageId);
    return OrientQImage(image, adjustments.Rotation, adjustments.MirrorHorizontally, adjustments.MirrorVertically,
                        direction);
}

QByteArray ImageEdits::ReadImageBitmapsColumn(const QString& imageId, const char* query) {
    auto select = m_statements->Prepare(query);
    select->BindValue(0, sql::Value::FromText(imageId));
    auto result = select->Execute();
    sql::Value blob;
    if (result->Next() && result->Get(0, &blob) && !blob.IsNull())
        return blob.ToAnsi();
    return QByteArray();
}

QImage ImageEdits::GetThumbnailImage(const QString& imageId, bool oriented) {
    const ImageInfo& info = m_records.GetImageInfo(imageId);
    if (info.HasNoPicture())
        return QImage();
    const int type = info.Type;
    const QImage stored =
            QImage::fromData(ReadImageBitmapsColumn(imageId, "SELECT Thumbnail FROM ImageBitmaps WHERE ImageID=?"));
    if (!stored.isNull())
        return oriented ? stored : OrientAsRecord(imageId, stored, kTakeBackOrientation);
    if (m_records.GetImageInfo(imageId).HasFile()) {
        const QString file = m_records.ResolveImageFiles(imageId).first;
        if (file.isEmpty())
            return QImage();
        QImageReader reader(file);
        reader.setAutoTransform(false);
        const QSize size = reader.size();
        if (size.width() < 1 || size.height() < 1)
            return QImage();
        // The type's default budget; the draft size is for bitmaps only.
        const double factor = std::sqrt(double(ImageFlagsForSize(type)) / (double(size.width()) * size.height() * 3.0));
        const QImage read = ReadScaled(reader, factor);
        return oriented ? OrientAsRecord(imageId, read, kApplyOrientation) : read;
    }
    const QImage original =
            QImage::fromData(ReadImageBitmapsColumn(imageId, "SELECT Original FROM ImageBitmaps WHERE ImageID=?"));
    return oriented ? OrientAsRecord(imageId, original, kApplyOrientation) : original;
}

QImage ImageEdits::GetLargestImage(const QString& imageId, bool oriented) {
    if (std::unique_ptr<AuxiliaryStore> store = m_records.OpenImageAuxiliary(false)) {
        auto select = store->Prepare("SELECT Image FROM Images WHERE ExtImageID=? ORDER BY Size DESC LIMIT 1");
        select->BindValue(0, sql::Value::FromText(imageId));
        auto result = select->Execute();
        sql::Value blob;
        if (result->Next() && result->Get(0, &blob) && !blob.IsNull()) {
            const QImage largest = QImage::fromData(blob.ToAnsi());
            if (!largest.isNull())
                return oriented ? OrientAsRecord(imageId, largest, kApplyOrientation) : largest;
        }
    }
    return GetOriginalImage(imageId, oriented);
}

QImage ImageEdits::GetOriginalImage(const QString& imageId, bool oriented) {
    return GetScaledOriginalImage(imageId, 1.0, oriented);
}

QImage ImageEdits::GetScaledOriginalImage(const QString& imageId, double scale, bool oriented) {
    const ImageInfo& info = m_records.GetImageInfo(imageId);
    if (info.HasNoPicture())
        return QImage();
    QImage image;
    if (info.HasFile()) {
        const QString file = m_records.ResolveImageFiles(imageId).first;
        if (file.isEmpty())
            return QImage();
        QImageReader reader(file);
        image = ReadScaled(reader, scale);
    } else {
        QByteArray bytes = ReadImageBitmapsColumn(imageId, "SELECT Original FROM ImageBitmaps WHERE ImageID=?");
        if (bytes.isEmpty())
            return QImage();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        image = ReadScaled(reader, scale);
    }
    return oriented ? OrientAsRecord(imageId, image, kApplyOrientation) : image;
}
