#pragma once
// COrderItemInfoSource: the text fields and the picture of one order item:
// its description, package, copies, products, images and backgrounds; the
// fields of the subject, family or folder it is for (its "shoot", also as
// "@shoot:name"); then, through an order source, those of its order.
#include "document/fields/InfoSource.h"
#include "document/orders/OrderRecords.h"

#include <memory>

class COrderInfoSource;
class CPictureLoader;
class CTheDocument;
struct OrderFieldData;

class COrderItemInfoSource : public CInfoSource {
public:
    // Reads the item of the id (an id the order store does not know throws its
    // error); an empty id answers nothing. A restriction that is not empty
    // keeps unqualified fields away from the shoot.
    COrderItemInfoSource(CTheDocument* document, const QString& itemId, const QString& restriction);
    // The same over where the item stands as the order store has just read it
    // (GetOrderItemPlace of the id), in place of reading it again.
    COrderItemInfoSource(CTheDocument* document, const QString& itemId, const OrderItemPlace& place,
                         const QString& restriction);
    ~COrderItemInfoSource() override;

    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;

    // Full-resolution pictures come from the loader (not owned) from now on.
    void SetPictureLoader(CPictureLoader* loader) { m_loader = loader; }

private:
    friend class COrderInfoSource;
    // The item of the index in an order source's data, which stands for the
    // item record and the order in place of reading them again.
    COrderItemInfoSource(CTheDocument* document, std::shared_ptr<const OrderFieldData> data, int index);

    // The item record of the place, as the order store holds it; an empty
    // record for an item its order no longer lists.
    OrderItemRecord ItemAt(const OrderItemPlace& place);
    // The item record as it is now.
    OrderItemRecord CurrentItem();
    bool ItemField(const QString& field, VARIANT& result, bool& unanswered);
    QString Description(const OrderItemRecord& item);
    // The source of the subject, family or folder the item is for; null for
    // other items. Made on first use.
    CInfoSource* Shoot();
    bool AskShootChain(const QString* object, const QString& field, int flags, VARIANT& result, int kind);

    CTheDocument* m_document;
    QString m_itemId;
    std::shared_ptr<const OrderFieldData> m_data; // the order source's; null for an item read alone
    int m_index = -1;
    OrderItemRecord m_item; // as at construction
    bool m_restricted = false;
    std::unique_ptr<COrderInfoSource> m_order;
    std::unique_ptr<CInfoSource> m_shoot;
    bool m_shootMade = false;
    CPictureLoader* m_loader = nullptr;
};
