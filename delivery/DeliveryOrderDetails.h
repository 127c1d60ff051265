#pragma once
// The delivery queue's reads on the job database: the shared queue table
// and one order's digital components. The order tables' owner
// (document/orders/OrderTables.h) fills the queue and takes orders out.
#include "delivery/DeliveryOrderEntry.h"

namespace sql {
class Server;
} // namespace sql

// At most limit queued orders, ordered by (sequence, order id); no components.
std::vector<DeliveryOrderEntry> ReadDeliveryQueue(sql::Server& connection, int limit);

// One order's digital components and its queue state.
struct DeliveryOrderDetails {
    bool found = false;     // the order still has digital components
    bool delivered = false; // its e-mail was requested (a DigitalDelivery row)
    DeliveryOrderEntry entry;
};
DeliveryOrderDetails ReadDeliveryOrder(sql::Server& connection, int orderId);
