#pragma once
// COrderInfoSource: the text fields of one order (its data, cost, dates,
// channel and customer, and lists gathered over its items) and, while a
// repeated region walks the order's items, those of the current item
// ("@item:packagename"). Order-level image holes show an item's picture.
#include "document/fields/InfoSource.h"
#include "document/orders/OrderRecords.h"

#include <QStringList>

#include <memory>

class COrderItemInfoSource;
class CPictureLoader;
class CTheDocument;

// What an order source reads when it is made. The item sources it makes
// share it, so a walk over the items reads neither the order nor its item ids
// again.
struct OrderFieldData {
    QString orderId;
    QString orderKey;
    OrderRecord order;
    QStringList itemIds; // one per item of the order, in its order
};

class COrderInfoSource : public CInfoSource {
public:
    // Reads the order of the id (an id the order store does not know throws
    // its error); an empty id answers nothing.
    COrderInfoSource(CTheDocument* document, const QString& orderId);
    ~COrderInfoSource() override;

    bool GetHolderValue(const HolderProperties& properties, const QString* object, const QString& field, int flags,
                        VARIANT& result, int kind) override;
    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;

    // Full-resolution item pictures come from the loader (not owned) from now
    // on.
    void SetPictureLoader(CPictureLoader* loader) { m_loader = loader; }

    bool IsMultiple() override { return true; }
    void ResetIteration() override;
    bool NextItem() override;
    void EndIteration() override;

private:
    friend class COrderItemInfoSource;
    // A source over data another source read.
    COrderInfoSource(CTheDocument* document, std::shared_ptr<const OrderFieldData> data);
    // The order of the id whose key was read with it.
    COrderInfoSource(CTheDocument* document, const QString& orderId, const QString& orderKey);

    int ItemCount() const;
    std::unique_ptr<COrderItemInfoSource> MakeItemSource(int index) const;
    bool OrderField(const QString& field, VARIANT& result);
    // The order's own fields but its name and address; false for another
    // field or an unknown channel or kind of source.
    bool OrderText(const QString& field, QString& text);
    bool ItemList(const QString& field, VARIANT& result);
    bool CustomerField(const QString& field, VARIANT& result);

    CTheDocument* m_document;
    std::shared_ptr<const OrderFieldData> m_data; // null without document or order
    int m_cursor = 0;                             // the item count stands before the first item
    std::unique_ptr<COrderItemInfoSource> m_current;
    CPictureLoader* m_loader = nullptr;
};

// The order item's entity id of its shoot (subject, family or folder): the id
// read with the order, else the one its key finds; empty for other kinds.
QString GetShootEntityId(CTheDocument& document, const OrderItemRecord& item);
// The home folder of the subject or family an item is for; empty for an item
// of another kind.
QString GetShootHomeFolder(CTheDocument& document, const OrderItemRecord& item);
// The ids of a picture's image and background: read with the order, else
// found by their keys.
QString GetPictureImageId(CTheDocument& document, const OrderComponentImageRecord& picture);
QString GetPictureBackgroundId(CTheDocument& document, const OrderComponentImageRecord& picture);
// The file names (without extension) of the distinct images, and the codes of
// the distinct backgrounds, of the pictures, as list answers.
QString ListPictureImages(CTheDocument& document, const OrderComponentImages& pictures);
QString ListPictureBackgrounds(CTheDocument& document, const OrderComponentImages& pictures);
