/*
 * Moves a look-up table entry to and from an archive and keeps its LUT in step with the entry's
 * mode. WriteLutEntry saves the LUT to a byte block and puts the length in front; ReadLutEntry
 * takes the same fields back in the same order and lets LutFromBytes judge the block, so the two
 * must change together. GetObject, SetMode and ApplyTo work on the LUT in memory.
 */
#include "document/images/LutEntry.h"

#include "base/archive/ObjectId.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/persistence/Persistence.h"

#include <QByteArray>

namespace {

constexpr char kMarker = '*';
constexpr int kClassIdBytes = 16;

// Entry mode 1 gives LUT mode 2; 0 and any other value give 1.
int LutMode(std::uint8_t entryMode) {
    return entryMode == LutEntry::kLevelsMode ? 2 : 1;
}

// The bytes between the archive's position and its end.
std::int64_t BytesLeft(Archive& archive) {
    const std::uint32_t here = archive.Seek(0, 1);
    const std::uint32_t end = archive.Seek(0, 2);
    // Puts the archive back where it stood, so that the caller's next read starts at the LUT
    // bytes.
    archive.Seek(static_cast<std::int32_t>(here), 0);
    return std::int64_t(end) - std::int64_t(here);
}

// A LUT from its stand-alone form; null when the bytes are anything else.
std::shared_ptr<pmv::Lut> LutFromBytes(const QByteArray& bytes) {
    // The size is tested first because guidFromBytes gets only a pointer, and a class id takes 16
    // bytes.
    if (bytes.size() < kClassIdBytes || pmvImage::guidFromBytes(bytes.constData()) != pmv::Lut::ClassId)
        return nullptr;
    try {
        pmvImage::DocumentReader reader(bytes, kClassIdBytes);
        if (reader.rootClassId() != pmv::Lut::ClassId)
            return nullptr;
        return std::dynamic_pointer_cast<pmv::Lut>(reader.root());
    } catch (const pmvImage::Error&) {
        return nullptr;
    }
}

void WriteAll(Archive& archive, const void* data, std::uint32_t count) {
    if (archive.Write(data, count) != count)
        throw Archive::Exception("The look-up table was not written whole", __FILE__, __LINE__);
}

} // namespace

const std::shared_ptr<pmv::Lut>& LutEntry::GetObject() {
    if (!Object) {
        Object = pmv::Lut::make();
        Object->setMode(LutMode(EntryMode));
    }
    return Object;
}

void LutEntry::SetMode(std::uint8_t mode) {
    EntryMode = mode;
    if (Object)
        Object->setMode(LutMode(mode));
}

void LutEntry::ApplyTo(pmvImage::Object* target) const {
    if (!Object)
        return;
    if (auto* dib = pmvImage::query<pmvImage::Dib>(target))
        dib->applyLut(Object->values());
}

void ReadLutEntry(Archive& archive, LutEntry& entry) {
    ReadObjectId(archive, entry.Id);
    archive.ReadString(entry.Name);
    char marker = 0;
    if (archive.Read(&marker, 1) != 1)
        throw Archive::EndOfFile(__FILE__, __LINE__);
    if (marker != kMarker)
        throw Archive::BadSchema(__FILE__, __LINE__);
    const std::int32_t length = archive.ReadInt();
    // Checked before the buffer is allocated: a length of 500 with 40 bytes left is refused here
    // and costs no memory.
    if (length < 0 || length > BytesLeft(archive))
        throw Archive::BadSchema(__FILE__, __LINE__);
    if (length == 0) {
        entry.Object.reset();
        return;
    }
    QByteArray bytes(length, Qt::Uninitialized);
    if (archive.Read(bytes.data(), static_cast<std::uint32_t>(length)) != static_cast<std::uint32_t>(length))
        throw Archive::EndOfFile(__FILE__, __LINE__);
    std::shared_ptr<pmv::Lut> lut = LutFromBytes(bytes);
    if (!lut)
        throw LutBytesRefused(__FILE__, __LINE__);
    // Assigned last: a throw above leaves the entry's old LUT in place, though Id and Name may
    // already be the new ones.
    entry.Object = std::move(lut);
}

void WriteLutEntry(Archive& archive, const LutEntry& entry) {
    WriteObjectId(archive, entry.Id);
    archive.WriteString(entry.Name);
    WriteAll(archive, &kMarker, 1);
    // The LUT is saved to memory first, since its length goes ahead of its bytes in the archive.
    QByteArray bytes;
    if (entry.Object) {
        try {
            bytes = pmvImage::saveToStream(entry.Object);
        } catch (const pmvImage::Error&) {
            bytes.clear();
        }
    }
    archive.WriteInt(static_cast<std::int32_t>(bytes.size()));
    if (!bytes.isEmpty())
        WriteAll(archive, bytes.constData(), static_cast<std::uint32_t>(bytes.size()));
}
