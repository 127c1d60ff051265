#pragma once
// OrderStore: the order, customer and ticket operations of the SQL back-end,
// over the caches of OrderStoreState.
#include "document/orders/OrderOps.h"
#include "document/orders/OrderStoreState.h"
#include "document/sql/SqlStore.h"

#include <exception>
#include <vector>

namespace sql {
class Value;
} // namespace sql

class OrderStore : public OrderOps, protected SqlStore {
public:
    explicit OrderStore(StoreContext& context);
    // Empties the store's caches of the open job (part of the job-state reset).
    void ResetState();

    // Customers (OrderCustomers.cpp).
    bool CustomerKeyExists(const QString& customerKey) override;
    QString FindCustomer(const QString& customerKey) override;
    IdList FindCustomerByUsername(const QString& username) override;
    IdList SearchCustomers(const QString& text) override;
    QString AddCustomer(const CustomerRecord& customer, bool bindToJob) override;
    CustomerRecord GetCustomer(const QString& customerId) override;
    void UpdateCustomer(const QString& customerId, const CustomerRecord& customer) override;
    void RemoveCustomer(const QString& customerId) override;
    IdList GetCustomers() override;

    // Tickets (OrderTickets.cpp).
    bool TicketKeyExists(const QString& ticketKey) override;
    QString FindTicket(const QString& ticketKey) override;
    QString AddTicket(const TicketRecord& ticket) override;
    QString AddTicket(const QString& ticketKey, const QString& name, const CustomerRecord& customer) override;
    void RemoveTicket(const QString& ticketId) override;
    TicketRecord GetTicket(const QString& ticketId) override;
    void SetTicket(const QString& ticketId, const TicketRecord& ticket) override;
    void SetTicketName(const QString& ticketId, const QString& name) override;
    QString GetTicketName(const QString& ticketId) override;
    void SetTicketCustomer(const QString& ticketId, const CustomerRecord& customer) override;
    CustomerRecord GetTicketCustomer(const QString& ticketId) override;
    void AddTicketInterest(const QString& ticketId, const ObjectRef& subject) override;
    void RemoveTicketInterest(const QString& ticketId, const ObjectRef& subject) override;
    void RemoveTicketsInterest(const ObjectRef& subject) override;
    QList<ObjectRef> GetTicketInterests(const QString& ticketId) override;
    IdList GetTicketsInterest(const ObjectRef& subject) override;
    IdList GetTickets() override;
    int GetTicketJobId(const QString& ticketId) override;

    // Orders (OrderReads.cpp).
    QStringList GetOrderKeys() override;
    QStringList GetAllOrderKeys() override;
    OrderRecord GetOrder(const QString& orderKey) override;
    bool OrderExists(const QString& orderKey) override;
    int GetOrderJobId(const QString& orderKey) override;
    OrderItemRecord GetOrderItem(const QString& orderItemKey) override;
    OrderItemEntries GetObjectOrderItems(const ObjectRef& object, const QList<int>& channels,
                                         const QList<int>& kinds) override;
    QString GetOrderId(const QString& orderKey) override;
    QString GetOrderItemId(const QString& orderItemKey) override;
    QString GetOrderItemKey(const QString& orderItemId) override;
    QString GetOrderKey(const QString& orderId) override;
    OrderItemPlace GetOrderItemPlace(const QString& orderItemId, const ObjectRef& target) override;
    OrderedTemplates GetOrderedTemplates(const ObjectRef& object, int productType) override;
    OrderedProductOptions GetOrderedProductOptions(const ObjectRef& object, int productType) override;
    // The items of an order, each with the order's key.
    OrderItemEntries GetOrderItemEntries(const QString& orderKey);

    // Writing orders (OrderWriters.cpp).
    void AddOrder(const OrderRecord& order) override;
    void RemoveOrder(const QString& orderKey) override;
    void SetOrderItemText(const QString& orderKey, const QString& orderItemKey, const QString& name,
                          const QString& value) override;

    // Order texts (OrderTexts.cpp).
    QString GetObjectOrdersText(const ObjectRef& object, const QString& setFilter) override;
    QString GetOrderItemsText(const QString& orderKey) override;
    QString MakePackagesText(const OrderItemEntries& entries);

