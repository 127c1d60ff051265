/*
 * Holds id lists and relations in memory so that stores can answer look-ups without a query. Each
 * relation pairs a forward map for reading with a reverse map for clean-up, and a change to one
 * must be mirrored in the other, or a later erase would miss entries. In KeyRelation and
 * LabelIndex a forward entry also marks its key as loaded, so the read methods look up without
 * creating one.
 */
#include "document/sql/KeyRelations.h"

#include <algorithm>

namespace {

// One shared empty set lets Get return a reference on a miss without inserting an entry, which
// would make the key look loaded.
const ObjectIdSet& EmptySet() {
    static const ObjectIdSet empty;
    return empty;
}

// Removes b from the set stored under a, when there is one.
void RemoveFrom(ObjectIdMap<ObjectIdSet>& map, const QString& a, const QString& b) {
    auto it = map.find(a);
    if (it != map.end())
        it->second.erase(b);
}

} // namespace

// --- KeyList ---------------------------------------------------------------

void KeyList::Append(const QString& id) {
    m_ids.append(id);
    m_dirty = true;
}

const QStringList& KeyList::Sorted() {
    if (m_dirty) {
        // Texts that ObjectIdLess holds equivalent ("7", "007") keep a fixed
        // order among themselves, and repeats of one text end up side by side.
        std::sort(m_ids.begin(), m_ids.end(), [](const QString& a, const QString& b) {
            if (ObjectIdLess(a, b))
                return true;
            if (ObjectIdLess(b, a))
                return false;
            return a < b;
        });
        // Whole texts are compared here, so "7", "007", "7" sorts to "007", "7", "7" and ends as
        // "007", "7": both spellings of the object stay.
        m_ids.erase(std::unique(m_ids.begin(), m_ids.end()), m_ids.end());
        m_dirty = false;
    }
    return m_ids;
}

void KeyList::Clear() {
    m_ids.clear();
    m_dirty = false;
}

// --- KeyRelation -----------------------------------------------------------

bool KeyRelation::Has(const QString& a) const {
    return m_forward.count(a) != 0;
}

const ObjectIdSet& KeyRelation::Get(const QString& a) const {
    auto it = m_forward.find(a);
    return it == m_forward.end() ? EmptySet() : it->second;
}

const ObjectIdSet* KeyRelation::Find(const QString& a) const {
    auto it = m_forward.find(a);
    return it == m_forward.end() ? nullptr : &it->second;
}

// Operator [] creates a missing entry, so linking also makes a count as loaded. Code that has not
// read a's partners must test Has first, as LinkWhereLoaded does.
void KeyRelation::Link(const QString& a, const QString& b) {
    m_forward[a].insert(b);
    m_reverse[b].insert(a);
}

void KeyRelation::Unlink(const QString& a, const QString& b) {
    auto it = m_forward.find(a);
    if (it == m_forward.end() || it->second.erase(b) == 0)
        return;
    RemoveFrom(m_reverse, b, a);
}

// Walks a's own partner set to find the reverse sets to shrink, so the forward entry must go last.
// Afterwards a counts as not loaded, unlike after Unlink.
void KeyRelation::EraseFirst(const QString& a) {
    auto it = m_forward.find(a);
    if (it == m_forward.end())
        return;
    for (const QString& b : it->second)
        RemoveFrom(m_reverse, b, a);
    m_forward.erase(it);
}

void KeyRelation::EraseSecond(const QString& b) {
    auto it = m_reverse.find(b);
    if (it == m_reverse.end())
        return;
    // The forward sets stay even when this empties them, so those first ids remain loaded.
    for (const QString& a : it->second)
        RemoveFrom(m_forward, a, b);
    m_reverse.erase(it);
}

void KeyRelation::MarkLoadedEmpty(const QString& a) {
    m_forward.emplace(a, ObjectIdSet());
}

void KeyRelation::Clear() {
    m_forward.clear();
    m_reverse.clear();
}

