/*
 * Holds the version records of a group page in memory and answers questions about them. Append
 * hands out ids and fills both the order list and the id map, so each id in the order has an
 * entry. Positions, ids and codes are looked up through GetById in the end, and it returns copies,
 * so changing a result leaves the collection as it was.
 */
#include "document/composites/GroupPageRecords.h"

bool GroupPageVersion::HasContent() const {
    return !Code.isEmpty() || !Description.isEmpty() || !PageLayout.isEmpty() || !NameFormat.isEmpty() || ExcludeOnline;
}

bool GroupPageVersion::operator==(const GroupPageVersion& o) const {
    // Code is compared with its case here, unlike in FindByCode.
    return Code == o.Code && Description == o.Description && PageLayout == o.PageLayout && NameFormat == o.NameFormat &&
           ExcludeOnline == o.ExcludeOnline;
}

int GroupPageVersions::Append(const GroupPageVersion& version) {
    // Counting up before use makes the first id 1, which keeps 0 free for the base version.
    const int id = ++m_lastId;
    m_order.push_back(id);
    m_versions[id] = version;
    return id;
}

GroupPageVersion GroupPageVersions::GetAt(int position) const {
    if (position < 0 || static_cast<std::size_t>(position) >= m_order.size())
        return GroupPageVersion();
    return GetById(m_order[std::size_t(position)]);
}

GroupPageVersion GroupPageVersions::GetById(int id) const {
    if (id == 0)
        return Base;
    const auto found = m_versions.find(id);
    return found == m_versions.end() ? GroupPageVersion() : found->second;
}

int GroupPageVersions::FindByCode(const QString& code) const {
    if (code.isEmpty())
        return 0;
    for (int id : m_order)
        if (QString::compare(GetById(id).Code, code, Qt::CaseInsensitive) == 0)
            return id;
    return 0;
}

bool GroupPageVersions::HasContent(const QString& code) const {
    return GetById(FindByCode(code)).HasContent();
}

int GroupPageVersions::PositionCount() const {
    // With an empty base and two coded versions the result is 3, as the base still takes position
    // 0.
    if (!Base.HasContent() && m_order.empty())
        return 0;
    return 1 + static_cast<int>(m_order.size());
}

bool GroupPageVersions::operator==(const GroupPageVersions& o) const {
    if (!(Base == o.Base) || m_order.size() != o.m_order.size())
        return false;
    // Compares by position; the ids themselves do not count.
    for (std::size_t i = 0; i < m_order.size(); ++i)
        if (!(GetById(m_order[i]) == o.GetById(o.m_order[i])))
            return false;
    return true;
}
