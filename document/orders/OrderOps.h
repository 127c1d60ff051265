#pragma once
// Job back-end operations on orders, customers and tickets: reading the
// open job's orders, identifying online order items and searching their
// candidates, and the customers and tickets of the job.
#include "document/ObjectRef.h"
#include "document/orders/ItemSpec.h"
#include "document/orders/OfferRecords.h"
#include "document/orders/OrderItemIdentifyIterator.h"
#include "document/orders/OrderRecords.h"
#include "document/orders/RetouchRecord.h"
#include "document/model/StoreTypes.h"
#include "platform/Decimal.h"

#include <QList>
#include <QMap>

#include <map>
#include <memory>
#include <utility>

// Copies ordered per template key.
using OrderedTemplates = QMap<QString, int>;
// Copies ordered per version, per subtype; both compare without regard to case.
using OrderedVersions = std::map<QString, int, NoCaseTextLess>;
using OrderedProductOptions = std::map<QString, OrderedVersions, NoCaseTextLess>;
// The lines of each pre-order of one entity, by pre-order id.
using PreOrderLines = ObjectIdMap<QVector<ItemSpec>>;
// (pre-order set id, customer id) in id order, the set first.
struct PreOrderKeyLess {
    bool operator()(const std::pair<QString, QString>& a, const std::pair<QString, QString>& b) const {
        if (ObjectIdLess(a.first, b.first))
            return true;
        if (ObjectIdLess(b.first, a.first))
            return false;
        return ObjectIdLess(a.second, b.second);
    }
};
// The pre-orders of one entity by (pre-order set id, customer id); "" for none.
using ObjectPreOrders = std::map<std::pair<QString, QString>, PreOrderLines, PreOrderKeyLess>;
// Where a pre-order is filed: its entity, set and customer ("" for none);
// all empty for a pre-order the caches do not hold.
struct PreOrderPlace {
    ObjectRef object;
    QString setId;
    QString customerId;
};
// The set filter that takes every pre-order set and the pre-orders of no set.
constexpr char kEveryPreOrderSet[] = "*";
// Identify signatures and the entities they named.
using IdentifiedLookups = std::map<QString, ObjectRef>;

class OrderOps {
public:
    virtual ~OrderOps() = default;

    // ---- Customers ---------------------------------------------------------
    virtual bool CustomerKeyExists(const QString& customerKey) = 0;
    // The id of the customer with the key; "" for none (also remembered).
    virtual QString FindCustomer(const QString& customerKey) = 0;
    virtual IdList FindCustomerByUsername(const QString& username) = 0;
    // The customers of the job's orders whose key starts with the text (of
    // two characters or more), or whose names start with its two words in
    // either order; by last and first name.
    virtual IdList SearchCustomers(const QString& text) = 0;
    // The customer's id. A key names one customer: a customer whose key is
    // stored already keeps its row, which takes the record's non-empty texts;
    // bindToJob: the row carries the open job's id.
    virtual QString AddCustomer(const CustomerRecord& customer, bool bindToJob) = 0;
    virtual CustomerRecord GetCustomer(const QString& customerId) = 0;
    // An empty Password keeps the stored one.
    virtual void UpdateCustomer(const QString& customerId, const CustomerRecord& customer) = 0;
    virtual void RemoveCustomer(const QString& customerId) = 0;
    // The customers who placed orders in the job, by last and first name.
    virtual IdList GetCustomers() = 0;

    // ---- Tickets -----------------------------------------------------------
    virtual bool TicketKeyExists(const QString& ticketKey) = 0;
    virtual QString FindTicket(const QString& ticketKey) = 0;
    virtual QString AddTicket(const TicketRecord& ticket) = 0;
    virtual QString AddTicket(const QString& ticketKey, const QString& name, const CustomerRecord& customer) = 0;
    virtual void RemoveTicket(const QString& ticketId) = 0;
    virtual TicketRecord GetTicket(const QString& ticketId) = 0;
    virtual void SetTicket(const QString& ticketId, const TicketRecord& ticket) = 0;
    virtual void SetTicketName(const QString& ticketId, const QString& name) = 0;
    virtual QString GetTicketName(const QString& ticketId) = 0;
    virtual void SetTicketCustomer(const QString& ticketId, const CustomerRecord& customer) = 0;
    virtual CustomerRecord GetTicketCustomer(const QString& ticketId) = 0;
    // The interest operations take subjects only (std::invalid_argument else).
    virtual void AddTicketInterest(const QString& ticketId, const ObjectRef& subject) = 0;
    virtual void RemoveTicketInterest(const QString& ticketId, const ObjectRef& subject) = 0;
    virtual void RemoveTicketsInterest(const ObjectRef& subject) = 0;
    virtual QList<ObjectRef> GetTicketInterests(const QString& ticketId) = 0;
    virtual IdList GetTicketsInterest(const ObjectRef& subject) = 0;
    virtual IdList GetTickets() = 0;
    // The job of a ticket; 0 when it has no row.
    virtual int GetTicketJobId(const QString& ticketId) = 0;

