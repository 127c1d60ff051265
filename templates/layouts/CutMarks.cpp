/*
 * Stores a design's cut marks as a versioned binary record and divides a printed sheet at its hard
 * marks. ReadCutMarks and WriteCutMarks open the storage stream and leave the record itself to
 * Read and Write, which must keep the same field order. Format walks the marks once in their
 * stored order, so it relies on offsets that do not decrease. The dirty flag decides whether
 * WriteCutMarks writes without force, and a finished write clears it.
 */
#include "templates/layouts/CutMarks.h"

#include "base/archive/Archive.h"
#include "base/errors/Exception.h"
#include "templates/file/CompoundStorage.h"

#include <memory>

// The extern declaration in the header gives this name external linkage; a const at namespace
// scope would otherwise be private to this source file.
const QString kCutMarksStreamName = QStringLiteral("@CutMarks");

namespace {

constexpr std::uint16_t kRecordVersion = 0x0100;
// Only the high byte has to agree: 0x0105 is accepted and 0x0200 is refused.
constexpr std::uint16_t kCutMarksMajorVersionMask = 0xFF00;
// Must equal what Write stores for one mark, since Read checks the count against it.
constexpr std::uint32_t kMarkSize = 9; // offset double + flags byte
constexpr std::uint8_t kFlagHard = 0x01;
constexpr std::uint8_t kFlagSecond = 0x02;

// The bytes between the archive's position and its end.
std::uint32_t bytesLeft(Archive& archive) {
    // Seeking by 0 from the current place (origin 1) gives the position, and from the end (origin
    // 2) the length. The last seek goes back, so the caller can read on from where it was.
    const std::uint32_t position = archive.Seek(0, 1);
    const std::uint32_t end = archive.Seek(0, 2);
    archive.Seek(static_cast<std::int32_t>(position), 0);
    return end > position ? end - position : 0;
}

} // namespace

// Fields are filled as they are read, so after an exception the object may hold only part of the
// record.
void CCutMarks::Read(Archive& archive) {
    const std::uint16_t version = archive.ReadWord();
    if ((version & kCutMarksMajorVersionMask) != (kRecordVersion & kCutMarksMajorVersionMask))
        throw Archive::BadSchema(__FILE__, __LINE__);
    std::uint8_t axis = 0;
    if (archive.Read(&axis, 1) != 1)
        throw Archive::EndOfFile(__FILE__, __LINE__);
    alongHorizontal = axis != 0;
    units = archive.ReadInt();
    marks.clear();
    const std::int32_t count = archive.ReadInt();
    if (count < 0)
        throw Archive::BadSchema(__FILE__, __LINE__);
    // Checked before reserve, so a damaged count cannot ask for a huge block of memory. The
    // product is taken in 64 bits because a large count times 9 does not fit in 32.
    if (std::uint64_t(count) * kMarkSize > bytesLeft(archive))
        throw Archive::EndOfFile(__FILE__, __LINE__);
    marks.reserve(count);
    for (std::int32_t i = 0; i < count; ++i) {
        CutMark mark;
        std::uint8_t flags = 0;
        if (archive.Read(&mark.Offset, sizeof mark.Offset) != sizeof mark.Offset || archive.Read(&flags, 1) != 1)
            throw Archive::EndOfFile(__FILE__, __LINE__);
        // Other bits of the flags byte are ignored, and Write does not put them back.
        mark.Hard = (flags & kFlagHard) != 0;
        mark.SecondFlag = (flags & kFlagSecond) != 0;
        marks.append(mark);
    }
}

void CCutMarks::Write(Archive& archive) const {
    archive.WriteWord(kRecordVersion);
    const std::uint8_t axis = alongHorizontal ? 1 : 0;
    archive.Write(&axis, 1);
    archive.WriteInt(units);
    archive.WriteInt(marks.size());
    for (const CutMark& mark : marks) {
        const std::uint8_t flags = (mark.Hard ? kFlagHard : 0) | (mark.SecondFlag ? kFlagSecond : 0);
        archive.Write(&mark.Offset, sizeof mark.Offset);
        archive.Write(&flags, 1);
    }
}

void CCutMarks::Reset(bool metricUnits) {
    alongHorizontal = true;
    units = metricUnits ? pmvImage::UnitsMillimetre : pmvImage::UnitsInch;
    marks.clear();
}

