// CQueues: copy on write over shared data.
#include "document/queues/QueueDefinitions.h"

void CQueues::Add(const QString& id, const QString& description, const QString& packSetId) {
    DATA& data = MutableData();
    data.entries.push_back(std::make_unique<QueueDefinition>(QueueDefinition{id, description, packSetId}));
    // The map points at the entry owned by the vector. An id already present keeps its first
    // entry, so Find ignores later repeats.
    data.byId.emplace(id, data.entries.back().get());
}

int CQueues::GetCount() const {
    return static_cast<int>(Data().entries.size());
}

const QueueDefinition& CQueues::At(int index) const {
    // Throws std::out_of_range for a bad index; a negative one turns into a huge size and is
    // caught too.
    return *Data().entries.at(static_cast<std::size_t>(index));
}

const QueueDefinition* CQueues::Find(const QString& id) const {
    const auto& byId = Data().byId;
    const auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
}

CQueues::DATA& CQueues::MutableData() {
    if (!m_data) {
        m_data = std::make_shared<DATA>();
    } else if (m_data.use_count() > 1) {
        auto copy = std::make_shared<DATA>();
        for (const auto& entry : m_data->entries) {
            copy->entries.push_back(std::make_unique<QueueDefinition>(*entry));
            // The map is rebuilt because the old pointers lead to the other list's entries, which
            // may be destroyed before this copy.
            copy->byId.emplace(entry->Id, copy->entries.back().get());
        }
        m_data = std::move(copy);
    }
    return *m_data;
}

// Creates the empty data on first read, hence the mutable member.
const CQueues::DATA& CQueues::Data() const {
    if (!m_data)
        m_data = std::make_shared<DATA>();
    return *m_data;
}