    // ---- Orders ------------------------------------------------------------
    // The order keys of the view the "OrdersFilter" option selects.
    virtual QStringList GetOrderKeys() = 0;
    virtual QStringList GetAllOrderKeys() = 0;
    // Unknown keys throw std::invalid_argument after one reload.
    virtual OrderRecord GetOrder(const QString& orderKey) = 0;
    virtual OrderItemRecord GetOrderItem(const QString& orderItemKey) = 0;
    // The items identified to the entity; empty filters take every channel
    // and kind of order source.
    virtual OrderItemEntries GetObjectOrderItems(const ObjectRef& object, const QList<int>& channels,
                                                 const QList<int>& kinds) = 0;
    virtual QString GetOrderId(const QString& orderKey) = 0;
    virtual QString GetOrderItemId(const QString& orderItemKey) = 0;
    virtual QString GetOrderItemKey(const QString& orderItemId) = 0;
    virtual QString GetOrderKey(const QString& orderId) = 0;
    // Over every job, in one statement: the item's key and order by its id,
    // with the job of the target entity (of any kind but a subject, family,
    // folder or ticket: none).
    virtual OrderItemPlace GetOrderItemPlace(const QString& orderItemId, const ObjectRef& target) = 0;
    // Over every job: whether an order has the key, and the JobID of the
    // order of the key (0 when none has it).
    virtual bool OrderExists(const QString& orderKey) = 0;
    virtual int GetOrderJobId(const QString& orderKey) = 0;
    virtual OrderedTemplates GetOrderedTemplates(const ObjectRef& object, int productType) = 0;
    virtual OrderedProductOptions GetOrderedProductOptions(const ObjectRef& object, int productType) = 0;

    // ---- Writing orders ------------------------------------------------------
    // Stores the whole order in one transaction, replacing one of the same key.
    virtual void AddOrder(const OrderRecord& order) = 0;
    // Removes the order with its queue pages, pre-orders and delivery entry;
    // nothing for a key the job does not have.
    virtual void RemoveOrder(const QString& orderKey) = 0;
    virtual void SetOrderItemText(const QString& orderKey, const QString& orderItemKey, const QString& name,
                                  const QString& value) = 0;

    // What was ordered for the entity, "[code] (options) x copies / ...";
    // setFilter: a pre-order set id, "" for orders of no set, "*" for all.
    virtual QString GetObjectOrdersText(const ObjectRef& object, const QString& setFilter) = 0;
    virtual QString GetOrderItemsText(const QString& orderKey) = 0;

    // ---- Pre-orders -------------------------------------------------------------
    // The job's pre-order sets by id, and a set's name ("" for none).
    virtual IdList GetPreOrderSets() = 0;
    virtual QString GetPreOrderSetName(const QString& setId) = 0;
    virtual ObjectPreOrders GetObjectPreOrders(const ObjectRef& object) = 0;
    virtual PreOrderLines GetPreOrder(const ObjectRef& object, const QString& customerId, const QString& setId) = 0;
    // The price of the entity's pre-orders in the set ("" for those of no set).
    virtual CY GetPreOrderSetPrice(const QString& setId, const ObjectRef& object) = 0;
    // Pre-order sets. A set id "" stands for the pre-orders of no set.
    virtual QString AddPreOrderSet(const QString& name) = 0;
    virtual void RenamePreOrderSet(const QString& setId, const QString& name) = 0;
    // Removes the set with its pre-orders and the orders made from them.
    virtual void RemovePreOrderSet(const QString& setId) = 0;
    // Moves the pre-orders of the job's entities from one set to another.
    virtual void MovePreOrders(const QString& targetSetId, const QString& sourceSetId) = 0;
    // Whether the set has open pre-orders; the rows counted stay locked until
    // the caller's transaction ends.
    virtual bool HasOpenPreOrders(const QString& setId) = 0;

