#pragma once
// Events of the production queues: the queue list, the pages of a queue,
// the queue sort and pack set, typed keys for the queue views, and what the
// page loader meets for the first time (delivery codes, printers).
#include "base/Event.h"

#include <QString>

// ---- The queue list ------------------------------------------------------------

class QueuesEvent : public Event {
public:
    explicit QueuesEvent(const QString& queueId) : queueId(queueId) {}
    QString queueId; // empty: the job's default queue
};
class QueuesAddedEvent : public QueuesEvent {
public:
    using QueuesEvent::QueuesEvent;
};
// Follows QueuesAddedEvent: the list of queues has grown.
class NewQueuesEvent : public Event {};
class QueuesSelectedEvent : public QueuesEvent {
public:
    using QueuesEvent::QueuesEvent;
};

class PackSetSelectedEvent : public Event {
public:
    explicit PackSetSelectedEvent(const QString& packSetId) : packSetId(packSetId) {}
    QString packSetId;
};

// ---- Pages of a queue --------------------------------------------------------------

class QueueEvent : public Event {
public:
    QueueEvent(const QString& queueId, const QString& pageId) : queueId(queueId), pageId(pageId) {}
    QString queueId; // the page's queue; empty: the job's default queue
    QString pageId;
};
class QueueAddEvent : public QueueEvent {
public:
    using QueueEvent::QueueEvent;
};
// The page's layout, item, copies, object or content changed.
class QueueChangeEvent : public QueueEvent {
public:
    using QueueEvent::QueueEvent;
};
// The page left its queue.
class QueueRemoveEvent : public QueueEvent {
public:
    using QueueEvent::QueueEvent;
};
// The page was held or released, or marked done or not done.
class QueueStatusEvent : public QueueEvent {
public:
    using QueueEvent::QueueEvent;
};

class QueueSortChangeEvent : public Event {};

// A character typed in the main window that no control took.
class QueueKeyEvent : public Event {
public:
    QueueKeyEvent(int character, bool shift, int count) : character(character), shift(shift), count(count) {}
    int character;
    bool shift;
    int count;
};

// ---- Met for the first time while loading a page (announced once per job) ----------

class OrderDeliveryCodeEvent : public Event {
public:
    explicit OrderDeliveryCodeEvent(const QString& code) : code(code) {}
    QString code;
};
class ProductPrinterEvent : public Event {
public:
    ProductPrinterEvent(const QString& printerId, const QString& name) : printerId(printerId), name(name) {}
    QString printerId;
    QString name;
};
class ProductPrinterFamilyEvent : public Event {
public:
    ProductPrinterFamilyEvent(const QString& printerFamilyId, const QString& name)
        : printerFamilyId(printerFamilyId), name(name) {}
    QString printerFamilyId;
    QString name;
};
