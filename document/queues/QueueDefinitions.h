#pragma once
// The definition of a production queue and CQueues, a list of them that
// shares its data between copies until one of them is changed.
#include <QString>

#include <map>
#include <memory>
#include <vector>

#include "base/archive/ObjectId.h"

struct QueueDefinition {
    QString Id; // empty: the job's default queue
    QString Description;
    QString PackSetId; // empty: none
};

class CQueues {
public:
    struct DATA {
        // In the order added; a repeated id is listed again.
        std::vector<std::unique_ptr<QueueDefinition>> entries;
        // By id, the first entry of an id.
        ObjectIdMap<const QueueDefinition*> byId;
    };

    CQueues() = default;

    void Add(const QString& id, const QString& description, const QString& packSetId);
    int GetCount() const;
    // The entry at the position, and the first entry of an id (null for none).
    const QueueDefinition& At(int index) const;
    const QueueDefinition* Find(const QString& id) const;

    // The data to change: a copy first when another list shares it.
    DATA& MutableData();
    // The data to read (empty data when there is none yet).
    const DATA& Data() const;

private:
    mutable std::shared_ptr<DATA> m_data;
};