    // The pre-orders of one subject, family or folder; placing takes those
    // kinds only (std::invalid_argument else). An empty customer id makes or
    // refreshes the entity's own customer ("Subject#<key>", "Family#<key>",
    // "Folder#<key>").
    virtual QString PlacePreOrder(const ObjectRef& object, const QVector<ItemSpec>& items, const QString& customerId,
                                  const QString& setId) = 0;
    // Replaces the entity's pre-orders in the set (and their orders) by one.
    virtual QString ReplacePreOrder(const ObjectRef& object, const QVector<ItemSpec>& items, const QString& customerId,
                                    const QString& setId) = 0;
    // Removes the entity's pre-orders in the set with the orders made from them.
    virtual void RemovePreOrders(const ObjectRef& object, const QString& setId) = 0;
    virtual void UpdatePreOrderItems(const QString& preOrderId, const QVector<ItemSpec>& items) = 0;
    // setFilter: a set id, "" for the pre-orders of no set, or kEveryPreOrderSet.
    virtual bool HasPreOrders(const ObjectRef& object, const QString& setFilter) = 0;
    // The subjects, families and folders with pre-orders in the set.
    virtual QList<ObjectRef> GetPreOrderObjects(const QString& setId) = 0;

    // ---- Offer, packages and products -----------------------------------------
    // An empty record (texts empty, numbers 0) for a key that names none.
    virtual ProductRecord GetProduct(const QString& productKey) = 0;
    // The product of every component ordered in the job, repeats kept.
    virtual QList<ProductRecord> GetOrderedProducts() = 0;
    virtual void StoreProducts(const QList<ProductRecord>& products) = 0;
    virtual OfferRecord GetOffer() = 0;
    // Writes the whole offer and points the job at it.
    virtual bool SetOffer(const OfferRecord& offer, const QString& seasonKey, const QString& workspaceKey,
                          const QString& accountKey) = 0;
    // Whether every specification's code names a package of the job's offer.
    virtual bool OfferHasPackages(const QVector<ItemSpec>& specs) = 0;
    virtual QString GetOfferDescription(const QString& offerKey) = 0;
    virtual QString GetPackageCode(const QString& packageKey) = 0;
    virtual QString GetPackageName(const QString& packageKey) = 0;
    virtual QString GetPackageText(const QString& packageKey) = 0;
    virtual int GetPackageSequence(const QString& packageKey) = 0;
    virtual CY GetPackageSellPrice(const QString& packageKey, int quantity) = 0;
    // Specifications without products expanded by the products of their package.
    virtual QVector<ItemSpec> GetPackageProducts(const QVector<ItemSpec>& specs) = 0;

    // ---- Identification ------------------------------------------------------
    // Stores the decision on an item: a target of kind subject, family,
    // folder or ticket sets that target, any other clears it.
    virtual void IdentifyOrderItem(const QString& orderItemKey, int status, const ObjectRef& target) = 0;
    virtual void AddIdentifiedLookup(const QString& signature, const ObjectRef& target) = 0;
    virtual IdentifiedLookups GetIdentifiedLookups() = 0;
    // The subjects, families or folders matching the identify data.
    virtual std::unique_ptr<COrderItemIdentifyIterator>
    FindIdentifyCandidates(const COrderItemIdentifiyObject& identify) = 0;

    // ---- Retouches ----------------------------------------------------------------
    // Adds a row for each retouch product ordered for a subject or family of
    // the job that has none yet.
    virtual void AddRetouchesFromOrders() = 0;
    // The work list; flags: RetouchFilter bits.
    virtual QList<RetouchRecord> GetRetouches(int flags) = 0;
    // Takes an open row (any row with force) for the locker; the new lock
    // code, or "" when nothing was locked.
    virtual QString LockRetouch(const QString& retouchId, const QString& lockedBy, bool force) = 0;
    // Gives a row back, done or open again; false for a wrong lock code.
    virtual bool ReleaseRetouch(const QString& retouchId, const QString& lockCode, bool complete) = 0;
    // Marks a subject, family or folder as awaiting retouching or not
    // (std::invalid_argument for another kind or no id).
    virtual void SetRetouchPending(const ObjectRef& object, bool pending, bool done) = 0;
    virtual bool IsRetouchPending(const ObjectRef& object) = 0;

    // ---- Notes from the entity stores ------------------------------------------
    // A subject, family or folder was removed with the order items that named
    // it: the order caches read again; a subject leaves the ticket interests.
    virtual void NoteOrdersEntityRemoved(const ObjectRef& entity) = 0;
    // A digital page's placeholder customer was made or brought up to date,
    // with the order and pre-order that name it: orders, customers and
    // pre-orders read again.
    virtual void NoteOrderCustomerRewritten() = 0;
};
