#pragma once
// Events of the job's folders. The specific event comes first, then the
// payload-less FolderEvent.
#include "base/Event.h"

#include <QString>

class AddFolderEvent : public Event {
public:
    explicit AddFolderEvent(const QString& folderId) : folderId(folderId) {}
    QString folderId;
};
class RemoveFolderEvent : public Event {
public:
    explicit RemoveFolderEvent(const QString& folderId) : folderId(folderId) {}
    QString folderId;
};
class MoveFolderEvent : public Event {
public:
    MoveFolderEvent(const QString& folderId, const QString& oldParentId, const QString& newParentId)
        : folderId(folderId), oldParentId(oldParentId), newParentId(newParentId) {}
    QString folderId;
    QString oldParentId;
    QString newParentId;
};
class RenameFolderEvent : public Event {
public:
    explicit RenameFolderEvent(const QString& folderId) : folderId(folderId) {}
    QString folderId;
};
class ChangeFolderEvent : public Event {
public:
    explicit ChangeFolderEvent(const QString& folderId) : folderId(folderId) {}
    QString folderId;
};
class FolderChangedEvent : public Event {
public:
    explicit FolderChangedEvent(const QString& folderId) : folderId(folderId) {}
    QString folderId;
};
class FolderTagsEvent : public Event {
public:
    explicit FolderTagsEvent(const QString& folderId) : folderId(folderId) {}
    QString folderId;
};
// Folders or folder membership may have changed.
class FolderEvent : public Event {};
