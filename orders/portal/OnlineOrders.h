#pragma once
// The online order document as plain records: what the portal's order list
// says, read by its rules (OnlineOrderReader.h) and not yet matched to the
// job database. Absent texts are empty, absent numbers 0; whether an empty
// value is stored as NULL is the import's business.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace online {

// Address/Line texts joined with line feeds, and the other address parts.
struct Address {
    QString lines;
    QString city;
    QString state;
    QString postal;
    QString country;
    QString countryCode;
};

// The nine costs of an order, in the order of the Orders table's columns.
struct Charges {
    double products = 0;
    double options = 0;
    double discount = 0;
    double deductions = 0;
    double postage = 0;
    double surcharge = 0;
    double tax = 0;
    double taxIncluded = 0;
    double ccSurcharge = 0;
};

struct Payment {
    QString paid;
    QString method;
    QString reference;
    QString ccType;
    QString ccNumber;
    double amount = 0;
    QString currency;
    QString failureReason;
};

struct Delivery {
    QString lastname;
    QString firstname;
    QString deliveryOptionCode;
    Address address;
};

struct Background {
    QString key;
    QString code;
    QString source;
    QString description;
};

// A Cost or a Surcharge.
struct CodedAmount {
    QString code;
    double amount = 0;
};

struct Tax {
    QString type;
    double taxRate = 0;
    double exTaxAmount = 0;
    double taxAmount = 0;
};

// An Image of a Component: its sequence is text, kept as written.
struct ComponentImage {
    QString sequence;
    QString image;
    QString background;
};

// An Image of an Item (used by the Products form): its sequence is a number.
struct ItemImage {
    int sequence = 0;
    QString image;
    QString background;
};

// A Component, or a Product of the older form (which has no images).
struct Component {
    QString product;
    QString options;
    QString templateCode;
    quint32 copies = 0;
    quint32 digitalDpi = 0;
    QList<ComponentImage> images;
};

struct IdentifyContact {
    QString name;
    QString phone;
    QString email;
    QString notes;
};

struct IdentifySubject {
    QString lastname;
    QString firstname;
    QString id;
    QString folder;
    QString extra;
};

struct IdentifyFamily {
    QString name;
    QString members;
    QString id;
    QString folder;
    QString extra;
};

struct IdentifyFolder {
    QString name;
    QString id;
    QString folder;
    QString extra;
};

// An item that still has to be identified: each part only when present.
struct Identify {
    std::optional<IdentifyContact> contact;
    std::optional<IdentifySubject> subject;
    std::optional<IdentifyFamily> family;
    std::optional<IdentifyFolder> folder; // the Item's own Folder element
};

struct ItemText {
    QString name;
    QString value;
};

struct Item {
    QString key;
    QString shootSubject;
    QString shootFamily;
    QString shootFolder;
    QString shootTicket;
    QString shootJob;
    QString offer;
    QString package;
    QString packageQualifier;
    QString packageOptions;
    quint32 copies = 0;
    double cost = 0;
    std::optional<Identify> identify;
    QList<ItemImage> images;
    QList<Component> components;
    QList<Component> products;
    QList<ItemText> texts;
};

struct Order {
    QString job;
    QString key;
    QString customer;
    QDateTime created; // UTC; invalid when the date cannot be read
    QDate date;        // date-site, else the local date of created
    QString language;
    QString currency;
    Charges charges;
    Payment payment;
    Delivery delivery;
    QString notes;
    QList<Background> backgrounds; // a later one of the same key replaces the texts
    QList<CodedAmount> costs;
    QList<CodedAmount> surcharges;
    QList<Tax> taxes;
    QList<Item> items;
};

struct Customer {
    QString key;
    QString username;
    QString lastname;
    QString firstname;
    Address address;
    QString email;
    QString phone;
};

struct OrderList {
    QList<Order> orders;
    QList<Customer> customers;
};

} // namespace online
