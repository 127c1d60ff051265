/*
 * Answers the fields and the holder picture of one order item by passing a request along a chain:
 * the item's own text fields, the source of the subject, family or folder it is for, then the
 * source of its order. The order of the calls in GetValue and AskShootChain therefore decides
 * which value wins. The item record comes from the order store or from data shared by an order
 * source; only without shared data do the text fields read it again. The shoot source is made by
 * the first request that gets that far and is then kept.
 */
#include "document/fields/OrderItemInfoSource.h"

#include "base/TextUtils.h"
#include "document/TheDocument.h"
#include "document/fields/FamilyInfoSource.h"
#include "document/fields/FieldAnswers.h"
#include "document/fields/FolderInfoSource.h"
#include "document/fields/ItemInfoSource.h"
#include "document/fields/OrderInfoSource.h"
#include "document/fields/OrderItemPicture.h"

#include <QStringList>

namespace {

// The source of the subject, family or folder an item is for. Asked for
// holder content without a field name that its entity does not answer, it
// shows the item's picture, else the entity's primary image.
template <class Base>
class ShootSource : public Base {
public:
    using PrimaryImage = QString (CTheDocument::*)(const QString&);

    // The member function pointer names the document call that finds an entity's primary image, so
    // one template serves subjects, families and folders alike.
    ShootSource(CTheDocument* document, const QString& entityId, QString imageId, QString backgroundId,
                PrimaryImage primaryImage, CPictureLoader* const& loader)
        : Base(document, entityId), m_document(document), m_entityId(entityId), m_imageId(std::move(imageId)),
          m_backgroundId(std::move(backgroundId)), m_primaryImage(primaryImage), m_loader(loader) {}

    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override {
        // The entity's own answer goes first, so the picture is only a fallback and cannot hide a
        // holder value the entity has.
        if (Base::GetValue(object, field, flags, result, kind))
            return true;
        if (kind != FieldKindHolder || !field.isEmpty())
            return false;
        QString image = m_imageId;
        // Without an entity id there is no primary image to look up, and the request stays
        // unanswered.
        if (image.isEmpty() && !m_entityId.isEmpty())
            image = (m_document->*m_primaryImage)(m_entityId);
        if (image.isEmpty())
            return false;
        // This counts as an answer even when the image has no pixels and the variant holds a null
        // object; the order is not asked for a picture then.
        result = MakeOrderItemPicture(*m_document, image, m_backgroundId, (flags & FieldFlagFullResolution) != 0,
                                      m_loader);
        return true;
    }

private:
    CTheDocument* m_document;
    QString m_entityId;
    QString m_imageId;
    QString m_backgroundId;
    PrimaryImage m_primaryImage;
    // A reference to the owner's pointer, not a copy of it, so a loader set after this source was
    // made is still used by the next request.
    CPictureLoader* const& m_loader; // the item source's
};

} // namespace

// The place is read only with a document and an id. Otherwise an empty place is passed on, and the
// constructor below returns before using it.
COrderItemInfoSource::COrderItemInfoSource(CTheDocument* document, const QString& itemId, const QString& restriction)
    : COrderItemInfoSource(document, itemId,
                           document && !itemId.isEmpty()
                                   ? document->Backend().Orders().GetOrderItemPlace(itemId, ObjectRef())
                                   : OrderItemPlace(),
                           restriction) {}

COrderItemInfoSource::COrderItemInfoSource(CTheDocument* document, const QString& itemId, const OrderItemPlace& place,
                                           const QString& restriction)
    : m_document(document), m_itemId(itemId), m_restricted(!restriction.isEmpty()) {
    // m_order stays null on this path. GetValue makes the same two checks before it uses m_order,
    // so the two places must change together.
    if (!m_document || m_itemId.isEmpty())
        return;
    // ItemAt gives a default record when the order has no such item; comparing the order keys
    // tells that case apart.
    m_item = ItemAt(place);
    // An item its order no longer lists has no order either.
    const bool listed = m_item.OrderKey == place.orderKey;
    m_order.reset(new COrderInfoSource(m_document, listed ? place.orderId : QString(), place.orderKey));
}

