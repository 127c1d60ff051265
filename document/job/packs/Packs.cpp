/*
 * Holds the packs, plate layouts and pack sets as three independent lists and answers look-ups in
 * them. The packs and plate layouts share the templates below: FindByRef turns a reference into a
 * position, and At checks that position before a record is handed out. Names, paths and codes are
 * compared without regard to case. A position stays meaningful only until records are removed or a
 * list is cleared.
 */
#include "document/job/packs/Packs.h"

#include <algorithm>
#include <stdexcept>

namespace {

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

template <class Record>
int FindByRef(const QList<Record>& records, const PackRef& ref) {
    // The index comes back without a range check: index 7 over three records gives 7. Whoever
    // reads the record has to go through At.
    if (ref.IsNameEmpty())
        return ref.Index;
    for (int i = 0; i < records.size(); ++i) {
        if (SameName(records[i].Name, ref.Name))
            return i;
    }
    return -1;
}

template <class Record>
void AddOrReplace(QList<Record>& records, const Record& record) {
    // With index -1 a record without a name finds nothing, so nameless records are appended and
    // never replace one another.
    const int at = FindByRef(records, PackRef{-1, record.Name});
    // A replaced record keeps its place, so positions of the other records stay valid.
    if (at >= 0 && !record.Name.isEmpty())
        records[at] = record;
    else
        records.append(record);
}

// The record found for ref (what names its kind in the message); throws
// std::out_of_range, naming what was asked for, when none was found.
template <class Record>
const Record& At(const QList<Record>& records, int index, const char* what, const PackRef& ref) {
    if (index < 0 || index >= records.size()) {
        const QString asked =
                ref.IsNameEmpty() ? QStringLiteral("number %1").arg(ref.Index) : QStringLiteral("\"%1\"").arg(ref.Name);
        throw std::out_of_range(QStringLiteral("The job's templates have no %1 %2").arg(what, asked).toStdString());
    }
    return records.at(index);
}

template <class Record>
std::pair<int, QString> CountByCode(const QList<Record>& records, const QString& code) {
    std::pair<int, QString> found{0, QString()};
    for (const Record& record : records) {
        if (!SameName(record.Key, code))
            continue;
        // The count is still 0 only at the first match, so the name is taken once. Keys "A", "b",
        // "a" with code "a" give 2 and the name of the first record.
        if (found.first++ == 0)
            found.second = record.Name;
    }
    return found;
}

} // namespace

void CPacks::CSet::AddInclude(const QString& layout, const QString& description, const QString& keyCode) {
    m_includes.append(Include{layout, description, keyCode});
}

void CPacks::AddPack(const PackRecord& record) {
    AddOrReplace(m_packs, record);
}

void CPacks::AddPlateLayout(const PlateLayoutRecord& record) {
    AddOrReplace(m_plateLayouts, record);
}

// Sets are appended without a look at their names, so loading them again needs ClearPackSets
// first.
void CPacks::AddPackSet(const CSet& set) {
    m_packSets.append(set);
}

void CPacks::ClearPacks() {
    m_packs.clear();
}

void CPacks::ClearPlateLayouts() {
    m_plateLayouts.clear();
}

void CPacks::ClearPackSets() {
    m_packSets.clear();
}

void CPacks::RemoveByPath(const QString& path) {
    const auto ofPath = [&](const auto& record) { return SameName(record.Path, path); };
    // The records behind a removed one move up, so positions found earlier must be looked up
    // again.
    m_packs.erase(std::remove_if(m_packs.begin(), m_packs.end(), ofPath), m_packs.end());
    m_plateLayouts.erase(std::remove_if(m_plateLayouts.begin(), m_plateLayouts.end(), ofPath), m_plateLayouts.end());
}

int CPacks::FindPack(const PackRef& ref) const {
    return FindByRef(m_packs, ref);
}

int CPacks::FindPlateLayout(const PackRef& ref) const {
    return FindByRef(m_plateLayouts, ref);
}

bool CPacks::HasPlateLayout(const PackRef& ref) const {
    if (ref.Index == -1 && ref.IsNameEmpty())
        return true;
    return FindPlateLayout(ref) != -1;
}

// The reference points into the list and does not outlast a change to it; KeepPack serves callers
// that hold the record longer.
const CPacks::PackRecord& CPacks::GetPack(const PackRef& ref) const {
    return At(m_packs, FindPack(ref), "pack", ref);
}

KeptRecord<CPacks::PackRecord> CPacks::KeepPack(int index) const {
    if (index == -1)
        return {};
    // Checked here because the handle itself looks into the list only when it is read.
    At(m_packs, index, "pack", PackRef{index, QString()});
    return {m_packs, index};
}

KeptRecord<CPacks::PlateLayoutRecord> CPacks::KeepPlateLayout(int index) const {
    if (index == -1)
        return {};
    At(m_plateLayouts, index, "plate layout", PackRef{index, QString()});
    return {m_plateLayouts, index};
}

const CPacks::PlateLayoutRecord& CPacks::GetPlateLayout(const PackRef& ref) const {
    // Static because the method returns a reference, which must outlive the call.
    static const PlateLayoutRecord none;
    if (ref.Index == -1 && ref.IsNameEmpty())
        return none;
    return At(m_plateLayouts, FindPlateLayout(ref), "plate layout", ref);
}

std::pair<int, QString> CPacks::CountPacksByCode(const QString& code) const {
    return CountByCode(m_packs, code);
}

std::pair<int, QString> CPacks::CountPlateLayoutsByCode(const QString& code) const {
    return CountByCode(m_plateLayouts, code);
}
