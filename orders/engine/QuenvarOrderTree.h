#pragma once
// The production engine's order tree: the online orders of the jobs a filter
// selects, with their items and components, each map keyed by the decimal
// text of the row id and walked in id order (ObjectIdLess). Plain values;
// an item's identify data is shared between copies.
#include "base/archive/ObjectId.h"
#include "document/orders/OrderItemIdentify.h"
#include "document/orders/OrderRecords.h"
#include "orders/engine/QuenvarItemKind.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

// An order's header data, as the print driver, the order details and the
// export copy it: the order store's record of the order (the tree fills its
// header fields, neither items nor amounts lines; the names and address are
// the order's own, the delivery address; the customer's are
// QuenvarOrderAddress), with the job and account the order list joins to it.
struct QuenvarOrder : OrderRecord {
    QString AccountCode;
    QString AccountDescription;
    QString JobKey;
    QString JobName;
};

// The customer who placed the order; all empty without a customer row.
struct QuenvarOrderAddress {
    QString CustomerKey;
    QString Username;
    QString Firstname;
    QString Lastname;
    QString Address;
    QString City;
    QString State;
    QString Postal;
    QString Country;
    QString CountryCode;
    QString Email;
    QString Phone;
};

struct QuenvarOrderEntry {
    int OrderID = 0;
    QString OrderKey; // Orders.OrderKey, the portal's key
    int JobID = 0;
    QStringList ItemKeys; // in query order
    QuenvarOrder Order;
    QuenvarOrderAddress Address;
    bool NeedsRetouching = false; // open retouching on the order
    bool HasNoteRead = false;     // an OrderNoteReads row exists
    bool NotesRead = false;       // no note-read row, or one marked read

    bool IsActive() const { return Order.Existence == 0; }
    bool HasNotes() const { return HasNoteRead || !Order.Notes.isEmpty(); }
    bool NotesUnread() const { return HasNoteRead && !NotesRead; }
};

// What an item stands for, its package, copies and cost.
struct QuenvarItem {
    int Kind = 0;           // QuenvarItemKind; 0 in the empty item
    QString ObjectKey;      // SubjectKey, FamilyKey, FolderKey, TicketKey, or the JobKey
    QString ObjectName;     // the display name, the ticket's name or the job's name
    int IdentifyStatus = 0; // set only when identify data exist
    OrderItemContactRecord Contact;
    std::shared_ptr<const COrderItemIdentifiyObject> Identify;
    QString PackageKey;
    QString PackageCode;
    QString PackageName;
    int Copies = 0;
    double Cost = 0;
};

struct QuenvarItemEntry {
    int OrderItemID = 0;
    QString OrderKey; // the id text of the item's order (the tree's order key)
    QuenvarItem Item;
    QString SubjectID;
    QString FamilyID;
    QString FolderID;
    QString TicketID;
    QString CompositeQualifier; // element "composite" of the package qualifier
    QString GroupQualifier;     // element "group" of the package qualifier
    QString ProductOption;      // element named by the first component's product key, in the package options
    OrderItemTexts Texts;
    int JobID = 0; // OrderItems.JobID
    QString HomeFolderID;
    int Index = -1;                   // within the order, from 0, in query order
    QStringList ComponentKeys;        // in query order
    QMap<int, int> ProductTypeCounts; // components per product type
    // The engine's answer to ItemLacksPicture, kept with the item it is
    // about (asked for every item row of every refill); none until asked.
    mutable std::optional<bool> LacksPicture;

    bool IsToIdentify() const { return Item.Kind == QuenvarItemJobToIdentify; }
};

struct QuenvarComponent {
    QString ItemKey;
    QString ProductID;
    int ProductType = 0; // ProductTypeCode
    QString ProductSubType;
    QString ProductVersionCode;
    int ProductTarget = 0;
    QString ProductSpecialize;
    QMap<QString, QString> ProductOptions; // lower-case option names
    QString ProductKey;
    QString ProductCode;
    QString ProductDescription;
    QString TemplateCode;
    QString ImageID;      // of the first image row
    QString BackgroundID; // of the first image row
    int Copies = 0;
    int DigitalDPI = 0;
    int Status = 0;       // 3 while the order has open retouching
    int StoredStatus = 0; // OrderComponents.Status, which Status shows again once the retouching is done
    QString Description;
    int Index = -1; // within the order, from 0, in query order
};

// One component with its item and order, as the page factory and digital
// delivery use it.
struct QuenvarComponentRow {
    QuenvarOrderEntry Order;
    QuenvarItemEntry Item;
    QuenvarComponent Component;
};

// The maps are declared so that the components go first, then the items,
// then the orders.
struct QuenvarOrderTree {
    ObjectIdMap<QuenvarOrderEntry> orders;
    ObjectIdMap<QuenvarItemEntry> items;
    ObjectIdMap<QuenvarComponent> components;

    void clear() {
        components.clear();
        items.clear();
        orders.clear();
    }
    void swap(QuenvarOrderTree& other) {
        orders.swap(other.orders);
        items.swap(other.items);
        components.swap(other.components);
    }
};
