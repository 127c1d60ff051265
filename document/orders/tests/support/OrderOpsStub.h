/*
 * Satisfies the OrderOps interface without a database behind it. Every method ignores its
 * arguments; a method with a result returns a value-initialised one, except SetOffer, which
 * answers true, and FindIdentifyCandidates, which builds a new iterator. No state is kept, so
 * calls may come in any order and nothing added or set shows up in a later read. A test that needs
 * a round trip, such as AddOrder followed by GetOrder, has to override both sides.
 */
#pragma once
// A test double for the operations on orders, customers and tickets: each answers a default value.
// Joined with the other family doubles in document/tests/TestBackend.h;
// override what a test reads.
#include "document/orders/OrderOps.h"

// Each method is marked override, so a signature changed in OrderOps stops the build here instead
// of leaving a stray method behind. The empty braces also need each result type they build to be
// constructible from nothing, without an explicit constructor.
class OrderOpsStub : public OrderOps {
public:
    // Empty braces make a bool false, so code under test takes its "no such customer" path until a
    // test overrides this.
    bool CustomerKeyExists(const QString&) override { return {}; }
    QString FindCustomer(const QString&) override { return {}; }
    IdList FindCustomerByUsername(const QString&) override { return {}; }
    IdList SearchCustomers(const QString&) override { return {}; }
    // The returned key is a null QString, for which isEmpty() is true. Code that goes on to use
    // the key of the customer it just added needs an override returning a real one.
    QString AddCustomer(const CustomerRecord&, bool) override { return {}; }
    CustomerRecord GetCustomer(const QString&) override { return {}; }
    void UpdateCustomer(const QString&, const CustomerRecord&) override {}
    void RemoveCustomer(const QString&) override {}
    IdList GetCustomers() override { return {}; }

    bool TicketKeyExists(const QString&) override { return {}; }
    QString FindTicket(const QString&) override { return {}; }
    // The two AddTicket overloads share a name. A derived double that overrides just one hides the
    // other for calls made through the derived type; calls through OrderOps still reach both.
    QString AddTicket(const TicketRecord&) override { return {}; }
    QString AddTicket(const QString&, const QString&, const CustomerRecord&) override { return {}; }
    void RemoveTicket(const QString&) override {}
    TicketRecord GetTicket(const QString&) override { return {}; }
    void SetTicket(const QString&, const TicketRecord&) override {}
    void SetTicketName(const QString&, const QString&) override {}
    QString GetTicketName(const QString&) override { return {}; }
    void SetTicketCustomer(const QString&, const CustomerRecord&) override {}
    CustomerRecord GetTicketCustomer(const QString&) override { return {}; }
    void AddTicketInterest(const QString&, const ObjectRef&) override {}
    void RemoveTicketInterest(const QString&, const ObjectRef&) override {}
    void RemoveTicketsInterest(const ObjectRef&) override {}
    QList<ObjectRef> GetTicketInterests(const QString&) override { return {}; }
    IdList GetTicketsInterest(const ObjectRef&) override { return {}; }
    IdList GetTickets() override { return {}; }
    // An int result is 0 here, not -1, which matters to a test that compares job ids.
    int GetTicketJobId(const QString&) override { return {}; }

    // With no keys listed, a loop over the orders runs zero times, so GetOrder is not reached that
    // way.
    QStringList GetOrderKeys() override { return {}; }
    QStringList GetAllOrderKeys() override { return {}; }
    OrderRecord GetOrder(const QString&) override { return {}; }
    OrderItemRecord GetOrderItem(const QString&) override { return {}; }
    OrderItemEntries GetObjectOrderItems(const ObjectRef&, const QList<int>&, const QList<int>&) override { return {}; }
    QString GetOrderId(const QString&) override { return {}; }
    QString GetOrderItemId(const QString&) override { return {}; }
    QString GetOrderItemKey(const QString&) override { return {}; }
    QString GetOrderKey(const QString&) override { return {}; }
    OrderItemPlace GetOrderItemPlace(const QString&, const ObjectRef&) override { return {}; }
    OrderedTemplates GetOrderedTemplates(const ObjectRef&, int) override { return {}; }
    OrderedProductOptions GetOrderedProductOptions(const ObjectRef&, int) override { return {}; }

