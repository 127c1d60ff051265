#pragma once
// The in-memory records of the order store: customers, tickets, orders with
// their items, components and component images, and the kinds that name an
// item's target. Plain values; copies share their lists until one writes.
#include "document/ObjectRef.h"
#include "document/orders/OrderItemIdentify.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

// One customer; every field empty in the record of an id that names no row.
// Password is never read back from the database: it holds a new password
// to store (hashed), or nothing.
struct CustomerRecord {
    QString CustomerID;
    QString CustomerKey;
    QString Username;
    QString Lastname;
    QString Firstname;
    QString Password;
    QString Address;
    QString City;
    QString State;
    QString Postal;
    QString Country;
    QString CountryCode;
    QString Email;
    QString Phone;
    QString Notes;

    // The kind of entity the customer stands for by its user name's prefix:
    // "Subject#", "Family#", "Folder#", and "Order#" when allowOrder; 0 else.
    int GetUserNameKind(bool allowOrder) const;
};

struct TicketRecord {
    QString TicketID; // empty in the record of an id that names no row
    QString TicketKey;
    QString Name;
    CustomerRecord Customer;
};

// What an order item is identified to, as the order loader and the
// identification store it. Never compared with ObjectKind.
enum OrderTargetKind {
    OrderTargetNone = -1,
    OrderTargetSubject = 0,
    OrderTargetFolder = 1,
    OrderTargetTicket = 2,
    OrderTargetJob = 3,
    OrderTargetFamily = 4,
};
// The ObjectKind of a target kind; ObjectKindNone for the job and none.
int ObjectKindOfOrderTarget(int targetKind);

// The decision on an online item.
enum IdentifyStatus {
    IdentifyStatusNone = -1,
    IdentifyStatusUnidentified = 0,
    IdentifyStatusIdentified = 1,
    IdentifyStatusDeferred = 2,
    IdentifyStatusVoided = 3,
};

// The order views of GetOrderKeys (the "OrdersFilter" option).
enum OrdersFilter {
    OrdersFilterAll = 0,
    OrdersFilterFromPreOrders = 1,
    OrdersFilterFromPreOrdersOfNoSet = 2,
    OrdersFilterOnline = 3,
    OrdersFilterStudio = 4,
};

struct OrderItemContactRecord {
    QString Name;
    QString Phone;
    QString Email;
    QString Notes;

    // The non-empty name, phone and e-mail joined by ", " (never the notes).
    QString GetDisplayText() const;
};

// One picture of a component: an image with its background. Two are the same
// picture when sequence, image key and background key are equal; the ids
// are what the order store read with the keys (empty when the record was not
// read from the store, or names no row).
struct OrderComponentImageRecord {
    OrderComponentImageRecord() = default;
    OrderComponentImageRecord(int sequence, const QString& imageKey, const QString& backgroundKey)
        : Sequence(sequence), ImageKey(imageKey), BackgroundKey(backgroundKey) {}

    int Sequence = 0;
    QString ImageKey;
    QString BackgroundKey;
    QString ImageID;
    QString BackgroundID;

    bool operator==(const OrderComponentImageRecord& o) const {
        return Sequence == o.Sequence && ImageKey == o.ImageKey && BackgroundKey == o.BackgroundKey;
    }
    bool operator!=(const OrderComponentImageRecord& o) const { return !(*this == o); }
    // By sequence, then image key, then background key.
    bool operator<(const OrderComponentImageRecord& o) const;
};
using OrderComponentImages = QList<OrderComponentImageRecord>;

struct OrderComponentRecord {
    OrderComponentRecord() = default;
    OrderComponentRecord(const QString& productKey, const QString& productCode, const QString& description,
                         const QString& productOptions, const QString& templateCode,
                         const QList<OrderComponentImageRecord>& images, int copies, int digitalDpi)
        : ProductKey(productKey), ProductCode(productCode), Description(description), ProductOptions(productOptions),
          TemplateCode(templateCode), Images(images), Copies(copies), DigitalDPI(digitalDpi) {}

    QString ProductKey;
    QString ProductCode;
    QString Description;
    QString ProductOptions;
    QString TemplateCode;
    QList<OrderComponentImageRecord> Images;
    int Copies = 0;
    int DigitalDPI = 0;
};

// Texts of an item by name; names compare without regard to case.
struct NoCaseTextLess {
    bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};
using OrderItemTexts = std::map<QString, QString, NoCaseTextLess>;

