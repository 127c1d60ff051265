#pragma once
// The production engine's events, raised on the engine's own event source.
// Listeners tell them apart by their exact class; keys are the order tree's
// keys (the decimal text of the row id).
#include "base/Event.h"

#include <QString>

// A refresh: begin, then after the query the end and the refresh itself.
class QuenvarRefreshBeginEvent : public Event {};
class QuenvarRefreshEndEvent : public Event {};
class QuenvarRefreshEvent : public Event {};

class QuenvarStartEvent : public Event {};
class QuenvarStopEvent : public Event {};

// The selection was set: orders, then items, then QuenvarChangeEvent.
class QuenvarOrdersSelectedEvent : public Event {};
class QuenvarItemsSelectedEvent : public Event {};
// Something the Orders screen shows changed; follows the specific event.
class QuenvarChangeEvent : public Event {};
class QuenvarSortEvent : public Event {};

// The settings changed (to every live engine, each followed by
// QuenvarChangeEvent).
class QuenvarPackageIncludeEvent : public Event {};
class QuenvarIncludeItemStripsEvent : public Event {};
class QuenvarItemStripEvent : public Event {};
class QuenvarIncludeOrderHeadersEvent : public Event {};
class QuenvarOrderHeaderEvent : public Event {};
// Declared for listeners that test for it; nothing raises it.
class QuenvarPackageOrderEvent : public Event {};

// One item was read again after it was identified.
class QuenvarOrderItemIdentifiedEvent : public Event {
public:
    QuenvarOrderItemIdentifiedEvent(const QString& orderKey, const QString& itemKey)
        : orderKey(orderKey), itemKey(itemKey) {}
    QString orderKey;
    QString itemKey;
};

class QuenvarPrintedEvent : public Event {
public:
    QuenvarPrintedEvent(const QString& componentKey, const QString& itemKey)
        : componentKey(componentKey), itemKey(itemKey) {}
    QString componentKey;
    QString itemKey;
};
// Items printed whole while the engine was busy (a print run) left the
// unprinted view's tree, with the orders whose last items they were, as
// the engine was released.
class QuenvarPrintedItemsLeftEvent : public Event {};

// An event about one order.
class QuenvarOrderEvent : public Event {
public:
    explicit QuenvarOrderEvent(const QString& orderKey) : orderKey(orderKey) {}
    QString orderKey;
};
class QuenvarRetouchedEvent : public QuenvarOrderEvent {
public:
    using QuenvarOrderEvent::QuenvarOrderEvent;
};
class QuenvarReadNotesEvent : public QuenvarOrderEvent {
public:
    using QuenvarOrderEvent::QuenvarOrderEvent;
};
class QuenvarRemovingEvent : public QuenvarOrderEvent {
public:
    using QuenvarOrderEvent::QuenvarOrderEvent;
};
class QuenvarRemovedEvent : public QuenvarOrderEvent {
public:
    using QuenvarOrderEvent::QuenvarOrderEvent;
};
