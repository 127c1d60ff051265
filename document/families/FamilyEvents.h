/*
 * Carries notices of changes to families and family sets to whoever listens. An event holds ids at
 * most, so a handler that needs a name, a member or a folder asks the store for it. The member,
 * folder and set operations of FamilyStore fire these after the database write and the cache
 * update they report, so such a look-up sees the new state.
 */
#pragma once
// Events of the job's families and family sets. The specific event comes
// first, then the payload-less FamilyEvent, then FolderEvent where folder
// links changed.
#include "base/Event.h"

#include <QString>

class AddFamilyEvent : public Event {
public:
    explicit AddFamilyEvent(const QString& familyId) : familyId(familyId) {}
    QString familyId;
};
class RemoveFamilyEvent : public Event {
public:
    explicit RemoveFamilyEvent(const QString& familyId) : familyId(familyId) {}
    QString familyId;
};
class RenameFamilyEvent : public Event {
public:
    explicit RenameFamilyEvent(const QString& familyId) : familyId(familyId) {}
    QString familyId;
};
class ChangeFamilyEvent : public Event {
public:
    explicit ChangeFamilyEvent(const QString& familyId) : familyId(familyId) {}
    QString familyId;
};
class FamilyTagsEvent : public Event {
public:
    explicit FamilyTagsEvent(const QString& familyId) : familyId(familyId) {}
    QString familyId;
};
class FamilyEvent : public Event {};

class AddFamilySetEvent : public Event {
public:
    explicit AddFamilySetEvent(const QString& setId) : setId(setId) {}
    QString setId;
};
class RemoveFamilySetEvent : public Event {
public:
    explicit RemoveFamilySetEvent(const QString& setId) : setId(setId) {}
    QString setId;
};
class RenameFamilySetEvent : public Event {
public:
    explicit RenameFamilySetEvent(const QString& setId) : setId(setId) {}
    QString setId;
};
// MoveFamilyToSet fires this only when the set really changes. An empty id means no set: a family
// put into its first set, 5, gives an empty oldSetId and newSetId 5.
class MoveFamilyEvent : public Event {
public:
    MoveFamilyEvent(const QString& familyId, const QString& oldSetId, const QString& newSetId)
        : familyId(familyId), oldSetId(oldSetId), newSetId(newSetId) {}
    QString familyId;
    QString oldSetId;
    QString newSetId;
};

// Members of a family.
class FamilyItemsEvent : public Event {
public:
    explicit FamilyItemsEvent(const QString& familyId) : familyId(familyId) {}
    QString familyId;
};

// Folder links of a family.
class FamilyFolderEvent : public Event {
public:
    FamilyFolderEvent(const QString& familyId, const QString& folderId) : familyId(familyId), folderId(folderId) {}
    QString familyId;
    // Empty when SetFamilyHomeFolder has cleared the home folder, so a handler must not take it
    // for an existing folder.
    QString folderId;
};
// Adds no data to its base; the type alone tells a new link from a removed one.
class FamilyAddFolderEvent : public FamilyFolderEvent {
public:
    using FamilyFolderEvent::FamilyFolderEvent;
};
class FamilyRemoveFolderEvent : public FamilyFolderEvent {
public:
    using FamilyFolderEvent::FamilyFolderEvent;
};
