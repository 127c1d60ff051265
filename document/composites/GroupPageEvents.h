/*
 * Carries the news of a group page change from the code that makes it to the handlers of the
 * event. Each type copies its constructor arguments into public members, so an event stays valid
 * when the caller's values go away. The page id is in all of them; a few add the data that goes
 * with the change.
 */
#pragma once
// Events of the job's group pages. A change of an existing page fires
// GroupChangedEvent first, then the specific event; the name rows writer
// fires GroupNamesChangedEvent first.
#include "base/Event.h"
#include "document/composites/GroupPageRecords.h"

#include <QString>

class AddGroupEvent : public Event {
public:
    AddGroupEvent(const QString& pageId, const QString& folderId) : pageId(pageId), folderId(folderId) {}
    QString pageId;
    QString folderId;
};
class RemoveGroupEvent : public Event {
public:
    explicit RemoveGroupEvent(const QString& pageId) : pageId(pageId) {}
    QString pageId;
};
class GroupChangedEvent : public Event {
public:
    explicit GroupChangedEvent(const QString& pageId) : pageId(pageId) {}
    QString pageId;
};
class GroupNameChangedEvent : public Event {
public:
    explicit GroupNameChangedEvent(const QString& pageId) : pageId(pageId) {}
    QString pageId;
};
class GroupImagesChangedEvent : public Event {
public:
    GroupImagesChangedEvent(const QString& pageId, const GroupPageImages& images) : pageId(pageId), images(images) {}
    QString pageId;
    GroupPageImages images;
};
class GroupVersionsChangedEvent : public Event {
public:
    GroupVersionsChangedEvent(const QString& pageId, const GroupPageVersions& versions)
        : pageId(pageId), versions(versions) {}
    QString pageId;
    GroupPageVersions versions;
};
// Has no rows in it: a handler that needs them asks the store by pageId. The writer updates the
// cached page before it fires this.
class GroupNamesChangedEvent : public Event {
public:
    explicit GroupNamesChangedEvent(const QString& pageId) : pageId(pageId) {}
    QString pageId;
};