    // Pre-order reads (PreOrderCaches.cpp).
    IdList GetPreOrderSets() override;
    QString GetPreOrderSetName(const QString& setId) override;
    ObjectPreOrders GetObjectPreOrders(const ObjectRef& object) override;
    PreOrderLines GetPreOrder(const ObjectRef& object, const QString& customerId, const QString& setId) override;
    CY GetPreOrderSetPrice(const QString& setId, const ObjectRef& object) override;
    const ObjectIdMap<QString>& GetPreOrderSetNames();
    const ObjectIdMap<ObjectIdMap<std::map<ObjectRef, PreOrderLines>>>& GetPreOrderMap();
    const std::map<ObjectRef, ObjectPreOrders>& GetPreOrderEntityMap();

    // Pre-order sets (PreOrderSets.cpp).
    QString AddPreOrderSet(const QString& name) override;
    void RenamePreOrderSet(const QString& setId, const QString& name) override;
    void RemovePreOrderSet(const QString& setId) override;
    void MovePreOrders(const QString& targetSetId, const QString& sourceSetId) override;
    bool HasOpenPreOrders(const QString& setId) override;

    // Pre-orders of an entity (PreOrderWriters.cpp, PreOrderQueries.cpp).
    QString PlacePreOrder(const ObjectRef& object, const QVector<ItemSpec>& items, const QString& customerId,
                          const QString& setId) override;
    QString ReplacePreOrder(const ObjectRef& object, const QVector<ItemSpec>& items, const QString& customerId,
                            const QString& setId) override;
    void RemovePreOrders(const ObjectRef& object, const QString& setId) override;
    void UpdatePreOrderItems(const QString& preOrderId, const QVector<ItemSpec>& items) override;
    bool HasPreOrders(const ObjectRef& object, const QString& setFilter) override;
    QList<ObjectRef> GetPreOrderObjects(const QString& setId) override;
    // The statements of the writers above, inside the caller's transaction:
    // a new pre-order with its items (its id), and the item list of one.
    QString AddPreOrders(const ObjectRef& object, const QVector<ItemSpec>& items, const QString& customerId,
                         const QString& setId);
    PreOrderPlace SetPreOrderItems(const QString& preOrderId, const QVector<ItemSpec>& items);

    // Offer, packages and products (OrderOffers.cpp).
    ProductRecord GetProduct(const QString& productKey) override;
    QList<ProductRecord> GetOrderedProducts() override;
    void StoreProducts(const QList<ProductRecord>& products) override;
    OfferRecord GetOffer() override;
    bool SetOffer(const OfferRecord& offer, const QString& seasonKey, const QString& workspaceKey,
                  const QString& accountKey) override;
    bool OfferHasPackages(const QVector<ItemSpec>& specs) override;
    QString GetOfferDescription(const QString& offerKey) override;
    QString GetPackageCode(const QString& packageKey) override;
    QString GetPackageName(const QString& packageKey) override;
    QString GetPackageText(const QString& packageKey) override;
    int GetPackageSequence(const QString& packageKey) override;
    CY GetPackageSellPrice(const QString& packageKey, int quantity) override;
    QVector<ItemSpec> GetPackageProducts(const QVector<ItemSpec>& specs) override;

    // Identification (OrderIdentification.cpp, IdentifyCandidates.cpp).
    void IdentifyOrderItem(const QString& orderItemKey, int status, const ObjectRef& target) override;
    void AddIdentifiedLookup(const QString& signature, const ObjectRef& target) override;
    IdentifiedLookups GetIdentifiedLookups() override;
    std::unique_ptr<COrderItemIdentifyIterator>
    FindIdentifyCandidates(const COrderItemIdentifiyObject& identify) override;
    std::unique_ptr<COrderItemIdentifyIterator> SearchSubjects(const COrderItemIdentifiySubject& identify);
    std::unique_ptr<COrderItemIdentifyIterator> SearchFamilies(const COrderItemIdentifiyFamily& identify);
    std::unique_ptr<COrderItemIdentifyIterator> SearchFolders(const COrderItemIdentifiyFolder& identify);

    // Retouches (Retouches.cpp).
    void AddRetouchesFromOrders() override;
    QList<RetouchRecord> GetRetouches(int flags) override;
    QString LockRetouch(const QString& retouchId, const QString& lockedBy, bool force) override;
    bool ReleaseRetouch(const QString& retouchId, const QString& lockCode, bool complete) override;
    void SetRetouchPending(const ObjectRef& object, bool pending, bool done) override;
    bool IsRetouchPending(const ObjectRef& object) override;

