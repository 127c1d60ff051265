// The working bitmap's source size without decoding the picture: the same
// source FetchImageBitmap would choose (the auxiliary copy at the draft size,
// the stored thumbnail, the image's file scaled to the thumbnail budget), its
// size read from the picture's header, then the quarter turns of the
// image's adjustments. The record's free rotation is not part of the source.
#include "document/images/records/ImageRecords.h"
#include "document/images/records/HeaderSizes.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/sql/StatementCache.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>

namespace {

QSize HeaderSize(QImageReader& reader) {
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    return size.width() > 0 && size.height() > 0 ? size : QSize();
}

// ApplyImageAdjustments turns by quarter turns 1 to 3; an odd one swaps the
// sides.
QSize Turned(QSize size, const ImageAdjustments& adjustments) {
    return adjustments.Rotation == 1 || adjustments.Rotation == 3 ? size.transposed() : size;
}

} // namespace

QSize HeaderSizes::FileSize(const QString& file) {
    const QFileInfo info(file);
    if (!info.isFile())
        return QSize();
    const QDateTime modified = info.lastModified();
    const qint64 length = info.size();
    auto found = m_files.find(file);
    if (found != m_files.end() && found->modified == modified && found->length == length)
        return found->size;
    QImageReader reader(file);
    const QSize size = HeaderSize(reader);
    m_files.insert(file, {modified, length, size});
    return size;
}

QSize HeaderSizeOfBytes(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QSize();
    QImageReader reader(&buffer);
    return HeaderSize(reader);
}

QSize ImageRecords::PeekSourceSize(const QString& imageId) {
    const ImageInfo& info = GetImageInfo(imageId);
    if (info.HasNoPicture())
        return QSize(0, 0);
    if (const BitmapPtr cached = m_workingBitmaps.GetSource(imageId))
        return QSize(cached->width(), cached->height());

    const int type = GetImageType(imageId);
    if (const std::optional<QByteArray> draft = ReadDraftCopy(imageId, type)) {
        const QSize size = HeaderSizeOfBytes(*draft);
        // An unreadable copy is left to the decode, which may fall through.
        return size.isValid() ? Turned(size, GetImageAdjustments(imageId)) : QSize();
    }

    auto select = m_statements->Prepare("SELECT Thumbnail FROM ImageBitmaps WHERE ImageID=?");
    select->BindValue(0, sql::Value::FromText(imageId));
    {
        auto result = select->Execute();
        sql::Value blob;
        if (result->Next() && result->Get(0, &blob))
            return HeaderSizeOfBytes(blob.ToAnsi()); // stored turned
    }

    if (!GetImageInfo(imageId).HasFile())
        return QSize(0, 0);
    const QString file = ResolveImageFile(imageId);
    if (file.isEmpty())
        return QSize(); // the decode reports the missing file
    const QSize size = m_headerSizes.FileSize(file);
    if (!size.isValid())
        return QSize();
    // As LoadImageFileScaled scales it: to the budget, enlarged when smaller.
    const double factor =
            std::sqrt(static_cast<double>(GetThumbnailBudget(type)) / (double(size.width()) * size.height() * 3.0));
    const QSize scaled(static_cast<int>(size.width() * factor), static_cast<int>(size.height() * factor));
    if (scaled.width() < 1 || scaled.height() < 1)
        return QSize();
    return Turned(scaled, GetImageAdjustments(imageId));
}

QSize ImageRecords::PeekRenderedSize(const QString& imageId) {
    const ImageInfo& info = GetImageInfo(imageId);
    // A free rotation widens the processed picture by its turned corners.
    if (info.HasNoPicture() || !info.HasFile() || info.Rotate != 0)
        return QSize();
    const QString file = ResolveImageFile(imageId);
    if (file.isEmpty())
        return QSize();
    const QSize size = m_headerSizes.FileSize(file);
    return size.isValid() ? Turned(size, GetImageAdjustments(imageId)) : QSize();
}