// --- KeyAssignment ---------------------------------------------------------

bool KeyAssignment::Has(const QString& key) const {
    return m_forward.count(key) != 0;
}

const QString& KeyAssignment::Get(const QString& key) const {
    static const QString empty;
    auto it = m_forward.find(key);
    return it == m_forward.end() ? empty : it->second;
}

const QString* KeyAssignment::Find(const QString& key) const {
    auto it = m_forward.find(key);
    return it == m_forward.end() ? nullptr : &it->second;
}

void KeyAssignment::DropReverse(const QString& key, const QString& value) {
    auto it = m_reverse.find(value);
    if (it == m_reverse.end())
        return;
    it->second.erase(key);
    // An assignment has no loaded-but-empty state, so a value that lost its last key leaves no
    // reverse entry behind.
    if (it->second.empty())
        m_reverse.erase(it);
}

void KeyAssignment::Assign(const QString& key, const QString& value) {
    auto it = m_forward.find(key);
    if (it != m_forward.end()) {
        // The old value must leave the reverse map before it is overwritten, since it is what
        // leads to the right set. Moving key 5 from "A" to "B" takes 5 out of A's set, stores "B",
        // then adds 5 to B's set.
        DropReverse(key, it->second);
        it->second = value;
    } else {
        m_forward.emplace(key, value);
    }
    m_reverse[value].insert(key);
}

void KeyAssignment::Erase(const QString& key) {
    auto it = m_forward.find(key);
    if (it == m_forward.end())
        return;
    DropReverse(key, it->second);
    m_forward.erase(it);
}

void KeyAssignment::EraseValue(const QString& value) {
    auto it = m_reverse.find(value);
    if (it == m_reverse.end())
        return;
    for (const QString& key : it->second)
        m_forward.erase(key);
    m_reverse.erase(it);
}

void KeyAssignment::Clear() {
    m_forward.clear();
    m_reverse.clear();
}

// --- LabelIndex ------------------------------------------------------------

bool LabelIndex::ContainsLabel(const QString& label) const {
    return m_forward.count(label) != 0;
}

const ObjectIdSet& LabelIndex::Get(const QString& label) const {
    auto it = m_forward.find(label);
    return it == m_forward.end() ? EmptySet() : it->second;
}

void LabelIndex::MarkLoadedEmpty(const QString& label) {
    m_forward.emplace(label, ObjectIdSet());
}

void LabelIndex::Add(const QString& label, const QString& id) {
    m_forward[label].insert(id);
    m_reverse[id].insert(label);
}

// Adding to an unloaded label would create an entry with just this id, and FindByLabel would then
// skip its query and miss the others.
void LabelIndex::AddIfLoaded(const QString& label, const QString& id) {
    if (!label.isEmpty() && ContainsLabel(label))
        Add(label, id);
}

void LabelIndex::EraseId(const QString& id) {
    auto it = m_reverse.find(id);
    if (it == m_reverse.end())
        return;
    for (const QString& label : it->second) {
        auto entry = m_forward.find(label);
        if (entry != m_forward.end())
            entry->second.erase(id);
    }
    m_reverse.erase(it);
}

void LabelIndex::Clear() {
    m_forward.clear();
    m_reverse.clear();
}

// The sides are tested separately. With a=5 loaded in forward and b=9 not loaded in backward, 5
// gains partner 9 and backward gets no entry, so 9 can still be read in full later.
void LinkWhereLoaded(KeyRelation& forward, KeyRelation& backward, const QString& a, const QString& b) {
    if (forward.Has(a))
        forward.Link(a, b);
    if (backward.Has(b))
        backward.Link(b, a);
}

void UnlinkWhereLoaded(KeyRelation& forward, KeyRelation& backward, const QString& a, const QString& b) {
    if (forward.Has(a))
        forward.Unlink(a, b);
    if (backward.Has(b))
        backward.Unlink(b, a);
}
