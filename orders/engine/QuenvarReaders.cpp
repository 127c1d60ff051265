// CQuenvar: reading the order tree by key.
#include "orders/engine/Quenvar.h"

#include <stdexcept>

// The strict lookup: an unknown key throws instead of giving an empty entry. It returns the entry
// itself, not a copy.
const QuenvarOrderEntry& CQuenvar::OrderAt(const QString& orderKey) const {
    if (const QuenvarOrderEntry* order = FindOrder(orderKey))
        return *order;
    throw std::out_of_range("no order " + orderKey.toStdString());
}

const QuenvarItemEntry& CQuenvar::ItemAt(const QString& itemKey) const {
    if (const QuenvarItemEntry* item = FindItem(itemKey))
        return *item;
    throw std::out_of_range("no order item " + itemKey.toStdString());
}

// The lenient lookup: an unknown key gives a default order, which a caller cannot tell from a
// blank one by the call alone.
QuenvarOrder CQuenvar::GetOrder(const QString& orderKey) const {
    const QuenvarOrderEntry* order = FindOrder(orderKey);
    return order ? order->Order : QuenvarOrder();
}

QuenvarOrderAddress CQuenvar::GetOrderAddress(const QString& orderKey) const {
    const QuenvarOrderEntry* order = FindOrder(orderKey);
    return order ? order->Address : QuenvarOrderAddress();
}

QStringList CQuenvar::GetOrderItemKeys(const QString& orderKey) const {
    const QuenvarOrderEntry* order = FindOrder(orderKey);
    return order ? order->ItemKeys : QStringList();
}

// Throws std::out_of_range for an unknown order, unlike the text and list readers, which return
// empty values.
int CQuenvar::GetOrderJobId(const QString& orderKey) const {
    return OrderAt(orderKey).JobID;
}

QuenvarItem CQuenvar::GetItem(const QString& itemKey) const {
    const QuenvarItemEntry* item = FindItem(itemKey);
    return item ? item->Item : QuenvarItem();
}

QString CQuenvar::GetItemOrderKey(const QString& itemKey) const {
    const QuenvarItemEntry* item = FindItem(itemKey);
    return item ? item->OrderKey : QString();
}

// Goes from item to order to job; either step throws if its key is not found, so an item whose
// order is missing fails too.
int CQuenvar::GetItemJobId(const QString& itemKey) const {
    return OrderAt(ItemAt(itemKey).OrderKey).JobID;
}

// Uses find because operator[] would insert an entry for an unknown key, and cannot be called on a
// const map.
QString CQuenvar::GetComponentDescription(const QString& componentKey) const {
    const auto found = m_tree.components.find(componentKey);
    return found == m_tree.components.end() ? QString() : found->second.ProductDescription;
}

bool CQuenvar::IsIdentifyItem(const QString& itemKey) const {
    const QuenvarItemEntry* item = FindItem(itemKey);
    return item && item->IsToIdentify();
}

// Stops at the first item still to identify. An order without items gives false, and an item key
// with no entry counts as not to identify.
bool CQuenvar::OrderHasIdentifyItems(const QString& orderKey) const {
    const QuenvarOrderEntry* order = FindOrder(orderKey);
    if (!order)
        return false;
    for (const QString& itemKey : order->ItemKeys) {
        if (IsIdentifyItem(itemKey))
            return true;
    }
    return false;
}

// False means either inactive or unknown.
bool CQuenvar::IsOrderActive(const QString& orderKey) const {
    const QuenvarOrderEntry* order = FindOrder(orderKey);
    return order && order->IsActive();
}

// Needs both the item and its order to be found.
bool CQuenvar::IsItemOrderActive(const QString& itemKey) const {
    const QuenvarItemEntry* item = FindItem(itemKey);
    return item && IsOrderActive(item->OrderKey);
}

bool CQuenvar::OrderHasNotes(const QString& orderKey) const {
    const QuenvarOrderEntry* order = FindOrder(orderKey);
    return order && order->HasNotes();
}

// False does not prove that the notes were read: an unknown order gives it too.
bool CQuenvar::OrderNotesUnread(const QString& orderKey) const {
    const QuenvarOrderEntry* order = FindOrder(orderKey);
    return order && order->NotesUnread();
}

bool CQuenvar::OrderNeedsRetouching(const QString& orderKey) const {
    const QuenvarOrderEntry* order = FindOrder(orderKey);
    return order && order->NeedsRetouching;
}
