/*
 * Stores orders by key and tells in which order, and where in its list, an item sits. The first
 * find_order_item() scans the stored orders to fill the item index, and from then on insert() and
 * erase() change both maps together. Lookups of an absent key throw, so callers test contains()
 * first or handle the exception.
 */
#include "document/orders/OrderCache.h"

#include <stdexcept>

namespace {
const char kLookupError[] = "Invalid argument for CTheDocumentSQL::COrderCache::operator[]()";
const char kItemError[] = "Invalid argument for CTheDocumentSQL::COrderCache::find_order_item()";
} // namespace

// The reference is writable, but the item index stores list positions: reordering or shortening
// Items through it would leave those positions wrong.
OrderRecord& COrderCache::operator[](const QString& orderKey) {
    auto it = m_orders.find(orderKey);
    if (it == m_orders.end())
        throw std::invalid_argument(kLookupError);
    return it->second;
}

void COrderCache::insert(const OrderRecord& order) {
    if (!m_orders.emplace(order.OrderKey, order).second)
        return;
    // Without an index there is nothing to extend; the first lookup scans m_orders and meets this
    // order there.
    if (!m_itemsIndexed)
        return;
    for (int i = 0; i < order.Items.size(); ++i)
        m_items.emplace(order.Items[i].OrderItemKey, ItemPlace(order.OrderKey, i));
}

void COrderCache::erase(const QString& orderKey) {
    auto it = m_orders.find(orderKey);
    if (it == m_orders.end())
        throw std::invalid_argument(kLookupError);
    if (m_itemsIndexed) {
        for (const OrderItemRecord& item : it->second.Items) {
            auto place = m_items.find(item.OrderItemKey);
            // An item key found in two orders is indexed for one of them, so the entry goes only
            // if it points at this order.
            if (place != m_items.end() && place->second.first == orderKey)
                m_items.erase(place);
        }
    }
    m_orders.erase(it);
}

COrderCache::ItemPlace COrderCache::find_order_item(const QString& orderItemKey) {
    if (!m_itemsIndexed) {
        for (const auto& order : m_orders) {
            for (int i = 0; i < order.second.Items.size(); ++i)
                m_items.emplace(order.second.Items[i].OrderItemKey, ItemPlace(order.first, i));
        }
        m_itemsIndexed = true;
    }
    auto it = m_items.find(orderItemKey);
    if (it == m_items.end())
        throw std::invalid_argument(kItemError);
    return it->second;
}

void COrderCache::Clear() {
    // m_itemsIndexed may stay true: an empty index matches an empty order map, and later inserts
    // extend it.
    m_orders.clear();
    m_items.clear();
}
