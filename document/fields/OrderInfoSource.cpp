#include "document/fields/OrderInfoSource.h"

#include "base/Locale.h"
#include "document/TheDocument.h"
#include "document/details/DetailFields.h"
#include "document/fields/FieldAnswers.h"
#include "document/fields/OrderItemInfoSource.h"

#include <map>

namespace {

// The holder property that names the item an order-level image hole shows.
const char kIndexProperty[] = "index";

// The words of an order's channel and kind of source.
const char* const kChannelWords[] = {"paper", "online", "frontend"};
const char* const kSourceKindWords[] = {nullptr, "preorder", "quenvar"};

// Multi-line texts on one line each way: lines kept apart by carriage
// returns, or run together with ", ".
QString Lines(const QString& text) {
    return QString(text).replace(QLatin1Char('\n'), QLatin1Char('\r'));
}
QString OneLine(const QString& text) {
    return QString(text).replace(QLatin1Char('\n'), QLatin1String(", "));
}

QString IsoDate(const QDate& date) {
    if (!date.isValid() || date.year() < 0 || date.year() > 9999)
        return QString();
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

// The fields of a name and an address that orders and customers share.
struct AddressTexts {
    const QString& firstName;
    const QString& lastName;
    const QString& address;
    const QString& city;
    const QString& state;
    const QString& postal;
    const QString& country;
    const QString& countryCode;
};

bool AddressField(const AddressTexts& a, const QString& field, QString& text) {
    if (IsFieldName(field, "firstname"))
        text = a.firstName;
    else if (IsFieldName(field, "lastname"))
        text = a.lastName;
    else if (IsFieldName(field, "name"))
        text = a.firstName + QLatin1Char(' ') + a.lastName;
    else if (IsFieldName(field, "address"))
        text = Lines(a.address);
    else if (IsFieldName(field, "addressline"))
        text = OneLine(a.address);
    else if (IsFieldName(field, "city"))
        text = a.city;
    else if (IsFieldName(field, "state"))
        text = a.state;
    else if (IsFieldName(field, "postal") || IsFieldName(field, "postcode") || IsFieldName(field, "zip"))
        text = a.postal;
    else if (IsFieldName(field, "country"))
        text = a.country;
    else if (IsFieldName(field, "countrycode"))
        text = a.countryCode;
    else
        return false;
    return true;
}

// What the item sources are asked for a field of the object "items".
struct ItemListRequest {
    const char* field;
    const char* object;
    const char* itemField;
};
const ItemListRequest kShootLists[] = {
        {"shootname", "shoot", "name"},
        {"shootkey", "shoot", "key"},
        {"shootunique", "shoot", "unique"},
};

} // namespace

QString GetShootEntityId(CTheDocument& document, const OrderItemRecord& item) {
    const bool read = !item.TargetID.isEmpty();
    switch (item.TargetKind) {
    case OrderTargetSubject:
        return read ? item.TargetID : document.FindSubjectByKey(item.TargetKey);
    case OrderTargetFamily:
        return read ? item.TargetID : document.FindFamilyByKey(item.TargetKey);
    case OrderTargetFolder:
        return read ? item.TargetID : document.FindFolderByKey(item.TargetKey);
    default:
        return QString();
    }
}

QString GetShootHomeFolder(CTheDocument& document, const OrderItemRecord& item) {
    if (item.TargetKind == OrderTargetSubject)
        return document.GetSubjectHomeFolder(GetShootEntityId(document, item));
    if (item.TargetKind == OrderTargetFamily)
        return document.GetFamilyHomeFolder(GetShootEntityId(document, item));
    return QString();
}

QString GetPictureImageId(CTheDocument& document, const OrderComponentImageRecord& picture) {
    if (!picture.ImageID.isEmpty() || picture.ImageKey.isEmpty())
        return picture.ImageID;
    return document.FindImageKey(picture.ImageKey);
}

QString GetPictureBackgroundId(CTheDocument& document, const OrderComponentImageRecord& picture) {
    if (!picture.BackgroundID.isEmpty() || picture.BackgroundKey.isEmpty())
        return picture.BackgroundID;
    return document.FindBackgroundKey(picture.BackgroundKey);
}

QString ListPictureImages(CTheDocument& document, const OrderComponentImages& pictures) {
    std::map<QString, const OrderComponentImageRecord*> images; // by key; a picture without image has none
    for (const OrderComponentImageRecord& picture : pictures) {
        if (!picture.ImageKey.isEmpty())
            images.emplace(picture.ImageKey, &picture);
    }
    FieldValueSet names;
    for (const auto& image : images)
        names.insert(document.GetImageFileName(GetPictureImageId(document, *image.second), false));
    return JoinFieldList(names);
}

QString ListPictureBackgrounds(CTheDocument& document, const OrderComponentImages& pictures) {
    std::map<QString, const OrderComponentImageRecord*> backgrounds;
    for (const OrderComponentImageRecord& picture : pictures) {
        if (!picture.BackgroundKey.isEmpty())
            backgrounds.emplace(picture.BackgroundKey, &picture);
    }
    FieldValueSet codes;
    for (const auto& background : backgrounds)
        codes.insert(document.GetBackgroundCode(GetPictureBackgroundId(document, *background.second)));
    return JoinFieldList(codes);
}

COrderInfoSource::COrderInfoSource(CTheDocument* document, const QString& orderId)
    : COrderInfoSource(document, orderId, document && !orderId.isEmpty() ? document->GetOrderKey(orderId) : QString()) {
}

COrderInfoSource::COrderInfoSource(CTheDocument* document, const QString& orderId, const QString& orderKey)
    : m_document(document) {
    if (!m_document || orderId.isEmpty())
        return;
    auto data = std::make_shared<OrderFieldData>();
    data->orderId = orderId;
    data->orderKey = orderKey;
    data->order = m_document->GetOrder(data->orderKey);
    data->itemIds.reserve(data->order.Items.size());
    for (const OrderItemRecord& item : data->order.Items)
        data->itemIds << (item.OrderItemID.isEmpty() ? m_document->GetOrderItemId(item.OrderItemKey)
                                                     : item.OrderItemID);
    m_data = std::move(data);
    m_cursor = ItemCount();
}

COrderInfoSource::COrderInfoSource(CTheDocument* document, std::shared_ptr<const OrderFieldData> data)
    : m_document(document), m_data(std::move(data)) {
    m_cursor = ItemCount();
}

COrderInfoSource::~COrderInfoSource() = default;

int COrderInfoSource::ItemCount() const {
    return m_data ? m_data->itemIds.size() : 0;
}

std::unique_ptr<COrderItemInfoSource> COrderInfoSource::MakeItemSource(int index) const {
    std::unique_ptr<COrderItemInfoSource> item(new COrderItemInfoSource(m_document, m_data, index));
    item->SetPictureLoader(m_loader);
    return item;
}

void COrderInfoSource::ResetIteration() {
    m_cursor = ItemCount();
}

bool COrderInfoSource::NextItem() {
    const int count = ItemCount();
    m_cursor = m_cursor >= count ? 0 : m_cursor + 1;
    if (m_cursor >= count) {
        m_current.reset();
        return false;
    }
    m_current = MakeItemSource(m_cursor);
    return true;
}

void COrderInfoSource::EndIteration() {
    m_current.reset();
}

bool COrderInfoSource::OrderField(const QString& field, VARIANT& result) {
    const OrderRecord& order = m_data->order;
    const AddressTexts address{order.Firstname, order.Lastname, order.Address, order.City,
                               order.State,     order.Postal,   order.Country, order.CountryCode};
    QString text;
    if (!AddressField(address, field, text) && !OrderText(field, text))
        return false;
    return AnswerText(result, text);
}

bool COrderInfoSource::OrderText(const QString& field, QString& text) {
    const OrderRecord& order = m_data->order;
    if (IsFieldName(field, "key")) {
        text = order.OrderKey;
    } else if (IsFieldName(field, "date")) {
        if (order.OrderDate.isValid())
            text = FormatShortDate(QDateTime(order.OrderDate, QTime(0, 0), Qt::UTC));
    } else if (IsFieldName(field, "datetimez")) {
        text = IsoDate(order.OrderDate);
    } else if (IsFieldName(field, "cost")) {
        text = QString::asprintf("%.2f", order.GetTotal());
    } else if (IsFieldName(field, "deliverycode")) {
        text = order.DeliveryOptionCode;
    } else if (IsFieldName(field, "notes") || IsFieldName(field, "comments")) {
        text = Lines(order.Notes);
    } else if (IsFieldName(field, "notesline") || IsFieldName(field, "commentsline")) {
        text = OneLine(order.Notes);
    } else if (IsFieldName(field, "source")) {
        const int channel = GetOrderSourceChannel(order.Source);
        if (channel < 0 || channel > 2)
            return false;
        text = QLatin1String(kChannelWords[channel]);
    } else if (IsFieldName(field, "destination")) {
        const int kind = GetOrderSourceKind(order.Source);
        if (kind < 1 || kind > 2)
            return false;
        text = QLatin1String(kSourceKindWords[kind]);
    } else if (IsFieldName(field, "shootkeys")) {
        FieldValueSet keys;
        for (const OrderItemRecord& item : order.Items)
            keys.insert(item.TargetKey);
        text = JoinFieldList(keys);
    } else if (IsFieldName(field, "homefolders")) {
        FieldValueSet folders;
        for (const OrderItemRecord& item : order.Items) {
            const QString folder = GetShootHomeFolder(*m_document, item);
            if (!folder.isEmpty())
                folders.insert(m_document->GetFolderName(folder));
        }
        text = JoinFieldList(folders);
    } else if (IsFieldName(field, "images") || IsFieldName(field, "backgrounds")) {
        OrderComponentImages pictures;
        for (const OrderItemRecord& item : order.Items)
            pictures += item.GetAllImages();
        text = IsFieldName(field, "images") ? ListPictureImages(*m_document, pictures)
                                            : ListPictureBackgrounds(*m_document, pictures);
    } else {
        return false;
    }
    return true;
}

bool COrderInfoSource::ItemList(const QString& field, VARIANT& result) {
    QString object;
    QString itemField = field;
    for (const ItemListRequest& request : kShootLists) {
        if (IsFieldName(field, request.field)) {
            object = QLatin1String(request.object);
            itemField = QLatin1String(request.itemField);
        }
    }
    FieldValueSet values;
    for (int i = 0; i < ItemCount(); ++i) {
        VARIANT value;
        if (MakeItemSource(i)->GetValue(object.isEmpty() ? nullptr : &object, itemField, 0, value, FieldKindText))
            values.insert(DetailValueToText(value));
    }
    return AnswerText(result, JoinFieldList(values));
}

bool COrderInfoSource::CustomerField(const QString& field, VARIANT& result) {
    // Read again at each request: the customer may have changed since.
    const OrderRecord order = m_document->GetOrder(m_document->GetOrderKey(m_data->orderId));
    const CustomerRecord customer = m_document->GetCustomer(m_document->FindCustomer(order.CustomerKey));
    // The user name, password and notes are never answered.
    const AddressTexts address{customer.Firstname, customer.Lastname, customer.Address, customer.City,
                               customer.State,     customer.Postal,   customer.Country, customer.CountryCode};
    QString text;
    if (AddressField(address, field, text))
        return AnswerText(result, text);
    if (IsFieldName(field, "key"))
        text = customer.CustomerKey;
    else if (IsFieldName(field, "email"))
        text = customer.Email;
    else if (IsFieldName(field, "phone") || IsFieldName(field, "contactphone") || IsFieldName(field, "mobilephone"))
        text = customer.Phone;
    else
        return false;
    return AnswerText(result, text);
}

bool COrderInfoSource::GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) {
    // A "?" token is never answered here, not even by the document.
    if (!m_document || !m_data || (flags & FieldFlagOptional))
        return false;
    if (!object || IsObjectName(object, "order")) {
        if (kind == FieldKindText && OrderField(field, result))
            return true;
    } else if (IsObjectName(object, "items")) {
        return kind == FieldKindText && ItemList(field, result);
    } else if (IsObjectName(object, "customer")) {
        return kind == FieldKindText && CustomerField(field, result);
    } else if (IsObjectName(object, "item")) {
        return m_current && m_current->GetValue(nullptr, field, flags, result, kind);
    } else {
        return false;
    }
    return !object && m_document->GetValue(nullptr, field, 0, result, kind);
}

bool COrderInfoSource::GetHolderValue(const HolderProperties& properties, const QString* object, const QString& field,
                                      int flags, VARIANT& result, int kind) {
    if (!m_document || !m_data)
        return false;
    if (kind != FieldKindHolder || (object && !IsObjectName(object, "order")) || !field.isEmpty())
        return GetValue(object, field, flags, result, kind);
    QString index = DetailValueToText(properties.value(QLatin1String(kIndexProperty)));
    if (index.startsWith(QLatin1Char('#')))
        index.remove(0, 1);
    const int number = index.isEmpty() ? 1 : index.toInt(); // not a number: 0
    if (number < 1 || number > ItemCount())
        return false;
    return MakeItemSource(number - 1)->GetValue(nullptr, QStringLiteral(""), flags, result, FieldKindHolder);
}
