#pragma once
// Relationships between two kinds of ids with a text on each pair (a subject
// related to a folder as "Parent"), kept from one side: id to (partner to
// text), with the reverse index that finds every id listing a partner. An id
// is loaded once it has a forward entry, even an empty one.
#include "base/archive/ObjectId.h"

#include <QString>
#include <QStringList>

class SubjectRelationshipMap {
public:
    using Partners = ObjectIdMap<QString>;

    bool Has(const QString& id) const { return m_forward.count(id) != 0; }
    // The id's partners with their texts; empty when the id is not loaded.
    const Partners& Get(const QString& id) const;
    QStringList PartnersOf(const QString& id) const;
    // Whether the loaded id lists the partner; text receives the pair's text.
    bool Find(const QString& id, const QString& partner, QString* text = nullptr) const;

    void MarkLoadedEmpty(const QString& id);
    // Creates the entries as needed.
    void Set(const QString& id, const QString& partner, const QString& text);
    // Only when the id is loaded.
    void RemovePair(const QString& id, const QString& partner);
    // The id with all its pairs.
    void RemoveId(const QString& id);
    // The partner from every loaded id that lists it.
    void RemovePartner(const QString& partner);
    void Clear();

private:
    ObjectIdMap<Partners> m_forward;
    ObjectIdMap<ObjectIdSet> m_reverse; // partner -> ids that list it
};
