#pragma once
// Object ids: the text keys of job entities, decimal numbers or other texts
// side by side. ObjectIdLess is the one ordering of every id-keyed map,
// sorted key list and cache.
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

class Archive;

// Numbers (up to 10 characters that convert as an unsigned 32-bit decimal
// number, as the C library's unsigned conversion reads them) sort by value
// before all other texts; other texts sort case-sensitively by UTF-16 code
// units. "7" and "007" are equivalent.
bool ObjectIdLess(const QString& a, const QString& b);

struct ObjectIdCompare {
    bool operator()(const QString& a, const QString& b) const { return ObjectIdLess(a, b); }
};

using ObjectIdSet = std::set<QString, ObjectIdCompare>;
template <typename T>
using ObjectIdMap = std::map<QString, T, ObjectIdCompare>;

// An id read once for hashed look-ups: two keys are equal exactly when
// ObjectIdLess puts neither id before the other ("7" and "007" are one key).
class ObjectIdKey {
public:
    explicit ObjectIdKey(const QString& id);

    // The id's number, when the id is a number.
    bool IsNumber() const { return m_isNumber; }
    std::uint32_t Number() const { return m_number; }

    bool operator==(const ObjectIdKey& other) const {
        return m_isNumber == other.m_isNumber && (m_isNumber ? m_number == other.m_number : m_text == other.m_text);
    }
    bool operator!=(const ObjectIdKey& other) const { return !(*this == other); }

    struct Hash {
        std::size_t operator()(const ObjectIdKey& key) const;
    };

private:
    bool m_isNumber = false;
    std::uint32_t m_number = 0;
    QString m_text; // other ids than numbers
};

template <typename T>
using ObjectIdHashMap = std::unordered_map<ObjectIdKey, T, ObjectIdKey::Hash>;

// A set of object ids that copies share until one of them changes it
// (copy-on-write): copying a record that holds one costs no copy of its ids.
class SharedObjectIdSet {
public:
    using const_iterator = ObjectIdSet::const_iterator;

    SharedObjectIdSet() : m_ids(std::make_shared<ObjectIdSet>()) {}

    const ObjectIdSet& Ids() const { return *m_ids; }
    const_iterator begin() const { return m_ids->begin(); }
    const_iterator end() const { return m_ids->end(); }
    bool empty() const { return m_ids->empty(); }
    std::size_t size() const { return m_ids->size(); }
    std::size_t count(const QString& id) const { return m_ids->count(id); }

    void insert(const QString& id) { Detach().insert(id); }
    std::size_t erase(const QString& id) { return count(id) ? Detach().erase(id) : 0; }
    void clear() { m_ids = std::make_shared<ObjectIdSet>(); }

    // The holders of this set's ids, itself included.
    long UseCount() const { return m_ids.use_count(); }

    bool operator==(const SharedObjectIdSet& other) const { return m_ids == other.m_ids || *m_ids == *other.m_ids; }
    bool operator!=(const SharedObjectIdSet& other) const { return !(*this == other); }

private:
    ObjectIdSet& Detach() {
        if (m_ids.use_count() > 1)
            m_ids = std::make_shared<ObjectIdSet>(*m_ids);
        return *m_ids;
    }

    std::shared_ptr<ObjectIdSet> m_ids;
};

// The ids as a set. Each id's number is read once and the set is filled in
// order, instead of comparing texts on every insert; of equivalent ids the
// first stays.
ObjectIdSet ToObjectIdSet(const QStringList& ids);

// The record of an id: the version word 0x0100, then the id as a string.
void WriteObjectId(Archive& archive, const QString& id);
// Throws Archive::BadSchema when the major version is not 1.
void ReadObjectId(Archive& archive, QString& id);

// The label table of a composite page: labels by id, and the ids by label
// ignoring case. Every non-empty label has exactly one reverse entry.
struct ObjectLabels {
    struct NoCaseLess {
        bool operator()(const QString& a, const QString& b) const {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        }
    };

    ObjectIdMap<QString> forward;
    std::multimap<QString, QString, NoCaseLess> reverse;
};

// Sets the label of an id; a null or empty label removes the id's entries
// (an id that had no entry is left with an empty one).
void SetObjectText(ObjectLabels& table, const QString& id, const QString& label);
// The ids whose label equals the given one ignoring case.
std::shared_ptr<ObjectIdSet> FindAllNoCase(const ObjectLabels& table, const QString& label);