// Members are initialised in the order the class declares them, with m_order after m_itemId,
// m_data and m_item. That is why data can be moved into the order source last: moved any earlier,
// it would be null when the others read it.
COrderItemInfoSource::COrderItemInfoSource(CTheDocument* document, std::shared_ptr<const OrderFieldData> data,
                                           int index)
    : m_document(document), m_itemId(data->itemIds.at(index)), m_data(data), m_index(index),
      m_item(data->order.Items.at(index)), m_order(new COrderInfoSource(document, std::move(data))) {}

COrderItemInfoSource::~COrderItemInfoSource() = default;

OrderItemRecord COrderItemInfoSource::ItemAt(const OrderItemPlace& place) {
    // An order the store does not hold (or none) throws its error, as the
    // store's own item read does.
    const OrderRecord order = m_document->GetOrder(place.orderKey);
    for (const OrderItemRecord& item : order.Items)
        if (item.OrderItemKey == place.orderItemKey)
            return item;
    return {};
}

OrderItemRecord COrderItemInfoSource::CurrentItem() {
    // With shared data the record stays the one taken at construction. Without it, the place and
    // the order are asked for on each call, so the text fields can differ from m_item, which Shoot
    // uses.
    if (m_data)
        return m_item;
    return ItemAt(m_document->Backend().Orders().GetOrderItemPlace(m_itemId, ObjectRef()));
}

// Code A, name Prints, two copies and target S100 give "A: Prints x2 - S100" when there is no
// qualifier or contact; a single copy leaves out the " x2".
QString COrderItemInfoSource::Description(const OrderItemRecord& item) {
    QString text = item.PackageCode + QLatin1String(": ") + item.PackageName;
    const QString composite = GetXmlElementText(item.PackageQualifier, QStringLiteral("composite"));
    const QString group = GetXmlElementText(item.PackageQualifier, QStringLiteral("group"));
    // A composite wins over a group when the qualifier names both. The separator is added even if
    // no page is found, with nothing after it.
    if (!composite.isEmpty()) {
        const QString page = m_document->FindCompositePage(composite);
        text += QLatin1String(" - ") +
                (page.isEmpty() ? QString() : m_document->GetCompositeDescription(page).Description);
    } else if (!group.isEmpty()) {
        const QString page = m_document->FindGroupPage(group);
        text += QLatin1String(" - ") + (page.isEmpty() ? QString() : m_document->GetGroupPageTitle(page));
    }
    if (item.Copies > 1)
        text += QLatin1String(" x") + QString::number(item.Copies);
    text += QLatin1String(" - ") + item.TargetKey;
    const OrderItemContactRecord& contact = item.Contact;
    if (item.Identify || !contact.Name.isEmpty() || !contact.Phone.isEmpty() || !contact.Email.isEmpty())
        text += QLatin1String(" (") + (item.Identify ? item.Identify->GetDisplayText() : QString()) + QLatin1Char(')');
    return text;
}

bool COrderItemInfoSource::ItemField(const QString& field, VARIANT& result, bool& unanswered) {
    // Names are checked first so that a field meant for another source costs no read of the order.
    // A new field needs an entry here and a branch below, because the last branch takes whatever
    // is left as backgrounds.
    const bool known = IsFieldName(field, "description") || IsFieldName(field, "packagecode") ||
                       IsFieldName(field, "packagename") || IsFieldName(field, "copies") ||
                       IsFieldName(field, "productcodes") || IsFieldName(field, "productdescriptions") ||
                       IsFieldName(field, "homefolder") || IsFieldName(field, "images") ||
                       IsFieldName(field, "backgrounds");
    if (!known)
        return false;
    const OrderItemRecord item = CurrentItem();
    QString text;
    if (IsFieldName(field, "description")) {
        text = Description(item);
    } else if (IsFieldName(field, "packagecode")) {
        text = item.PackageCode;
    } else if (IsFieldName(field, "packagename")) {
        text = item.PackageName;
    } else if (IsFieldName(field, "copies")) {
        text = QString::number(item.Copies);
    } else if (IsFieldName(field, "productcodes") || IsFieldName(field, "productdescriptions")) {
        const bool codes = IsFieldName(field, "productcodes");
        QStringList products;
        // One entry per component, repeats included: codes A, A and B give "A,A,B".
        for (const OrderComponentRecord& component : item.Components)
            products << (codes ? component.ProductCode : component.Description);
        text = products.join(QLatin1Char(','));
    } else if (IsFieldName(field, "homefolder")) {
        if (item.TargetKind != OrderTargetSubject && item.TargetKind != OrderTargetFamily) {
            unanswered = true; // no other source is asked
            return false;
        }
        const QString folder = GetShootHomeFolder(*m_document, item);
        // Here unanswered stays false, unlike for the other target kinds above, so the shoot and
        // the order still get their turn.
        if (folder.isEmpty())
            return false;
        text = m_document->GetFolderName(folder);
    } else if (IsFieldName(field, "images")) {
        text = ListPictureImages(*m_document, item.GetAllImages());
    } else {
        text = ListPictureBackgrounds(*m_document, item.GetAllImages());
    }
    return AnswerText(result, text);
}

