// Family sets: their records, and moving families between them. The empty
// set id stands for "no set" everywhere.
#include "base/sql/Server.h"
#include "document/families/FamilyEvents.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/families/FamilyStore.h"
#include "document/details/DetailOps.h"
#include "document/images/ImageOps.h"
#include "document/job/JobOps.h"
#include "document/orders/OrderOps.h"
#include "document/sql/TheDocumentSQLHelpers.h"

#include <algorithm>

using namespace storesql;

// Reads the job's sets when the cached map is stale and otherwise returns at once. The getters for
// sets call it first, while the writers only touch a map that is not stale.
void FamilyStore::LoadFamilySets() {
    if (!m_families.setsStale)
        return;
    auto statement = m_statements->Prepare("SELECT FamilySetID,FamilySetKey,Name FROM FamilySets WHERE JobID=?");
    BindAll(*statement, {sql::Value(JobId())});
    auto row = statement->Execute();
    // Filled aside and moved in after the last row, so a read that throws halfway leaves the old
    // map and the stale flag as they were.
    ObjectIdMap<FamilySetInfo> sets;
    sql::Value value;
    while (row->Next()) {
        FamilySetInfo info;
        if (row->Get(0, &value))
            info.Id = value.ToString();
        if (row->Get(1, &value))
            info.FamilySetKey = value.ToString();
        if (row->Get(2, &value))
            info.Name = value.ToString();
        sets[info.Id] = info;
    }
    m_families.sets = std::move(sets);
    m_families.setsStale = false;
}

IdList FamilyStore::GetFamilySets() {
    LoadFamilySets();
    IdList ids;
    for (const auto& entry : m_families.sets)
        ids.append(entry.first);
    return ids;
}

QString FamilyStore::AddFamilySet(const QString& name) {
    FamilySetInfo info;
    info.Name = name;
    return AddFamilySet(info);
}

QString FamilyStore::AddFamilySet(const FamilySetInfo& input) {
    sql::Server& server = m_statements->Connection();
    // A key passed in is kept, which lets a caller carry over an existing one.
    const QString key = input.FamilySetKey.isEmpty() ? MakeRandomCode() : input.FamilySetKey;
    auto insert = server.Prepare("INSERT INTO FamilySets (JobID,FamilySetKey,Name) VALUES (?,?,?)");
    BindAll(*insert, {sql::Value(JobId()), Text(key), Text(input.Name)});
    insert->Execute();
    // Must be read before anything else is inserted on this connection, or it would name another
    // row.
    const QString id = m_statements->GetLastInsertIdText();
    // The key is read back so that the cache holds what the table stored, even if that differs
    // from the text sent. A SELECT does not change LAST_INSERT_ID(), so it still names the new
    // set.
    auto read = m_statements->Prepare("SELECT FamilySetKey FROM FamilySets WHERE FamilySetID=LAST_INSERT_ID()");
    const QString storedKey = ReadFirstText(*read->Execute());
    // A stale map is left alone, because the next load replaces it and brings the new row along.
    if (!m_families.setsStale) {
        FamilySetInfo record = input;
        record.Id = id;
        record.FamilySetKey = storedKey;
        m_families.sets[id] = record;
    }
    AddFamilySetEvent added(id);
    FireEvent(added);
    return id;
}

void FamilyStore::RemoveFamilySet(const QString& setId) {
    auto statement = m_statements->Prepare("DELETE FROM FamilySets WHERE FamilySetID=?");
    BindAll(*statement, {IdOrNull(setId)});
    statement->Execute();
    if (!m_families.setsStale)
        m_families.sets.erase(setId);
    // The set's families are read again: the database has left them without a
    // set, so the list of families without one is read again too.
    m_families.familiesOfSet.EraseFirst(setId);
    // These families lose their cached set. GetFamilySet then reads each again by itself, since
    // the bulk read runs only once.
    m_families.setOfFamily.EraseValue(setId);
    m_families.familiesOfSet.EraseFirst(QString());
    // Only the removal is reported; no MoveFamilyEvent follows for the families that were in the
    // set.
    RemoveFamilySetEvent removed(setId);
    FireEvent(removed);
}

void FamilyStore::RenameFamilySet(const QString& setId, const QString& name) {
    auto statement = m_statements->Prepare("UPDATE FamilySets SET Name=? WHERE FamilySetID=?");
    BindAll(*statement, {Text(name), Text(setId)});
    statement->Execute();
    if (!m_families.setsStale) {
        auto found = m_families.sets.find(setId);
        // An id missing from the map adds nothing, so a rename cannot create a half-filled record.
        if (found != m_families.sets.end())
            found->second.Name = name;
    }
    RenameFamilySetEvent renamed(setId);
    FireEvent(renamed);
}

