/*
 * Keeps packs, plate layouts and pack sets in lists and resolves references to the first two
 * through one shared lookup.
 */
#include "document/job/Packs.h"

namespace {

template <class Record>
int FindByRef(const QList<Record>& records, const PackRef& ref) {
    if (ref.Name.isEmpty())
        return ref.Index;
    for (int i = 0; i < records.size(); ++i) {
        // The first match wins when names differ only in case.
        if (records[i].Name.compare(ref.Name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

void CPacks::CSet::AddInclude(const QString& layout, const QString& description, const QString& keyCode) {
    m_includes.append(Include{layout, description, keyCode});
}

int CPacks::FindPack(const PackRef& ref) const {
    return FindByRef(m_packs, ref);
}

int CPacks::FindPlateLayout(const PackRef& ref) const {
    return FindByRef(m_plateLayouts, ref);
}

bool CPacks::HasPlateLayout(const PackRef& ref) const {
    // Answered before the lookup, which would give -1 for this reference and so report it missing.
    if (ref.Index == -1 && ref.Name.isEmpty())
        return true;
    return FindPlateLayout(ref) != -1;
}

void CPacks::ClearPackSets() {
    m_packSets.clear();
}

void CPacks::AddPackSet(const CSet& set) {
    m_packSets.append(set);
}
