#pragma once
// Hashed look-ups of an order tree's orders and items by key, beside the
// tree's ordered maps: a walk of the whole tree looks every item and order
// up, and a map look-up compares the key with a dozen others. The maps'
// entries stay where they are until erased, so the index points at them; its
// keys are equal exactly when the maps find them equivalent ("7", "007").
#include "base/archive/ObjectId.h"

#include <QString>

struct QuenvarItemEntry;
struct QuenvarOrderEntry;
struct QuenvarOrderTree;

class QuenvarTreeIndex {
public:
    // Indexes every order and item of the tree.
    void Rebuild(const QuenvarOrderTree& tree);
    void Clear();

    // Null when the tree holds no such key.
    const QuenvarOrderEntry* FindOrder(const QString& orderKey) const;
    const QuenvarItemEntry* FindItem(const QString& itemKey) const;

    // For a tree changed in place: an item entered or replaced, an order or
    // item erased.
    void SetItem(const QString& itemKey, const QuenvarItemEntry& item);
    void EraseItem(const QString& itemKey);
    void EraseOrder(const QString& orderKey);

private:
    ObjectIdHashMap<const QuenvarOrderEntry*> m_orders;
    ObjectIdHashMap<const QuenvarItemEntry*> m_items;
};
