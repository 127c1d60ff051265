/*
 * Carries the id of a subject, and of a folder where one is involved, from the code that made a
 * change to its listeners. The link and relationship kinds take their constructor and fields from
 * a common base and add no data, so only the event's type tells an add, a set and a removal apart.
 */
#pragma once
// Events of the job's subjects ("items"). The specific event comes first,
// then the payload-less ItemEvent, then FolderEvent where membership changed.
#include "base/Event.h"

#include <QString>

class AddItemEvent : public Event {
public:
    explicit AddItemEvent(const QString& subjectId) : subjectId(subjectId) {}
    QString subjectId;
};
class RemoveItemEvent : public Event {
public:
    explicit RemoveItemEvent(const QString& subjectId) : subjectId(subjectId) {}
    QString subjectId;
};
class ChangeItemEvent : public Event {
public:
    explicit ChangeItemEvent(const QString& subjectId) : subjectId(subjectId) {}
    QString subjectId;
};
class ItemEvent : public Event {};

// Folder links of a subject.
class ItemFolderEvent : public Event {
public:
    ItemFolderEvent(const QString& subjectId, const QString& folderId) : subjectId(subjectId), folderId(folderId) {}
    QString subjectId;
    // Empty when the subject's home folder was cleared, since a home folder change sends the new
    // folder here.
    QString folderId;
};
class ItemAddFolderEvent : public ItemFolderEvent {
public:
    using ItemFolderEvent::ItemFolderEvent;
};
class ItemRemoveFolderEvent : public ItemFolderEvent {
public:
    using ItemFolderEvent::ItemFolderEvent;
};

// Relationships of a subject to a folder.
class ItemRelationshipEvent : public Event {
public:
    ItemRelationshipEvent(const QString& subjectId, const QString& folderId)
        : subjectId(subjectId), folderId(folderId) {}
    QString subjectId;
    // Empty when all relationships of the subject were removed in one step.
    QString folderId;
};
class ItemAddRelationshipEvent : public ItemRelationshipEvent {
public:
    using ItemRelationshipEvent::ItemRelationshipEvent;
};
class ItemSetRelationshipEvent : public ItemRelationshipEvent {
public:
    using ItemRelationshipEvent::ItemRelationshipEvent;
};
class ItemRemoveRelationshipEvent : public ItemRelationshipEvent {
public:
    using ItemRelationshipEvent::ItemRelationshipEvent;
};
