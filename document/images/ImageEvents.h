#pragma once
// The events of the image store: changes of images and of their matches.
// Listeners tell them apart by class; image events carry the image reference
// (the ImageID as decimal text) and the image's number (its 1-based position
// in its type's list, -1 where the raiser does not compute it).
#include "base/Event.h"

#include <QString>

#include <cstdint>

// Base of the image events.
class ImageEvent : public Event {
public:
    ImageEvent(QString reference, std::int32_t number) : reference(std::move(reference)), number(number) {}
    QString reference;
    std::int32_t number;
};

// Base of the per-image edit events; deferred is set when the database write
// of the change waits for the flush.
class ImageDeferredEvent : public ImageEvent {
public:
    ImageDeferredEvent(QString reference, std::int32_t number, bool deferred)
        : ImageEvent(std::move(reference), number), deferred(deferred) {}
    bool deferred;
};

// Base of the match events.
class MatchEvent : public Event {
public:
    explicit MatchEvent(QString reference) : reference(std::move(reference)) {}
    QString reference;
};

// ---- Image events -------------------------------------------------------------

class ImageAddedEvent : public ImageEvent {
public:
    ImageAddedEvent(QString reference, std::int32_t number, bool flag)
        : ImageEvent(std::move(reference), number), flag(flag) {}
    bool flag; // false from every add
};

class ImageReplacedEvent : public ImageEvent {
public:
    using ImageEvent::ImageEvent;
};

// Mask and background links, details, extras.
class ImageChangedEvent : public ImageEvent {
public:
    using ImageEvent::ImageEvent;
};

// Before the row is deleted; the number is the one before the deletion.
class ImageRemovingEvent : public ImageEvent {
public:
    using ImageEvent::ImageEvent;
};

// The last step of a deletion; the number is the one the image had.
class ImageRemovedEvent : public ImageEvent {
public:
    using ImageEvent::ImageEvent;
};

class ImageRetouchedEvent : public ImageEvent {
public:
    using ImageEvent::ImageEvent;
};

// IsOff, IsTagged, IsInLab or Preference changed.
class ImageStatusEvent : public ImageEvent {
public:
    using ImageEvent::ImageEvent;
};

// ---- Per-image edit events ----------------------------------------------------------

// viewKey is empty for the image's own crop.
class ImageCropScaleChangeEvent : public ImageDeferredEvent {
public:
    ImageCropScaleChangeEvent(QString reference, std::int32_t number, bool deferred, QString viewKey)
        : ImageDeferredEvent(std::move(reference), number, deferred), viewKey(std::move(viewKey)) {}
    QString viewKey;
};

class ImageViewChangeEvent : public ImageDeferredEvent {
public:
    ImageViewChangeEvent(QString reference, std::int32_t number, bool deferred, QString viewKey)
        : ImageDeferredEvent(std::move(reference), number, deferred), viewKey(std::move(viewKey)) {}
    QString viewKey;
};

class ImageColorCorrectChangeEvent : public ImageDeferredEvent {
public:
    using ImageDeferredEvent::ImageDeferredEvent;
};

class ImageChromaKeyChangeEvent : public ImageDeferredEvent {
public:
    using ImageDeferredEvent::ImageDeferredEvent;
};

class ImageRotationChangeEvent : public ImageDeferredEvent {
public:
    using ImageDeferredEvent::ImageDeferredEvent;
};

class ImageMarksChangeEvent : public ImageDeferredEvent {
public:
    using ImageDeferredEvent::ImageDeferredEvent;
};

class ImageFaceChangeEvent : public ImageDeferredEvent {
public:
    using ImageDeferredEvent::ImageDeferredEvent;
};

// ---- Job-wide image events (no ImageEvent) --------------------------------------------

// A view set was added, renamed or removed.
class ImageViewsChangeEvent : public Event {};

// A folder-image link changed.
class ImageFolderEvent : public Event {
public:
    ImageFolderEvent(QString reference, QString folderKey)
        : reference(std::move(reference)), folderKey(std::move(folderKey)) {}
    QString reference;
    QString folderKey;
};

// A folder's own image was set.
class ImageForFolderEvent : public Event {
public:
    ImageForFolderEvent(QString folderKey, QString reference)
        : folderKey(std::move(folderKey)), reference(std::move(reference)) {}
    QString folderKey;
    QString reference;
};

// The draft (preview) size of an image type changed.
class ImageDraftSizeChanged : public Event {};

// Start and end of duplicating or importing images; failed is set when the
// operation failed.
class ImageImportStartEvent : public Event {};
class ImageImportStopEvent : public Event {
public:
    explicit ImageImportStopEvent(std::int32_t failed) : failed(failed) {}
    std::int32_t failed;
};

// ---- Match events ---------------------------------------------------------------------

// next: the image that follows the new one (duplicates); empty from an add.
class MatchAddedEvent : public MatchEvent {
public:
    MatchAddedEvent(QString reference, QString next) : MatchEvent(std::move(reference)), next(std::move(next)) {}
    QString next;
};

class MatchChangedEvent : public MatchEvent {
public:
    using MatchEvent::MatchEvent;
};

class MatchRemovedEvent : public MatchEvent {
public:
    using MatchEvent::MatchEvent;
};

class MatchedWithEvent : public MatchEvent {
public:
    using MatchEvent::MatchEvent;
};

class UnmatchingWithEvent : public MatchEvent {
public:
    using MatchEvent::MatchEvent;
};

class MatchImageAddedEvent : public Event {
public:
    explicit MatchImageAddedEvent(std::int32_t number) : number(number) {}
    std::int32_t number;
};

// Before and after a run of matches is shifted.
class MatchMovingEvent : public Event {};
class MatchMovedEvent : public Event {};

// The job's monitor-mismatched flag changed.
class MonitorMismatchedChanged : public Event {};
