// The order store: construction, the job-state reset, the notes of the
// entity stores and the queue operations not built yet.
#include "document/orders/OrderStore.h"

#include "base/Exception.h"

OrderStore::OrderStore(StoreContext& context) : SqlStore(context) {
    context.OnJobStateReset([this] { m_orders.Reset(); });
}

void OrderStore::MarkOrdersStale() {
    m_orders.orders.stale = true;
    m_orders.orderIdsStale = true;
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

IdList OrderStore::FindObjectQueuePages(const ObjectRef&, const QString&) {
    return {};
}

void OrderStore::AssignDigitalPageCustomer(const QString&) {
    throw CMyException(E_NOTIMPL, QStringLiteral("AssignDigitalPageCustomer is not available yet"));
}
