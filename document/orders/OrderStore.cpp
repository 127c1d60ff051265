// The order store: construction, the job-state reset and the notes of the
// entity stores.
#include "document/orders/OrderStore.h"

OrderStore::OrderStore(StoreContext& context) : SqlStore(context) {}

void OrderStore::ResetState() {
    m_orders.Reset();
}

void OrderStore::MarkOrdersStale() {
    m_orders.orders.stale = true;
    m_orders.orderIdsStale = true;
}

void OrderStore::NoteOrderCustomerRewritten() {
    MarkOrdersStale();
    m_orders.customerIds.clear();
    m_orders.customers.clear();
    MarkPreOrdersStale();
}

void OrderStore::NoteOrdersEntityRemoved(const ObjectRef& entity) {
    // The removal deleted the entity's order items: cached orders and the
    // index of identified items no longer match the database.
    m_orders.orders.stale = true;
    m_orders.entityItemsStale = true;
    m_orders.entityItems.clear();
    m_orders.orderedTemplates.clear();
    m_orders.orderedOptions.clear();
    if (entity.kind == ObjectKindSubject)
        ForgetSubjectInterests(entity.key);
}
