/*
 * Compares the name rows of group pages and gives indexed, copy-on-write access to them. Equality
 * runs from the block down through rows and entries to the faces. Row and entry reads go through
 * RowAt, which throws with the line of the failed test. Changes go through MutableData, which
 * clones a block that someone else still holds; the methods that take an index test it first and
 * ask for the writable block second.
 */
#include "document/composites/GroupNames.h"

#include "base/errors/Exception.h"

namespace {

// Where each range test of the name rows reports its failure: the source
// "groupnames" and a line per test, which the operator's error text shows.
constexpr char kSource[] = "groupnames";
enum GroupNamesLine : int {
    kAddEntryRow = 59,
    kSetRowRow = 78,
    kSetEntryRow = 94,
    kSetEntryIndex = 96,
    kReadRow = 125,
    kReadEntryIndex = 133,
};

[[noreturn]] void BadIndex(int line) {
    throw CMyException(E_INVALIDARG, "E_INVALIDARG", kSource, line);
}

bool InRange(int index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

} // namespace

// Landmarks are left out of the comparison. Their points start as NaN, which is unequal even to
// itself, so comparing them with == would make two untouched faces differ.
bool GroupNameFace::SameStoredValues(const GroupNameFace& o) const {
    return FaceID == o.FaceID && CaptureX == o.CaptureX && CaptureY == o.CaptureY && CaptureCX == o.CaptureCX &&
           CaptureCY == o.CaptureCY && TemplateType == o.TemplateType && TemplateValue == o.TemplateValue &&
           SubjectID == o.SubjectID;
}

// Text counts only for a written name and SubjectID only for a subject, so two subject entries
// with the same SubjectID but different Text are equal. HasFace is compared up front, so the last
// line needs to ask just one side.
bool GroupNameEntry::SameStored(const GroupNameEntry& o) const {
    if (Type != o.Type || Prefix != o.Prefix || Suffix != o.Suffix || Face.HasFace() != o.Face.HasFace())
        return false;
    if (Type == GroupNameWritten && Text != o.Text)
        return false;
    if (Type == GroupNameSubject && SubjectID != o.SubjectID)
        return false;
    return !Face.HasFace() || Face.SameStoredValues(o.Face);
}

bool GroupNameRow::SameStored(const GroupNameRow& o) const {
    if (Name != o.Name || Type != o.Type || Entries.size() != o.Entries.size())
        return false;
    for (std::size_t i = 0; i < Entries.size(); ++i)
        if (!Entries[i].SameStored(o.Entries[i]))
            return false;
    return true;
}

bool CGroupNames::DATA::SameStored(const DATA& o) const {
    if (!Head.SameStored(o.Head) || Rows.size() != o.Rows.size())
        return false;
    for (std::size_t i = 0; i < Rows.size(); ++i)
        if (!Rows[i].SameStored(o.Rows[i]))
            return false;
    return true;
}

// Creating the block here lets the readers work on a fresh handle, which then shows zero rows and
// an empty head row. It is also why they are not const.
const std::shared_ptr<CGroupNames::DATA>& CGroupNames::GetData() {
    if (!m_data)
        m_data = std::make_shared<DATA>();
    return m_data;
}

const GroupNameRow& CGroupNames::RowAt(int row, bool headAllowed, int line) {
    const DATA& data = *GetData();
    // When headAllowed is false, -1 falls through to the range test and throws like any other bad
    // index.
    if (row == kGroupHeadRow && headAllowed)
        return data.Head;
    if (!InRange(row, data.Rows.size()))
        BadIndex(line);
    return data.Rows[std::size_t(row)];
}

int CGroupNames::GetRowCount() {
    return static_cast<int>(GetData()->Rows.size());
}

GroupNameRow CGroupNames::GetRow(int row) {
    return RowAt(row, true, kReadRow);
}

int CGroupNames::GetEntryCount(int row) {
    return static_cast<int>(RowAt(row, true, kReadRow).Entries.size());
}

GroupNameEntry CGroupNames::GetEntry(int row, int index) {
    const GroupNameRow& r = RowAt(row, true, kReadRow);
    if (!InRange(index, r.Entries.size()))
        BadIndex(kReadEntryIndex);
    return r.Entries[std::size_t(index)];
}

// The reference is for use at once. If the handle is copied while a caller still keeps it, writes
// through it show in both handles, because the clone is made only on the next call.
CGroupNames::DATA& CGroupNames::MutableData() {
    if (!m_data)
        m_data = std::make_shared<DATA>();
    else if (m_data.use_count() != 1)
        m_data = std::make_shared<DATA>(*m_data);
    return *m_data;
}

int CGroupNames::AddRow(const QString& name, int type) {
    DATA& data = MutableData();
    GroupNameRow row;
    row.Name = name;
    row.Type = type;
    data.Rows.push_back(row);
    return static_cast<int>(data.Rows.size()) - 1;
}

int CGroupNames::AddEntry(int row, const GroupNameEntry& entry) {
    RowAt(row, true, kAddEntryRow); // checked before the copy
    DATA& data = MutableData();
    GroupNameRow& r = row == kGroupHeadRow ? data.Head : data.Rows[std::size_t(row)];
    r.Entries.push_back(entry);
    return static_cast<int>(r.Entries.size()) - 1;
}

void CGroupNames::SetRow(int row, const QString& name, int type) {
    RowAt(row, false, kSetRowRow);
    GroupNameRow& r = MutableData().Rows[std::size_t(row)];
    r.Name = name;
    r.Type = type;
}

// The index is tested on the block as it stands, so a bad one throws without cloning a shared
// block. A clone has the same sizes, so the test still holds for the write.
void CGroupNames::SetEntry(int row, int index, const GroupNameEntry& entry) {
    if (!InRange(index, RowAt(row, false, kSetEntryRow).Entries.size()))
        BadIndex(kSetEntryIndex);
    MutableData().Rows[std::size_t(row)].Entries[std::size_t(index)] = entry;
}