CInfoSource* COrderItemInfoSource::Shoot() {
    if (m_shootMade)
        return m_shoot.get();
    // Set before the work, so that an item without a shoot source is remembered too; a null
    // m_shoot alone could not tell "none" from "not made yet".
    m_shootMade = true;
    // The item's picture: the one every component shows, the lowest sequence
    // when they share several.
    const OrderComponentImages shared = m_item.GetCommonImages();
    const QString image = shared.isEmpty() ? QString() : GetPictureImageId(*m_document, shared.first());
    const QString background = shared.isEmpty() ? QString() : GetPictureBackgroundId(*m_document, shared.first());
    // Target and images come from m_item, so the shoot keeps to the record of construction for as
    // long as this source lives.
    const QString entity = GetShootEntityId(*m_document, m_item);
    switch (m_item.TargetKind) {
    case OrderTargetSubject:
        m_shoot = std::make_unique<ShootSource<CItemInfoSource>>(m_document, entity, image, background,
                                                                 &CTheDocument::GetSubjectPrimaryImage, m_loader);
        break;
    case OrderTargetFamily:
        m_shoot = std::make_unique<ShootSource<CFamilyInfoSource>>(m_document, entity, image, background,
                                                                   &CTheDocument::GetFamilyPrimaryImage, m_loader);
        break;
    case OrderTargetFolder:
        m_shoot = std::make_unique<ShootSource<CFolderInfoSource>>(m_document, entity, image, background,
                                                                   &CTheDocument::GetFolderPrimaryImage, m_loader);
        break;
    default: // tickets, the job and no target have no shoot source
        break;
    }
    return m_shoot.get();
}

// A request that names the shoot is put to the shoot alone, restricted or not, and does not fall
// back to the order. Other requests try the shoot unless restricted, then the order. An item
// without a shoot source sends everything to the order.
bool COrderItemInfoSource::AskShootChain(const QString* object, const QString& field, int flags, VARIANT& result,
                                         int kind) {
    CInfoSource* shoot = Shoot();
    if (!shoot)
        return m_order->GetValue(object, field, flags, result, kind);
    if (IsObjectName(object, "shoot") || IsObjectName(object, "shootitem")) {
        // "name", or "object:name" with either part in double quotes.
        QString rest = field;
        // Each call takes one part off the front of rest. "folder:Teacher" is asked as object
        // "folder" and field "Teacher"; "name" leaves second empty and is asked without an object.
        const QString first = NextCsvField(rest, QLatin1Char(':'));
        const QString second = NextCsvField(rest, QLatin1Char(':'));
        if (second.isEmpty())
            return shoot->GetValue(nullptr, first, flags, result, kind);
        return shoot->GetValue(&first, second, flags, result, kind);
    }
    if (!m_restricted && shoot->GetValue(object, field, flags, result, kind))
        return true;
    return m_order->GetValue(object, field, flags, result, kind);
}

bool COrderItemInfoSource::GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) {
    if (!m_document || m_itemId.isEmpty() || (flags & FieldFlagOptional))
        return false;
    // A field the order does not answer is not refused here: the request goes on to the chain
    // below with its object unchanged.
    if (IsObjectName(object, "order")) {
        if (m_order->GetValue(nullptr, field, flags, result, kind))
            return true;
    } else if ((!object || IsObjectName(object, "orderitem")) && kind == FieldKindText) {
        // Item fields are text only. A holder request skips this branch and reaches the shoot
        // source, which supplies the item's picture.
        bool unanswered = false;
        if (ItemField(field, result, unanswered))
            return true;
        if (unanswered)
            return false;
    }
    return AskShootChain(object, field, flags, result, kind);
}