    void AddOrder(const OrderRecord&) override {}
    void RemoveOrder(const QString&) override {}
    void SetOrderItemText(const QString&, const QString&, const QString&, const QString&) override {}

    QString GetObjectOrdersText(const ObjectRef&, const QString&) override { return {}; }
    QString GetOrderItemsText(const QString&) override { return {}; }

    IdList GetPreOrderSets() override { return {}; }
    QString GetPreOrderSetName(const QString&) override { return {}; }
    ObjectPreOrders GetObjectPreOrders(const ObjectRef&) override { return {}; }
    PreOrderLines GetPreOrder(const ObjectRef&, const QString&, const QString&) override { return {}; }
    // Value-initialised as well, so a total summed from these prices stays at zero.
    CY GetPreOrderSetPrice(const QString&, const ObjectRef&) override { return {}; }
    QString AddPreOrderSet(const QString&) override { return {}; }
    void RenamePreOrderSet(const QString&, const QString&) override {}
    void RemovePreOrderSet(const QString&) override {}
    void MovePreOrders(const QString&, const QString&) override {}
    bool HasOpenPreOrders(const QString&) override { return {}; }
    // Both PlacePreOrder and ReplacePreOrder answer an empty string and record nothing;
    // HasPreOrders goes on answering false afterwards.
    QString PlacePreOrder(const ObjectRef&, const QVector<ItemSpec>&, const QString&, const QString&) override {
        return {};
    }
    QString ReplacePreOrder(const ObjectRef&, const QVector<ItemSpec>&, const QString&, const QString&) override {
        return {};
    }
    void RemovePreOrders(const ObjectRef&, const QString&) override {}
    void UpdatePreOrderItems(const QString&, const QVector<ItemSpec>&) override {}
    bool HasPreOrders(const ObjectRef&, const QString&) override { return {}; }
    QList<ObjectRef> GetPreOrderObjects(const QString&) override { return {}; }

    ProductRecord GetProduct(const QString&) override { return {}; }
    QList<ProductRecord> GetOrderedProducts() override { return {}; }
    void StoreProducts(const QList<ProductRecord>&) override {}
    OfferRecord GetOffer() override { return {}; }
    // The one bool method here that answers true, so callers see the offer as set. It is not
    // stored: GetOffer still returns a default record.
    bool SetOffer(const OfferRecord&, const QString&, const QString&, const QString&) override { return true; }
    bool OfferHasPackages(const QVector<ItemSpec>&) override { return {}; }
    QString GetOfferDescription(const QString&) override { return {}; }
    QString GetPackageCode(const QString&) override { return {}; }
    QString GetPackageName(const QString&) override { return {}; }
    QString GetPackageText(const QString&) override { return {}; }
    int GetPackageSequence(const QString&) override { return {}; }
    CY GetPackageSellPrice(const QString&, int) override { return {}; }
    QVector<ItemSpec> GetPackageProducts(const QVector<ItemSpec>&) override { return {}; }

    void IdentifyOrderItem(const QString&, int, const ObjectRef&) override {}
    void AddIdentifiedLookup(const QString&, const ObjectRef&) override {}
    IdentifiedLookups GetIdentifiedLookups() override { return {}; }
    // Empty braces would give a null pointer here, and a caller that steps through the candidates
    // would dereference it. A new iterator is made for each call and belongs to the caller.
    std::unique_ptr<COrderItemIdentifyIterator> FindIdentifyCandidates(const COrderItemIdentifiyObject&) override {
        return std::make_unique<CMyOrderItemIdentifyIterator>();
    }

    void AddRetouchesFromOrders() override {}
    QList<RetouchRecord> GetRetouches(int) override { return {}; }
    QString LockRetouch(const QString&, const QString&, bool) override { return {}; }
    bool ReleaseRetouch(const QString&, const QString&, bool) override { return {}; }
    // The flag is dropped, so IsRetouchPending answers false even right after this was called with
    // true.
    void SetRetouchPending(const ObjectRef&, bool, bool) override {}
    bool IsRetouchPending(const ObjectRef&) override { return {}; }

    void NoteOrdersEntityRemoved(const ObjectRef&) override {}
    // QueueStore calls this after rewriting an order's customer; with the stub, only the store's
    // own cached pages are dropped.
    void NoteOrderCustomerRewritten() override {}
    bool OrderExists(const QString&) override { return {}; }
    int GetOrderJobId(const QString&) override { return {}; }
};
