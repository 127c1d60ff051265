#include "orders/engine/QuenvarTreeIndex.h"

#include "orders/engine/QuenvarOrderTree.h"

void QuenvarTreeIndex::Rebuild(const QuenvarOrderTree& tree) {
    Clear();
    m_orders.reserve(tree.orders.size());
    for (const auto& [key, order] : tree.orders)
        m_orders.emplace(ObjectIdKey(key), &order);
    m_items.reserve(tree.items.size());
    for (const auto& [key, item] : tree.items)
        m_items.emplace(ObjectIdKey(key), &item);
}

void QuenvarTreeIndex::Clear() {
    m_orders.clear();
    m_items.clear();
}

const QuenvarOrderEntry* QuenvarTreeIndex::FindOrder(const QString& orderKey) const {
    const auto found = m_orders.find(ObjectIdKey(orderKey));
    return found == m_orders.end() ? nullptr : found->second;
}

const QuenvarItemEntry* QuenvarTreeIndex::FindItem(const QString& itemKey) const {
    const auto found = m_items.find(ObjectIdKey(itemKey));
    return found == m_items.end() ? nullptr : found->second;
}

void QuenvarTreeIndex::SetItem(const QString& itemKey, const QuenvarItemEntry& item) {
    m_items[ObjectIdKey(itemKey)] = &item;
}

void QuenvarTreeIndex::EraseItem(const QString& itemKey) {
    m_items.erase(ObjectIdKey(itemKey));
}

void QuenvarTreeIndex::EraseOrder(const QString& orderKey) {
    m_orders.erase(ObjectIdKey(orderKey));
}
