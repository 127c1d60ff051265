#pragma once
// Events of the job's composite pages. A change of an existing page fires
// CompositeChangedEvent first, then the specific event.
#include "base/Event.h"
#include "document/composites/CompositeRecords.h"

#include <QString>

class AddCompositeEvent : public Event {
public:
    explicit AddCompositeEvent(const QString& pageId) : pageId(pageId) {}
    QString pageId;
};
class RemoveCompositeEvent : public Event {
public:
    explicit RemoveCompositeEvent(const QString& pageId) : pageId(pageId) {}
    QString pageId;
};
class CompositeChangedEvent : public Event {
public:
    explicit CompositeChangedEvent(const QString& pageId) : pageId(pageId) {}
    QString pageId;
};
class CompositeNameChangedEvent : public Event {
public:
    explicit CompositeNameChangedEvent(const QString& pageId) : pageId(pageId) {}
    QString pageId;
};
class CompositeItemsChangedEvent : public Event {
public:
    CompositeItemsChangedEvent(const QString& pageId, const CompositeObjects& objects)
        : pageId(pageId), objects(objects) {}
    QString pageId;
    CompositeObjects objects;
};
class CompositeVersionsChangedEvent : public Event {
public:
    CompositeVersionsChangedEvent(const QString& pageId, const CompositeVersions& versions)
        : pageId(pageId), versions(versions) {}
    QString pageId;
    CompositeVersions versions;
};
