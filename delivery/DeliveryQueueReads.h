#pragma once
// The delivery queue's statements on the job database: filling the shared
// queue table, reading it, reading one order's digital components and
// taking an order out of the queue.
#include "delivery/DeliveryQueueEntries.h"

namespace sql {
class Server;
} // namespace sql

// Adds every order that carries digital products and was not delivered yet,
// numbered after the queue's largest sequence; a queued order keeps its
// sequence.
void AddDigitalOrdersToQueue(sql::Server& connection);
// At most limit queued orders, ordered by (sequence, order id); no components.
std::vector<DeliveryOrderEntry> ReadDeliveryQueue(sql::Server& connection, int limit);

// One order's digital components and its queue state.
struct DeliveryOrderDetails {
    bool found = false;     // the order still has digital components
    bool delivered = false; // its e-mail was requested (a DigitalDelivery row)
    DeliveryOrderEntry entry;
};
DeliveryOrderDetails ReadDeliveryOrder(sql::Server& connection, int orderId);
void RemoveFromDeliveryQueue(sql::Server& connection, int orderId);
