/*
 * Defines the messages by which the order store tells of changes. The sender fills an event
 * through its constructor, which copies the arguments into public members, and hands it to
 * FireEvent(), as OrderStore does for identified items and changed customers. The members are keys
 * and references to objects, not records, so a receiver that needs more has to read it from the
 * store.
 */
#pragma once
// Events of the order store: orders, order items, pre-orders, customers and
// retouches. Each carries only its payload.
#include "base/Event.h"
#include "document/ObjectRef.h"

#include <QString>

// IdentifyOrderItem() raises this after the decision is stored and the item's queue pages are
// removed, but before it rethrows a cache failure. A receiver can therefore meet an order cache
// that is marked stale.
class OrderItemIdentifiedEvent : public Event {
public:
    OrderItemIdentifiedEvent(const QString& orderKey, const QString& orderItemKey, int status, const ObjectRef& target)
        : orderKey(orderKey), orderItemKey(orderItemKey), status(status), target(target) {}
    QString orderKey;
    QString orderItemKey;
    int status;
    ObjectRef target; // as the caller passed it
};
class ObjectOrderChangeEvent : public Event {
public:
    ObjectOrderChangeEvent(const ObjectRef& object, const QString& preOrderSetId)
        : object(object), preOrderSetId(preOrderSetId) {}
    ObjectRef object;
    QString preOrderSetId; // empty for pre-orders outside any set
};
class ObjectRetouchChangeEvent : public Event {
public:
    // explicit keeps an ObjectRef from being converted to an event unasked.
    explicit ObjectRetouchChangeEvent(const ObjectRef& object) : object(object) {}
    ObjectRef object;
};
class OrderItemChangedEvent : public Event {
public:
    OrderItemChangedEvent(const QString& orderKey, const QString& orderItemKey)
        : orderKey(orderKey), orderItemKey(orderItemKey) {}
    QString orderKey;
    QString orderItemKey;
};
// The begin and end events carry no data; their type alone is the message.
class ProcessOrdersBeginEvent : public Event {};
class ProcessOrdersEndEvent : public Event {};
class AddOrderSetEvent : public Event {
public:
    explicit AddOrderSetEvent(const QString& setId) : setId(setId) {}
    QString setId;
};
class RemoveOrderSetEvent : public Event {
public:
    explicit RemoveOrderSetEvent(const QString& setId) : setId(setId) {}
    QString setId;
};
class RenameOrderSetEvent : public Event {
public:
    explicit RenameOrderSetEvent(const QString& setId) : setId(setId) {}
    QString setId;
};
class MoveOrderSetEvent : public Event {
public:
    // The target comes before the source. Both are QString, so swapped arguments would still
    // compile.
    MoveOrderSetEvent(const QString& targetSetId, const QString& sourceSetId)
        : targetSetId(targetSetId), sourceSetId(sourceSetId) {}
    QString targetSetId;
    QString sourceSetId; // empty: the pre-orders outside any set
};
// UpdateCustomer() raises this once the row, the cached record and the key index hold the new
// values, but before the customer's queue pages are reassigned.
class CustomerChangeEvent : public Event {
public:
    CustomerChangeEvent(const QString& customerId, const QString& customerKey)
        : customerId(customerId), customerKey(customerKey) {}
    QString customerId;
    // The key after the change; the earlier key is not carried.
    QString customerKey;
};
