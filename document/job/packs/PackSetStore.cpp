// The template catalogue and the laboratory-wide pack sets of its packs.
#include "document/job/packs/PackSetStore.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/job/packs/DesignCatalogue.h"
#include "document/job/packs/Packs.h"
#include "document/sql/StatementCache.h"

#include <vector>

// Defined here, where CDesigns is a complete type, as destroying the owned catalogue requires.
PackSetStoreState::PackSetStoreState() = default;
PackSetStoreState::~PackSetStoreState() = default;

PackSetStore::PackSetStore(StoreContext& context) : SqlStore(context) {}

// ---------------------------------------------------------------------------
// Template catalogue

CDesigns* PackSetStore::GetDesigns() {
    // Created on first use and kept. If Create throws, Designs stays empty and the next call tries
    // again.
    if (!m_packSets.Designs) {
        m_packSets.Designs = CDesigns::Create();
        m_packSets.PackSetsStale = true; // a new catalogue has no pack sets yet
    }
    return m_packSets.Designs.get();
}

CPacks* PackSetStore::GetPacks() {
    // Must come before the flag is tested, since GetDesigns sets it when it creates a catalogue.
    CPacks* packs = GetDesigns()->GetPacks();
    if (m_packSets.PackSetsStale) {
        // The flag falls only after the load, so a load that throws is repeated on the next call.
        LoadPackSets(*packs);
        m_packSets.PackSetsStale = false;
    }
    return packs;
}

bool PackSetStore::HasPack(const QString& name) {
    return GetPacks()->HasPack(PackRef{-1, name});
}

QString PackSetStore::GetPackDisplayName(const QString& name) {
    return GetPacks()->GetPack(PackRef{-1, name}).DisplayName;
}

bool PackSetStore::HasPlateLayout(const QString& name) {
    return GetPacks()->HasPlateLayout(PackRef{-1, name});
}

// ---------------------------------------------------------------------------
// Pack sets

void PackSetStore::LoadPackSets(CPacks& packs) {
    // Replaces the sets already there. Each set is completed from its rows before it is added to
    // the collection.
    packs.ClearPackSets();
    // Ordered by set id within equal sequences, so that the rows of one set
    // always come together.
    auto statement = m_statements->Prepare(
            "SELECT Sets.PackSetID,Sets.Sequence,Sets.Description, "
            "Includes.Sequence,Includes.Layout,Includes.Description,Includes.KeyCode "
            "FROM PackSets AS Sets LEFT OUTER JOIN PackSetIncludes AS Includes ON Sets.PackSetID=Includes.PackSetID "
            "WHERE JobID IS NULL ORDER BY Sets.Sequence,Sets.PackSetID,Includes.Sequence");
    auto result = statement->Execute();
    std::vector<CPacks::CSet> sets;
    QString lastId;
    sql::Value value;
    // The shared value is reset before each read, so a column that delivers nothing cannot show
    // the previous column's text.
    const auto text = [&](unsigned column) {
        value = sql::Value();
        result->Get(column, &value);
        return value.ToCString();
    };
    while (result->Next()) {
        const QString id = text(0);
        // Rows with ids A, A, B give two sets; the empty() test makes the first row open one even
        // if its id is empty, like lastId.
        if (sets.empty() || id != lastId) {
            CPacks::CSet set;
            set.Name = id;
            set.Description = text(2);
            sets.push_back(set);
            lastId = id;
        }
        // NULL here marks a set without includes, which the outer join still returns as one row.
        if (result->Get(3, nullptr))
            sets.back().AddInclude(text(4), text(5), text(6));
    }
    for (const CPacks::CSet& set : sets)
        packs.AddPackSet(set);
}
