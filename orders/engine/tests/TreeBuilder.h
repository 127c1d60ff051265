/*
 * Builds a QuenvarOrderTree in memory, so that a test needs no database. Calls go from the top
 * down, an order, then its items, then their components, since a child looks its parent up with
 * at(), which throws std::out_of_range when the parent is missing. An item takes its job from its
 * order, and the parents' key lists grow in the order of the calls.
 */
#pragma once
// A small order tree written out by a test: orders, items and components
// with the fields the sort, the walks and the commands read.
#include "orders/engine/QuenvarOrderTree.h"

#include <QDateTime>

struct TreeBuilder {
    QuenvarOrderTree tree;

    TreeBuilder& Order(const QString& key, int jobId, const QString& created, const QString& orderKey = QString(),
                       const QString& customerKey = QString(), const QString& lastname = QString()) {
        QuenvarOrderEntry& order = tree.orders[key];
        order.OrderID = key.toInt();
        // Without an order key given, order 7 gets O7.
        order.OrderKey = orderKey.isEmpty() ? "O" + key : orderKey;
        order.JobID = jobId;
        order.Order.OrderKey = order.OrderKey;
        order.Order.OrderCreated = QDateTime::fromString(created, Qt::ISODate);
        order.Address.CustomerKey = customerKey;
        order.Address.Lastname = lastname;
        return *this;
    }
    // The item joins its order's items at the end; its index is its place.
    QuenvarItemEntry& Item(const QString& key, const QString& orderKey, const QString& subjectId = QString(),
                           const QString& homeFolderId = QString()) {
        QuenvarItemEntry& item = tree.items[key];
        QuenvarOrderEntry& order = tree.orders.at(orderKey);
        item.OrderItemID = key.toInt();
        item.OrderKey = orderKey;
        item.Index = order.ItemKeys.size();
        item.SubjectID = subjectId;
        item.HomeFolderID = homeFolderId;
        item.JobID = order.JobID;
        order.ItemKeys << key;
        return item;
    }
    QuenvarComponent& Component(const QString& key, const QString& itemKey, int type, int copies = 1, int dpi = 0,
                                int status = 1) {
        QuenvarComponent& component = tree.components[key];
        component.ItemKey = itemKey;
        component.ProductType = type;
        component.Copies = copies;
        component.DigitalDPI = dpi;
        component.Status = status;
        const QString orderKey = tree.items.at(itemKey).OrderKey;
        // Index counts through the whole order, not the item: the third component added to an
        // order gets 2, whichever item it joins. The new entry is already in the map and is left
        // out of the count by its key.
        component.Index = 0;
        for (const auto& entry : tree.components)
            if (entry.first != key && tree.items.at(entry.second.ItemKey).OrderKey == orderKey)
                ++component.Index;
        tree.items.at(itemKey).ComponentKeys << key;
        return component;
    }
};
