#pragma once
// What the subject store keeps of each subject for sorting, from the first
// use until the subject changes: its sort-key text and the collation keys of
// the texts a sort compares. The store drops a subject's entry when its
// details, label, key or home folder change or it is removed, and every
// entry at the job-state reset and when the subject tag codes change.
#include <QCollatorSortKey>
#include <QHash>
#include <QString>

#include <optional>
#include <unordered_map>

struct KeptSubjectSortKeys {
    // The texts a sort compares through collation keys.
    enum Text { SortKey, Label, Caption0, Caption1, Caption256, TextCount };

    std::optional<QString> sortText; // the store's GetSubjectSortKey
    std::optional<QCollatorSortKey> collationKeys[TextCount];
};

class SubjectSortKeyCache {
public:
    // Null when nothing is kept for the id.
    KeptSubjectSortKeys* Find(const QString& subjectId) {
        const auto found = m_entries.find(subjectId);
        return found == m_entries.end() ? nullptr : &found->second;
    }
    // The entry of the id, made empty when there is none. Entries stay where
    // they are until they are dropped.
    KeptSubjectSortKeys& Entry(const QString& subjectId) { return m_entries[subjectId]; }

    // Named as the container the store kept before, so that its drops read alike.
    void erase(const QString& subjectId) { m_entries.erase(subjectId); }
    void clear() { m_entries.clear(); }

private:
    // By the id text as the store hands it out, as the store's records are.
    struct IdHash {
        size_t operator()(const QString& id) const { return qHash(id); }
    };
    std::unordered_map<QString, KeptSubjectSortKeys, IdHash> m_entries;
};