// Offsets are compared exactly and by position, so the same marks in another order are not equal.
bool CCutMarks::operator==(const CCutMarks& other) const {
    if (alongHorizontal != other.alongHorizontal || units != other.units || marks.size() != other.marks.size())
        return false;
    for (int i = 0; i < marks.size(); ++i) {
        const CutMark& a = marks[i];
        const CutMark& b = other.marks[i];
        if (a.Offset != b.Offset || a.Hard != b.Hard || a.SecondFlag != b.SecondFlag)
            return false;
    }
    return true;
}

// Offsets are compared in the marks' own units and converted only for output. On a sheet 10 long
// with equal units, a soft mark at 2, a hard one at 4 and a soft one at 6 give two strips: length
// 4 with centre 2 and soft position 2, then length 6 with centre 7 and soft position 2.
QVector<CutStrip> CCutMarks::Format(std::int32_t outputUnits, float sheetWidth, float sheetHeight) const {
    using pmvImage::ConvertUnits;
    const double along = alongHorizontal ? sheetWidth : sheetHeight;
    const double across = alongHorizontal ? sheetHeight : sheetWidth;
    const double extent = ConvertUnits(along, outputUnits, units);
    auto out = [&](double value) { return ConvertUnits(value, units, outputUnits); };

    QVector<CutStrip> strips;
    int i = 0;
    double start = 0;
    for (;;) {
        QVector<float> soft;
        // Collects the soft marks up to the next hard mark or the sheet's end, measured from the
        // start of this strip.
        while (i < marks.size() && !marks[i].Hard && marks[i].Offset < extent) {
            soft.append(static_cast<float>(out(marks[i].Offset - start)));
            ++i;
        }
        const bool inList = i < marks.size();
        const std::uint8_t closing = inList && marks[i].SecondFlag ? 1 : 0;
        double end = extent;
        // The mark here is a hard one inside the sheet. Stepping past it makes the loop end: each
        // round either uses up a mark or reaches the extent.
        if (inList && extent > marks[i].Offset) {
            end = marks[i].Offset;
            ++i;
        }
        // A hard mark at the sheet's start, or a second one at the same offset, bounds an empty
        // region, which gives no strip.
        if (end > start) {
            CutStrip strip;
            const double centre = out(start + (end - start) / 2);
            const double length = out(end - start);
            strip.frame = alongHorizontal
                                  ? pmvImage::TPmvFrame::Make(outputUnits, centre, across / 2, length, across, 0)
                                  : pmvImage::TPmvFrame::Make(outputUnits, across / 2, centre, across, length, 0);
            strip.softPositions = soft;
            strip.direction = alongHorizontal ? CutAlongHorizontal : CutAlongVertical;
            strip.closingFlag = closing;
            strips.append(strip);
        }
        start = end;
        if (end >= extent)
            break;
    }
    return strips;
}

void ReadCutMarks(cfile::CompoundStorage* storage, CCutMarks& marks, bool metricUnits) {
    if (!storage)
        throw CMyException(E_POINTER, "E_POINTER", __FILE__, __LINE__);
    IStream* raw = nullptr;
    const HRESULT hr = storage->openStream(kCutMarksStreamName, cfile::StreamAccess::Read, &raw);
    // Only a missing stream means that the design has no marks; other failures must not pass for
    // an empty list.
    if (hr == STG_E_FILENOTFOUND) {
        marks.Reset(metricUnits);
        return;
    }
    if (FAILED(hr))
        throw CMyException(hr, "hr", __FILE__, __LINE__);
    // Declared before the archive, so the archive is destroyed first, while this object still
    // exists.
    StreamRef stream(raw);
    ArchiveStream archive(stream.get());
    marks.Read(archive);
}

// The dirty test comes first, so with unchanged marks and no force even a null storage is
// accepted. The flag is cleared after the writing, so an exception leaves the marks due for the
// next call.
void WriteCutMarks(cfile::CompoundStorage* storage, CCutMarks& marks, bool force) {
    if (!marks.dirty && !force)
        return;
    if (!storage)
        throw CMyException(E_POINTER, "E_POINTER", __FILE__, __LINE__);
    IStream* raw = nullptr;
    const HRESULT hr = storage->createStream(kCutMarksStreamName, &raw);
    if (FAILED(hr))
        throw CMyException(hr, "hr", __FILE__, __LINE__);
    StreamRef stream(raw);
    ArchiveStream archive(stream.get());
    marks.Write(archive);
    marks.dirty = false;
}
