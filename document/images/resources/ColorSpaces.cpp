// The colour space of each colour-managed image type: a working space, no
// colour space, or an ICC profile stored in the job once per content key.
// Profiles move in and out in chunks.
#include "base/archive/Base64.h"
#include "base/errors/Exception.h"
#include "base/archive/Md5.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "document/images/ColorProfileFiles.h"
#include "document/images/resources/ImageResourceHelpers.h"
#include "document/images/resources/ImageResourceStore.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

#include <QFile>

#include <vector>

namespace {

// Both end codes count as working spaces. GetColorEntry tests stored codes with this, so a code
// outside the range, other than kColorSpaceNone, is dropped there and the entry keeps its default.
bool IsWorkingSpace(int code) {
    return code >= kColorSpaceFirstWorking && code <= kColorSpaceLastWorking;
}

} // namespace

ColorEntry ImageResourceStore::GetColorEntry(int imageType) {
    // The map also holds entries for image types without a row, so a missing setting is not
    // queried again. Code that changes the row must refresh the map too, as StoreColorEntry does.
    const auto cached = m_resources.colors.find(imageType);
    if (cached != m_resources.colors.end())
        return cached->second;
    // The LEFT JOIN keeps rows whose ColorProfileID is null. An inner join would lose the settings
    // that name a working space or no colour space.
    auto select = m_statements->Prepare(
            "SELECT ColorSpace,ColorProfiles.Image FROM ImageDefaultColors LEFT JOIN ColorProfiles USING "
            "(ColorProfileID) WHERE ImageDefaultColors.JobID=? AND ImageType=?");
    storesql::BindAll(*select, {sql::Value(JobId()), sql::Value(static_cast<short>(imageType))});
    ColorEntry entry;
    {
        auto result = select->Execute();
        if (result->Next()) {
            sql::Value space, image;
            // The profile is tried before the code because StoreColorEntry writes a null
            // ColorSpace for a stored profile. The kind is therefore derived from the joined
            // image, not read from the column.
            if (result->Get(1, &image)) {
                entry.ColorSpace = kColorSpaceStoredProfile;
                entry.Profile = image.GetType() == sql::Value::Blob ? image.GetBlob() : image.ToAnsi();
            } else if (result->Get(0, &space) && (IsWorkingSpace(space.ToInt()) || space.ToInt() == kColorSpaceNone)) {
                // No colour space is a choice of its own and reads back as such.
                entry.ColorSpace = space.ToInt();
            }
        }
    }
    m_resources.colors[imageType] = entry;
    return entry;
}

void ImageResourceStore::StoreColorEntry(const ColorEntry& entry, int imageType) {
    {
        // The profile row and the setting that points to it are committed together, so a failure
        // between the two inserts leaves no half-stored setting.
        sql::Transaction transaction(m_statements->Connection());
        sql::Value profileId;
        if (entry.ColorSpace == kColorSpaceStoredProfile && !entry.Profile.isEmpty()) {
            unsigned char digest[16];
            Md5Digest(digest, entry.Profile.constData(), static_cast<std::size_t>(entry.Profile.size()));
            QByteArray key;
            EncodeKey(key, digest);
            // A profile already stored under the same content key is not written again.
            // LAST_INSERT_ID(ColorProfileID) makes the server report the existing row's id, so the
            // id read below is right for both a new and a repeated profile.
            auto insert = m_statements->Prepare(
                    "INSERT INTO ColorProfiles (JobID,ColorProfileKey,Image) VALUES (?,?,?) ON DUPLICATE KEY UPDATE "
                    "ColorProfileID=LAST_INSERT_ID(ColorProfileID)");
            storesql::BindAll(*insert,
                              {sql::Value(JobId()), sql::Value::FromAnsi(key), sql::Value::FromBlob(entry.Profile)});
            insert->Execute();
            profileId = sql::Value::FromText(LastInsertIdText(*m_statements));
        }
        // Both columns are overwritten on a duplicate. When a type changes from a profile to a
        // working space, profileId is still null here, which clears the old link; the profile row
        // itself stays.
        auto write = m_statements->Prepare(
                "INSERT INTO ImageDefaultColors (JobID,ImageType,ColorSpace,ColorProfileID) VALUES (?,?,?,?) ON "
                "DUPLICATE KEY UPDATE ColorSpace=VALUES(ColorSpace),ColorProfileID=VALUES(ColorProfileID)");
        storesql::BindAll(*write, {sql::Value(JobId()), sql::Value(static_cast<short>(imageType)),
                                   entry.ColorSpace == kColorSpaceStoredProfile
                                           ? sql::Value()
                                           : sql::Value(static_cast<short>(entry.ColorSpace)),
                                   profileId});
        write->Execute();
        transaction.Commit();
    }
    // The cache follows the commit, so an exception from the statements above leaves it at the
    // previous entry. Listeners are told last and already read the new value.
    m_resources.colors[imageType] = entry;
    NotifyColorSettingsChanged();
}

int ImageResourceStore::GetColorSpace(int imageType) {
    return GetColorEntry(imageType).ColorSpace;
}

bool ImageResourceStore::SetColorSpace(int colorSpace, int imageType) {
    // "Not set" is no storable choice, and a stored profile needs its bytes, which come through
    // SetColorProfile.
    if (colorSpace == kColorSpaceNotSet || colorSpace == kColorSpaceStoredProfile)
        return false;
    StoreColorEntry(ColorEntry{colorSpace, QByteArray()}, imageType);
    return true;
}

bool ImageResourceStore::WriteColorProfile(ColorProfile::ProfileStream& writer, int imageType) {
    const ColorEntry entry = GetColorEntry(imageType);
    if (entry.ColorSpace != kColorSpaceStoredProfile)
        return false;
    // The last chunk is cut to what remains: a profile of two chunks and 10 bytes goes out as two
    // full writes and one of 10. A failed write returns at once, with the earlier chunks already
    // delivered.
    for (std::int64_t at = 0; at < entry.Profile.size(); at += kColorProfileChunk) {
        const std::int64_t length = std::min<std::int64_t>(kColorProfileChunk, entry.Profile.size() - at);
        if (!writer.Write(entry.Profile.constData() + at, length))
            return false;
    }
    return true;
}

bool ImageResourceStore::SetColorProfile(ColorProfileSource& reader, int imageType) {
    std::vector<char> buffer(static_cast<std::size_t>(kColorProfileChunk));
    QByteArray profile;
    for (;;) {
        // The count goes in as the room in the buffer and comes back as the bytes read, so it must
        // be reset on each turn. Zero ends the profile.
        std::int64_t count = kColorProfileChunk;
        if (!reader.Read(buffer.data(), count))
            return false;
        if (count <= 0)
            break;
        profile.append(buffer.data(), static_cast<int>(count));
    }
    // Storing waits until the whole profile is read, because its key is a digest of all the bytes.
    // A read that fails halfway leaves the old setting untouched.
    StoreColorEntry(ColorEntry{kColorSpaceStoredProfile, profile}, imageType);
    return true;
}

bool ImageResourceStore::SetColorProfileFile(const QString& fileName, int imageType) {
    const QString path = CompleteProfilePath(fileName);
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    ProfileFileReader reader(file);
    return SetColorProfile(reader, imageType);
}
