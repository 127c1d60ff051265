#pragma once
// The text of what was pre-ordered for an entity, read from the order store.
#include "document/ObjectRef.h"

#include <QString>

class OrderOps;

// The entity's pre-orders in one pre-order set (an empty id: those in no
// set), each item as its code, copies and options, with the mark of the
// order a customer was made for before it; "*": those in no set, then each
// set's under its name. Empty when the store cannot answer.
QString PreOrdersText(OrderOps& orders, const ObjectRef& object, const QString& setFilter);
