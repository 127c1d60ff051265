#pragma once
// COrderCache: every order of the open job by order key, with an index from
// order item key to (order key, position in the order's item list). The
// item index is built on first use and then follows insert and erase.
#include "document/orders/OrderRecords.h"

#include <QString>

#include <map>
#include <utility>

class COrderCache {
public:
    using ItemPlace = std::pair<QString, int>; // order key, item position

    bool contains(const QString& orderKey) const { return m_orders.count(orderKey) != 0; }
    // Throws std::invalid_argument for an absent key.
    OrderRecord& operator[](const QString& orderKey);
    // Keeps a record already stored under the key (and its indexed items).
    void insert(const OrderRecord& order);
    // Throws std::invalid_argument for an absent key.
    void erase(const QString& orderKey);
    // Throws std::invalid_argument for an item that no cached order holds.
    ItemPlace find_order_item(const QString& orderItemKey);
    // Empties the orders and the item index; the flags stay.
    void Clear();

    const std::map<QString, OrderRecord>& Orders() const { return m_orders; }

    bool stale = true;

private:
    std::map<QString, OrderRecord> m_orders;
    std::map<QString, ItemPlace> m_items;
    bool m_itemsIndexed = false;
};
