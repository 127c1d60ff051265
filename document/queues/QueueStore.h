#pragma once
// QueueStore: the production-queue operations of the SQL back-end, one class
// over the caches of QueueStoreState, its sections by topic: the queue list
// and its selection, finding pages and reading their state, the page records
// loaded and cached (the reads); adding, editing, holding and removing
// pages, digital pages and their delivery, the queue sort and the chosen
// pack set (the writes).
#include "document/queues/QueueOps.h"
#include "document/queues/QueueStoreState.h"
#include "document/sql/SqlStore.h"

#include <vector>

class QueueStore : public QueueOps, protected SqlStore {
public:
    explicit QueueStore(StoreContext& context);
    // Empties the store's caches of the open job (part of the job-state reset).
    void ResetState();

    // ---- The queue list (QueueList.cpp) ------------------------------------------------
    QString AddQueue(const QString& description, const QString& packSetId) override;
    IdList GetQueues() override;
    QString GetQueueDescription(const QString& queueId) override;
    QString GetQueuePackSet(const QString& queueId) override;
    void GetQueueDefinitions(CQueues& queues) override;
    QString GetSelectedQueue() override;
    void SelectQueue(const QString& queueId) override;
    // Reads the job's queue ids when the list is stale.
    void LoadQueueList();
    // The queue's definition; the default queue's is a constant.
    const QueueDefinition& GetQueueDefinition(const QString& queueId);

    // ---- Finding pages and reading their state (QueueFinders.cpp) --------------------------
    IdList FindQueuePages(const QString& queueId) override;
    IdList GetAllQueuePages() override;
    // One statement for the pages of the queue or of all queues (QueuePageCounting.cpp).
    QueuePageCountsList GetQueuePageCounts(const QString& queueId, bool allQueues) override;
    IdList FindOwnerQueuePages(const QString& queueId, const ObjectRef& object, const ObjectRef& owner) override;
    IdList FindObjectQueuePages(const ObjectRef& object, const ObjectRef& owner) override;
    IdList GetOrderQueuePages(const QString& orderKey) override;
    IdList GetCustomerQueuePages(const QString& customerId) override;
    bool IsObjectInQueues(const ObjectRef& object) override;
    QueuePageRecord GetQueuePage(const QString& pageId) override;
    std::shared_ptr<const QueuePageRecord> GetSharedQueuePage(const QString& pageId) override;
    QueuePageContent GetQueuePageObject(const QString& pageId) override;
    bool IsQueuePageHeld(const QString& pageId) override;
    bool IsQueuePageDone(const QString& pageId) override;
    QString GetQueuePageLayoutName(const QString& pageId) override;
    void SetQueueFlag(bool flag) override;
    bool GetQueueFlag() override;

    // ---- Page records (QueuePageLoader.cpp) ----------------------------------------------------
    // The cached record of the page, loaded on first use, to change: a
    // record shared with a holder is first replaced by a copy of its own.
    // Valid until the page cache changes.
    QueuePageRecord& LoadQueuePage(const QString& pageId);
    // The cache's slot of the page, loaded on first use; a record that is
    // shared is only read, never changed in place.
    std::shared_ptr<QueuePageRecord>& CachedQueuePage(const QString& pageId);
    void ForgetQueuePages(const IdList& pageIds) override;
    void ForgetOrderItemQueuePages(const QString& orderItemKey) override;
    void ForgetObjectQueuePages(const ObjectRef& object) override;

    // ---- Adding pages (QueuePageAdding.cpp) -----------------------------------------------------
    QString AddQueuePage(const QueuePageRecord& record) override;
    QString AddQueuePageForComponent(const QString& orderComponentId, const QueuePageRecord& record) override;

    // ---- Editing, holding and removing pages (QueuePageEditing.cpp) -----------------------------
    void SetQueuePageLayout(const QString& pageId, const QueuePageRecord& record) override;
    void SetQueuePageCopies(const QString& pageId, int copies) override;
    void ChangeInQueueObject(const QString& pageId, const ObjectRef& object) override;
    void SetQueuePageExtraContent(const QString& pageId, const ObjectRef& object) override;
    void SetQueuePageContent(const QString& pageId, const QueuePageContent& content) override;
    void ClearQueuePageContent(const QString& pageId) override;
    void RemoveQueuePage(const QString& pageId) override;
    void SetQueuePageHeld(const QString& pageId, bool held) override;
    void SetQueuePageStatus(const QString& pageId, bool done) override;

    // ---- Digital pages and delivery (DigitalPages.cpp) ------------------------------------------
    bool AssignDigitalPageCustomer(const QString& pageId) override;
    bool QueueDigitalDelivery(const QString& pageId) override;

    // ---- Sort and pack set (QueueSorting.cpp) ---------------------------------------------------
    const CQueueSort& GetQueueSort() override;
    void SetQueueSort(const CObjectsSort& sort) override;
    QString GetSelectedPackSet() override;
    void SelectPackSet(const QString& packSetId) override;

protected:
    // A page to load: its id as asked for, and as the page cache knows it.
    struct PageToLoad {
        QString id;
        ObjectIdKey key;
    };
    // Loads the pages into the page cache with a few statements, however
    // many pages there are (a page without a row as a default record).
    void LoadQueuePages(const std::vector<PageToLoad>& batch);
    // The pages a finder found, for the loader to take many at a time.
    void RememberFoundPages(const IdList& pages);
    // Drops the cached pages of the order (asked for or read ahead), which
    // show its customer; none for an empty key.
    void ForgetOrderQueuePages(const QString& orderKey);
    // The page's order was given a placeholder customer: the order store and
    // the cached pages of the order read it again.
    void NoteOrderCustomerRewritten(const QString& pageId);

    QueueStoreState m_queues;
};
