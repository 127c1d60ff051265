#pragma once
// Events of the production queues.
#include "base/Event.h"

#include <QString>

class QueueEvent : public Event {};

// A page left its queue.
class QueueRemoveEvent : public QueueEvent {
public:
    QueueRemoveEvent(const QString& queueId, const QString& pageId) : queueId(queueId), pageId(pageId) {}
    QString queueId; // empty: the job's default queue
    QString pageId;
};
