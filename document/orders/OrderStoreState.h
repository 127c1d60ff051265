#pragma once
// The SQL back-end's caches of orders, customers and tickets. Loaded lazily
// and kept in step with the back-end's own writes; Reset empties it all at
// the job-state reset.
#include "document/orders/OrderCache.h"
#include "document/orders/OrderOps.h"
#include "document/sql/KeyRelations.h"

#include <map>
#include <set>
#include <utility>

struct OrderStoreState {
    COrderCache orders;

    std::map<QString, QString> orderIds; // order key -> OrderID
    bool orderIdsStale = true;

    // The order items identified to each entity: (order key, item position).
    std::map<ObjectRef, std::set<std::pair<QString, int>>> entityItems;
    bool entityItemsStale = true;

    // What was ordered for an entity, per product type.
    std::map<std::pair<ObjectRef, int>, OrderedTemplates> orderedTemplates;
    std::map<std::pair<ObjectRef, int>, OrderedProductOptions> orderedOptions;

    // Customers: key -> id ("" for a key that names none), records by id.
    std::map<QString, QString, NoCaseTextLess> customerIds;
    ObjectIdMap<CustomerRecord> customers;

    // Tickets: the job's ticket ids, key -> id ("" for none), records by id,
    // and the interests in both directions (ticket -> subjects, subject ->
    // tickets); an entry present is complete.
    KeyList tickets;
    bool ticketsStale = true;
    std::map<QString, QString, NoCaseTextLess> ticketIds;
    ObjectIdMap<TicketRecord> ticketRecords;
    KeyRelation ticketInterests;
    KeyRelation subjectTickets;

    // The job's offer, loaded for offerId; stale also when the job's offer
    // id is no longer the one it was loaded for.
    OfferRecord offer;
    bool offerStale = true;
    int offerId = 0;
    std::map<QString, QString> offerDescriptions; // offer key -> description
    std::map<QString, PackageInfo> packages;      // package key -> summary

    // Pre-orders: set names; every line by set, customer, entity and
    // pre-order; the same by entity (kind and id); prices per set and entity.
    ObjectIdMap<QString> preOrderSetNames;
    bool preOrderSetNamesStale = true;
    ObjectIdMap<ObjectIdMap<std::map<ObjectRef, PreOrderLines>>> preOrders;
    bool preOrdersStale = true;
    std::map<ObjectRef, ObjectPreOrders> entityPreOrders;
    bool entityPreOrdersStale = true;
    std::map<std::pair<QString, ObjectRef>, CY> preOrderPrices;

    // Whether an entity awaits retouching, as read or last set here.
    std::map<ObjectRef, bool> retouchPending;

    void Reset() { *this = OrderStoreState(); }
};