FamilySetInfo FamilyStore::GetFamilySetInfo(const QString& setId) {
    LoadFamilySets();
    auto found = m_families.sets.find(setId);
    return found == m_families.sets.end() ? FamilySetInfo() : found->second;
}

QString FamilyStore::GetFamilySetName(const QString& setId) {
    return GetFamilySetInfo(setId).Name;
}

QString FamilyStore::GetFamilySetKey(const QString& setId) {
    return GetFamilySetInfo(setId).FamilySetKey;
}

// Updates the table and the loaded map alike, but fires no event; the caller learns the new key
// from the return value.
QString FamilyStore::NewFamilySetKey(const QString& setId) {
    const QString key = MakeRandomCode();
    auto statement = m_statements->Prepare("UPDATE FamilySets SET FamilySetKey=? WHERE FamilySetID=?");
    BindAll(*statement, {Text(key), Text(setId)});
    statement->Execute();
    if (!m_families.setsStale) {
        auto found = m_families.sets.find(setId);
        if (found != m_families.sets.end())
            found->second.FamilySetKey = key;
    }
    return key;
}

// An empty setId lists the families without a set.
IdList FamilyStore::GetFamiliesOfSet(const QString& setId) {
    return GetGroupMembers(*m_statements, {"Families", "FamilyID", "FamilySetID"}, JobId(), setId,
                           m_families.familiesOfSet, m_families.setOfFamily);
}

QString FamilyStore::GetFamilySet(const QString& familyId) {
    if (const QString* loaded = m_families.setOfFamily.Find(familyId))
        return *loaded;
    if (!m_families.familyRowsRead)
        ReadJobFamilyRows();
    // Catches families the bulk read did not cover and those whose entry RemoveFamilySet dropped.
    if (!m_families.setOfFamily.Has(familyId)) {
        auto statement = m_statements->Prepare("SELECT FamilySetID FROM Families WHERE FamilyID=?");
        BindAll(*statement, {IdOrNull(familyId)});
        m_families.setOfFamily.Assign(familyId, ReadFirstText(*statement->Execute()));
    }
    return m_families.setOfFamily.Get(familyId);
}

void FamilyStore::MoveFamilyToSet(const QString& familyId, const QString& setId) {
    // Fetched before the update, because afterwards the old set could no longer be read, and both
    // its cached list and the event need it.
    const QString previous = GetFamilySet(familyId);
    if (previous == setId)
        return;
    auto statement = m_statements->Prepare("UPDATE Families SET FamilySetID=? WHERE FamilyID=?");
    BindAll(*statement, {IdOrNull(setId), IdOrNull(familyId)});
    statement->Execute();
    m_families.setOfFamily.Assign(familyId, setId);
    // Only loaded lists are changed. A family going from no set to set 5 leaves the list under the
    // empty id and joins that of 5; a list not yet loaded will be read complete later.
    if (m_families.familiesOfSet.Has(previous))
        m_families.familiesOfSet.Unlink(previous, familyId);
    if (m_families.familiesOfSet.Has(setId))
        m_families.familiesOfSet.Link(setId, familyId);
    MoveFamilyEvent moved(familyId, previous, setId);
    FireEvent(moved);
    FireEvents<FamilyEvent>();
}

IdList FamilyStore::GetSubjectFamiliesInSet(const QString& subjectId, const QString& setId) {
    // Ordered by name, then id, code unit by code unit (capitals first).
    IdList inSet;
    for (const QString& id : GetSubjectFamilies(subjectId))
        if (GetFamilySet(id) == setId)
            inSet.append(id);
    // Nothing to sort, so the look-up of the names is saved.
    if (inSet.size() < 2)
        return inSet;
    std::vector<std::pair<QString, QString>> families;
    // The id is appended to the name to decide between equal names. It compares as text: two
    // families named Bo with ids 7 and 12 give Bo7 and Bo12, and Bo12 comes first because 1 sorts
    // before 7.
    for (const QString& id : inSet)
        families.emplace_back(GetFamilyName(id) + id, id);
    std::sort(families.begin(), families.end());
    IdList ids;
    for (const auto& family : families) {
        // Keeps each id once, at its first place in the order.
        if (!ids.contains(family.second))
            ids.append(family.second);
    }
    return ids;
}

// With several families outside any set, the first in sorted order is taken; with none, the result
// is empty.
QString FamilyStore::GetSubjectFamilyWithoutSet(const QString& subjectId) {
    const IdList ids = GetSubjectFamiliesInSet(subjectId, QString());
    return ids.isEmpty() ? QString() : ids.first();
}

bool FamilyStore::HasSubjectFamilyWithoutSet(const QString& subjectId) {
    return !GetSubjectFamiliesInSet(subjectId, QString()).isEmpty();
}
