// Image status: the bits of an image's status word (off, tagged, in the lab,
// preference, and the derived picture, file and alpha facts) and the
// existence tests of the image lists. A changed mark is written at once to
// its column; an unchanged one runs nothing.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Value.h"
#include "document/images/ImageEvents.h"
#include "document/images/ImageStore.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

using namespace storesql;

namespace {

bool HasBit(const ImageInfo& info, std::uint32_t bit) {
    return (info.Flags & bit) != 0;
}

std::uint32_t PreferenceBits(int preference) {
    return (static_cast<std::uint32_t>(preference) << kImagePreferenceShift) & ImageFlagPreferenceMask;
}

} // namespace

bool ImageStore::IsValidImageNumber(int number, int imageType) {
    const auto count = static_cast<std::uint32_t>(m_records.GetImageCount(imageType));
    return static_cast<std::uint32_t>(number - 1) < count;
}

bool ImageStore::IsImageDuplicate(const QString& imageId) {
    return HasBit(m_records.GetImageInfo(imageId), ImageFlagIsDuplicate);
}

bool ImageStore::HasNoPicture(const QString& imageId) {
    return HasBit(m_records.GetImageInfo(imageId), ImageFlagNoPicture);
}

bool ImageStore::HasAlphaThumbnail(const QString& imageId) {
    return HasBit(m_records.GetImageInfo(imageId), ImageFlagAlphaThumbnail);
}

bool ImageStore::HasImageFile(const QString& imageId) {
    return HasBit(m_records.GetImageInfo(imageId), ImageFlagHasFile);
}

bool ImageStore::IsImageOff(const QString& imageId) {
    return HasBit(m_records.GetImageInfo(imageId), ImageFlagIsOff);
}

bool ImageStore::IsImageTagged(const QString& imageId) {
    return HasBit(m_records.GetImageInfo(imageId), ImageFlagIsTagged);
}

bool ImageStore::IsImageInLab(const QString& imageId) {
    return HasBit(m_records.GetImageInfo(imageId), ImageFlagIsInLab);
}

void ImageStore::SetImageStatus(const QString& imageId, std::uint32_t mask, std::uint32_t bits,
                                const QByteArray& update, int value) {
    const std::uint32_t old = m_records.GetImageInfo(imageId).Flags;
    const std::uint32_t changed = (old & ~mask) | bits;
    if (changed == old)
        return;
    auto write = m_statements->Prepare(update);
    BindAll(*write, {sql::Value(static_cast<std::int16_t>(value)), IdOrNull(imageId)});
    write->Execute();
    m_records.SetCachedFlags(imageId, changed);
    ImageStatusEvent event(imageId, m_records.GetImageNumber(imageId));
    FireEvent(event);
}

void ImageStore::SetImageOff(const QString& imageId, bool off) {
    SetImageStatus(imageId, ImageFlagIsOff, off ? std::uint32_t(ImageFlagIsOff) : 0u,
                   "UPDATE Images SET IsOff=? WHERE ImageID=?", off ? 1 : 0);
}

void ImageStore::SetImageTagged(const QString& imageId, bool tagged) {
    SetImageStatus(imageId, ImageFlagIsTagged, tagged ? std::uint32_t(ImageFlagIsTagged) : 0u,
                   "UPDATE Images SET IsTagged=? WHERE ImageID=?", tagged ? 1 : 0);
}

void ImageStore::SetImageInLab(const QString& imageId, bool inLab) {
    SetImageStatus(imageId, ImageFlagIsInLab, inLab ? std::uint32_t(ImageFlagIsInLab) : 0u,
                   "UPDATE Images SET IsInLab=? WHERE ImageID=?", inLab ? 1 : 0);
}

void ImageStore::SetImagePreference(const QString& imageId, int preference) {
    SetImageStatus(imageId, ImageFlagPreferenceMask, PreferenceBits(preference),
                   "UPDATE Images SET Preference=? WHERE ImageID=?", preference);
}

bool ImageStore::IsImagePreference0(const QString& imageId) {
    return (m_records.GetImageInfo(imageId).Flags & ImageFlagPreferenceMask) == PreferenceBits(0);
}

bool ImageStore::IsImagePreference1(const QString& imageId) {
    return (m_records.GetImageInfo(imageId).Flags & ImageFlagPreferenceMask) == PreferenceBits(1);
}

bool ImageStore::IsImagePreference2(const QString& imageId) {
    return (m_records.GetImageInfo(imageId).Flags & ImageFlagPreferenceMask) == PreferenceBits(2);
}

bool ImageStore::IsImagePreference3(const QString& imageId) {
    return (m_records.GetImageInfo(imageId).Flags & ImageFlagPreferenceMask) == PreferenceBits(3);
}

void ImageStore::SetImagePreference0(const QString& imageId) {
    SetImagePreference(imageId, 0);
}

void ImageStore::SetImagePreference1(const QString& imageId) {
    SetImagePreference(imageId, 1);
}

void ImageStore::SetImagePreference2(const QString& imageId) {
    SetImagePreference(imageId, 2);
}

void ImageStore::SetImagePreference3(const QString& imageId) {
    SetImagePreference(imageId, 3);
}