    void NoteOrdersEntityRemoved(const ObjectRef& entity) override;
    void NoteOrderCustomerRewritten() override;

    // The cached order, every order of the job read first when the cache is
    // stale; a key still absent after one reload throws std::invalid_argument.
    OrderRecord& GetOrderRecord(const QString& orderKey);
    const std::map<QString, QString>& GetOrderIdMap();
    void IndexOrderItems(const QString& orderKey);
    void UnindexOrderItems(const QString& orderKey);
    // The order cache and the order-id map read again on next use (freezing
    // for a refresh).
    void MarkOrdersStale();

private:
    // The steps of IdentifyOrderItem: the decision stored (status, target,
    // retouch rows) in one transaction, run again when the server chooses
    // it as a deadlock's victim; then the cached item's target and status,
    // answering what failed there.
    void StoreItemIdentification(const sql::Value& itemKey, const QString& orderId, int status,
                                 const ObjectRef& target);
    std::exception_ptr RefreshCachedItemTarget(const QString& orderItemKey, const sql::Value& itemKey, int status);
    // What removing an order's rows took away: its queue pages (queue id, page id).
    struct RemovedOrderRows {
        QList<std::pair<QString, QString>> pages;
    };
    // Deletes the order with its queue pages, delivery entry and the
    // pre-orders of its items except the kept ones; inside a transaction.
    RemovedOrderRows DeleteOrderRows(const QString& orderId, const QString& orderKey, const QStringList& keptPreOrders);
    // The caches and events after a committed removal.
    void ForgetRemovedOrder(const QString& orderKey, const RemovedOrderRows& removed);
    // Writes the order's rows; answers the order's id, or nothing, with
    // nothing written, where the key names a stored order all the same.
    QString WriteOrderRows(const OrderRecord& order);
    void WriteItemIdentify(const OrderItemRecord& item, const sql::Value& itemId);
    const PackageInfo& GetPackage(const QString& packageKey);
    // Runs "SELECT @name" and answers its value as text.
    QString ReadUserVariable(const char* name);
    void ReloadOrders();
    OrderRecord IndexedOrder(const QString& orderKey);
    // The entity an item is identified to (none for the job or nothing).
    ObjectRef ItemEntity(const OrderItemRecord& item);
    CustomerRecord& LoadCustomer(const QString& customerId);
    // Drops the cached record of the customer and of the tickets it holds.
    void ForgetCustomerRecord(const QString& customerId);
    TicketRecord& LoadTicket(const QString& ticketId);
    void ForgetSubjectInterests(const QString& subjectId);

    // Pre-order writing (PreOrderWriters.cpp) and cache upkeep (PreOrderCaches.cpp).
    struct NewPreOrder {
        QString id;
        QString customerId; // the customer the row names ("" for none)
    };
    NewPreOrder WritePreOrder(const ObjectRef& object, const QVector<ItemSpec>& items, const QString& customerId,
                              const QString& setId);
    // The entity's own customer, made or refreshed; its id.
    QString WriteEntityCustomer(const ObjectRef& object);
    // Writes the lines in list order and drops those beyond them; the
    // statements take the pre-order's parameters first (none when they name
    // it through @pre_order_id).
    void WritePreOrderItems(const QByteArray& upsertSql, const QByteArray& trimSql,
                            const std::vector<sql::Value>& preOrder, const QVector<ItemSpec>& items);
    // Files a pre-order's items in the fresh caches (a pre-order without
    // items is not filed, as a fresh read would not list it either).
    void FilePreOrderLines(const PreOrderPlace& place, const QString& preOrderId, const QVector<ItemSpec>& items);
    // Drops the entity's pre-orders of one set and customer from the fresh caches.
    void ForgetPreOrderLines(const ObjectRef& object, const QString& setId, const QString& customerId);
    void ForgetPreOrderPrice(const QString& setId, const ObjectRef& object);
    void MarkPreOrdersStale();
    // After a rolled-back write that may have gone through RemoveOrder: every
    // order and pre-order cache is read again on next use.
    void MarkOrderCachesStale();

    OrderStoreState m_orders;
    // The step between the ids of one multi-row insert's rows (0: read the
    // ids back); -1 until the server was asked.
    int m_insertIdStep = -1;
};
