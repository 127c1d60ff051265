/*
 * Keeps each pair in two maps that must change together: Set writes both, and the removals take a
 * pair out of both. Lookups go through Get and read the forward map only. A forward entry outlives
 * its last partner because its presence marks the id as loaded, while a reverse set is dropped
 * once a removal by id empties it.
 */
#include "document/subjects/SubjectRelationshipMap.h"

const SubjectRelationshipMap::Partners& SubjectRelationshipMap::Get(const QString& id) const {
    static const Partners none;
    const auto it = m_forward.find(id);
    return it == m_forward.end() ? none : it->second;
}

QStringList SubjectRelationshipMap::PartnersOf(const QString& id) const {
    QStringList result;
    for (const auto& pair : Get(id))
        result.append(pair.first);
    return result;
}

bool SubjectRelationshipMap::Find(const QString& id, const QString& partner, QString* text) const {
    const Partners& partners = Get(id);
    const auto it = partners.find(partner);
    if (it == partners.end())
        return false;
    if (text)
        *text = it->second;
    return true;
}

// Creates an empty entry only if there is none; pairs already held stay.
void SubjectRelationshipMap::MarkLoadedEmpty(const QString& id) {
    m_forward[id];
}

void SubjectRelationshipMap::Set(const QString& id, const QString& partner, const QString& text) {
    m_forward[id][partner] = text;
    m_reverse[partner].insert(id);
}

void SubjectRelationshipMap::RemovePair(const QString& id, const QString& partner) {
    const auto it = m_forward.find(id);
    if (it == m_forward.end())
        return;
    // The entry itself stays even when now empty, so Has remains true.
    it->second.erase(partner);
    const auto back = m_reverse.find(partner);
    if (back != m_reverse.end()) {
        back->second.erase(id);
        if (back->second.empty())
            m_reverse.erase(back);
    }
}

void SubjectRelationshipMap::RemoveId(const QString& id) {
    const auto it = m_forward.find(id);
    if (it == m_forward.end())
        return;
    // The id's own partners name the reverse sets to clean, so the forward entry is erased last.
    for (const auto& pair : it->second) {
        const auto back = m_reverse.find(pair.first);
        if (back == m_reverse.end())
            continue;
        back->second.erase(id);
        if (back->second.empty())
            m_reverse.erase(back);
    }
    m_forward.erase(it);
}

void SubjectRelationshipMap::RemovePartner(const QString& partner) {
    const auto back = m_reverse.find(partner);
    if (back == m_reverse.end())
        return;
    // The reverse set names the ids to visit, which spares a walk over all forward entries.
    for (const QString& id : back->second) {
        const auto it = m_forward.find(id);
        if (it != m_forward.end())
            it->second.erase(partner);
    }
    m_reverse.erase(back);
}

void SubjectRelationshipMap::Clear() {
    m_forward.clear();
    m_reverse.clear();
}