struct OrderItemRecord {
    OrderItemRecord() = default;
    OrderItemRecord(const QString& orderItemKey, const QString& orderKey, int targetKind, const QString& targetKey,
                    const QString& offerKey, const QString& packageKey, const QString& packageCode,
                    const QString& packageName, const QString& packageQualifier, const QString& packageOptions,
                    int copies)
        : OrderItemKey(orderItemKey), OrderKey(orderKey), TargetKind(targetKind), TargetKey(targetKey),
          OfferKey(offerKey), PackageKey(packageKey), PackageCode(packageCode), PackageName(packageName),
          PackageQualifier(packageQualifier), PackageOptions(packageOptions), Copies(copies) {}

    QString OrderItemKey;
    QString OrderItemID; // as read by the order store; empty otherwise
    QString OrderKey;
    int TargetKind = OrderTargetNone;
    QString TargetKey; // SubjectKey, FamilyKey, FolderKey, TicketKey or JobKey
    QString TargetID;  // the subject's, family's, folder's or ticket's id as read with the key
    QString OfferKey;
    QString PackageKey;
    QString PackageCode;
    QString PackageName;
    QString PackageQualifier;
    QString PackageOptions;
    int Copies = 0;
    double Cost = 0;
    QString PreOrderID;
    QList<OrderComponentRecord> Components;
    OrderItemTexts Texts;
    int IdentifyStatus = IdentifyStatusNone;
    OrderItemContactRecord Contact;
    std::shared_ptr<const COrderItemIdentifiyObject> Identify;

    // The pictures of all components, each once, in picture order.
    OrderComponentImages GetAllImages() const;
    // The pictures every component has, in picture order; none without
    // components.
    OrderComponentImages GetCommonImages() const;
};

struct OrderCostRecord {
    QString Code;
    double Amount = 0;
};
struct OrderTaxRecord {
    QString Type;
    double Rate = 0;
    double AmountBeforeTax = 0;
    double TaxAmount = 0;
};

struct OrderRecord {
    OrderRecord() = default;
    OrderRecord(int source, const QDateTime& created, const QDate& orderDate, const QString& orderKey,
                const QString& customerKey, const ObjectRef& owner)
        : Source(source), OrderCreated(created), OrderDate(orderDate), OrderKey(orderKey), CustomerKey(customerKey),
          Owner(owner) {}

    int Source = -1; // -1: no order read (kind 1, channel 0)
    QDateTime OrderCreated;
    QDate OrderDate;
    QString OrderKey;
    QString CustomerKey;
    ObjectRef Owner;  // the customer, or for studio orders the first item's entity
    ObjectRef Entity; // studio orders: the first item's entity
    QString Language;
    double ProductsCost = 0;
    double OptionsCost = 0;
    double Discount = 0;
    double Deductions = 0;
    double PostageCost = 0;
    double Surcharge = 0;
    double Tax = 0;
    double TaxIncluded = 0;
    double CcSurcharge = 0;
    QString Currency;
    QString Firstname;
    QString Lastname;
    QString Address;
    QString City;
    QString State;
    QString Postal;
    QString Country;
    QString CountryCode;
    QString DeliveryOptionCode;
    QString Email;
    QString Notes;
    short Paid = 0;
    QString PmtMethod;
    QString PmtReference;
    QString PmtCcType;
    QString PmtCcNumber;
    double PmtAmount = 0;
    QString PmtCurrency;
    QString PmtFailureReason;
    QList<OrderCostRecord> Costs;
    QList<OrderCostRecord> Surcharges;
    QList<OrderTaxRecord> Taxes;
    QList<OrderItemRecord> Items;
    QString PreOrderSetID; // empty for orders not made from pre-orders
    short Existence = 0;

    // What the order costs: products and options, less discount and
    // deductions, plus postage, tax and the card surcharge (the surcharge and
    // the tax already included are not added).
    double GetTotal() const;
    // The items' pre-order ids in item order, without the empty ones.
    QStringList GetPreOrderIds() const;
};

// An item with the key of the order that holds it.
struct OrderItemEntry {
    OrderItemRecord Item;
    QString OrderKey;
};
using OrderItemEntries = QList<OrderItemEntry>;

// Where an order item stands now: its key, its order's id and key (all
// empty when no item has the id; the order's empty when its row is gone),
// and the job of the entity it is asked for with (a subject, family, folder
// or ticket; 0 for none, or one without a row).
struct OrderItemPlace {
    QString orderItemKey;
    QString orderId;
    QString orderKey;
    int targetJobId = 0;
};

// The channel of an order source: 0 for source 0, else 1 for sources 1 and
// 2, 2 for 3 and 4 ...
int GetOrderSourceChannel(int source);
// The kind of an order source: 1 for odd sources (and 0), 2 for even ones.
int GetOrderSourceKind(int source);

// A card number as the store keeps it: its last four digits, the others as
// "*"; "****" for a text without digits.
QString MaskCardNumber(const QString& number);
