#pragma once
// The containers of the back-end's entity caches: id lists and two-way
// relations between entity ids. Each relation keeps both directions, so that
// removing an entity finds every entry naming it, and tells a key loaded
// with no partners apart from a key never loaded. They do no database work;
// the owning store decides when to load an entry and which writes update it.
#include "base/archive/ObjectId.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <set>

// The id list of an entity cache: ids appended in any order, read sorted by
// ObjectIdLess and free of duplicates.
class KeyList {
public:
    void Append(const QString& id);
    // Sorts and drops repeated texts (exact comparison) when ids were
    // appended since the last call.
    const QStringList& Sorted();
    void Clear();
    bool IsEmpty() const { return m_ids.isEmpty(); }

private:
    QStringList m_ids;
    bool m_dirty = false;
};

// A many-to-many relation between ids, with both directions. An id is
// loaded once it has a forward entry, even an empty one.
class KeyRelation {
public:
    bool Has(const QString& a) const;
    // a's partners, or an empty set when a is not loaded (no entry is made).
    const ObjectIdSet& Get(const QString& a) const;
    // a's partners, or null when a is not loaded: Has and Get in one look-up.
    const ObjectIdSet* Find(const QString& a) const;
    void Link(const QString& a, const QString& b);
    // Entries that become empty stay, so a stays loaded.
    void Unlink(const QString& a, const QString& b);
    // Drops a as a first id, with every reverse entry that names it.
    void EraseFirst(const QString& a);
    // Drops b as a partner of every loaded id, and b's reverse entry.
    void EraseSecond(const QString& b);
    // Marks a as loaded with no partners; an existing entry stays as it is.
    void MarkLoadedEmpty(const QString& a);
    void Clear();

private:
    ObjectIdMap<ObjectIdSet> m_forward;
    ObjectIdMap<ObjectIdSet> m_reverse;
};

// Removes every entry of a list whose id (idOf(entry)) names the object of
// id under ObjectIdLess ("7" and "007" name the same object).
template <typename List, typename IdOf>
void RemoveObjectId(List& list, const QString& id, IdOf idOf) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const auto& entry) {
                                  const QString entryId = idOf(entry);
                                  return !ObjectIdLess(entryId, id) && !ObjectIdLess(id, entryId);
                              }),
               list.end());
}

// The two-way cache update of one link between a and b, in a relation from
// a's side (forward) and one from b's side (backward): each side changes only
// where its id is loaded, so an id never loaded stays unloaded.
void LinkWhereLoaded(KeyRelation& forward, KeyRelation& backward, const QString& a, const QString& b);
void UnlinkWhereLoaded(KeyRelation& forward, KeyRelation& backward, const QString& a, const QString& b);

// Each id mapped to one value text (the empty text is a value like any
// other), with the ids of each value.
class KeyAssignment {
public:
    bool Has(const QString& key) const;
    // The key's value, or the empty text when it has none.
    const QString& Get(const QString& key) const;
    // The key's value, or null when it has none: Has and Get in one look-up.
    const QString* Find(const QString& key) const;
    // Replaces any earlier value of the key.
    void Assign(const QString& key, const QString& value);
    void Erase(const QString& key);
    // Drops every key that has this value.
    void EraseValue(const QString& value);
    void Clear();

private:
    void DropReverse(const QString& key, const QString& value);

    ObjectIdMap<QString> m_forward;
    ObjectIdMap<ObjectIdSet> m_reverse;
};

// Labels to the ids that carry them; labels compare without regard to case.
// A label is loaded once it has an entry, even an empty one.
class LabelIndex {
public:
    struct NoCaseLess {
        bool operator()(const QString& a, const QString& b) const {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        }
    };
    using LabelSet = std::set<QString, NoCaseLess>;

    bool ContainsLabel(const QString& label) const;
    // The ids carrying the label, or an empty set.
    const ObjectIdSet& Get(const QString& label) const;
    void MarkLoadedEmpty(const QString& label);
    void Add(const QString& label, const QString& id);
    // Adds the id to the label only when that label is loaded (never to the
    // empty label), so a loaded label stays what the database holds.
    void AddIfLoaded(const QString& label, const QString& id);
    // Drops the id from every label it carries; the labels stay loaded.
    void EraseId(const QString& id);
    void Clear();

private:
    std::map<QString, ObjectIdSet, NoCaseLess> m_forward;
    ObjectIdMap<LabelSet> m_reverse;
};
