#pragma once
// Events of the open job as a whole, raised on the document's event source.
#include "base/Event.h"

#include <QString>
#include <QStringList>

#include <memory>

// Job lifecycle.
class FileEvent : public Event {};
class FileNewEvent : public FileEvent {};
class FileOpenEvent : public FileEvent {};
class FileClosingEvent : public FileEvent {};
class FileCloseEvent : public FileEvent {};
class FileFreezeEvent : public FileEvent {};
class FileUnfreezeEvent : public FileEvent {};

// Asked before a refresh; a sink sets veto to refuse it.
class FileOkToRefreshEvent : public Event {
public:
    bool veto = false;
};
class FileRefreshBeginEvent : public Event {};
class FileRefreshEvent : public Event {};
class FileRefreshEndEvent : public Event {};

class TemplateFolderEvent : public Event {
public:
    explicit TemplateFolderEvent(const QString& folder) : folder(folder) {}
    QString folder;
};

// Selection of an object of the job (barcode input, find dialogs).
class ObjectSelectEvent : public Event {
public:
    ObjectSelectEvent(const QString& key, int number) : key(key), number(number) {}
    int flags = 0;
    QString key;
    std::shared_ptr<QStringList> moreKeys = std::make_shared<QStringList>();
    int number;
};
class ImageSelectEvent : public Event {
public:
    explicit ImageSelectEvent(const QString& key) : key(key) {}
    int flags = 0;
    QString key;
    std::shared_ptr<QStringList> moreKeys = std::make_shared<QStringList>();
    int number = 1;
};
// number 2: the subject itself was selected; 3: reached through an image's match.
class ItemSelectEvent : public ObjectSelectEvent {
public:
    ItemSelectEvent(const QString& key, int number) : ObjectSelectEvent(key, number) {}
};
class OrderSelectEvent : public ObjectSelectEvent {
public:
    explicit OrderSelectEvent(const QString& key) : ObjectSelectEvent(key, 2) {}
};

// Detail field definitions, job details and settings.
class DetailFileFieldsChangedEvent : public Event {};
class DetailFoldersFieldsChangedEvent : public Event {};
class DetailItemsFieldsChangedEvent : public Event {};
class DetailFamiliesFieldsChangedEvent : public Event {};
class DetailImagesFieldsChangedEvent : public Event {};
class ChangeFileEvent : public Event {};
class AspectRatiosChangeEvent : public Event {};
class PropertiesChangeEvent : public Event {};
class HeightSettingsChangeEvent : public Event {};

// A print run starts / has ended.
class PrePrintEvent : public Event {};
class PostPrintEvent : public Event {};
