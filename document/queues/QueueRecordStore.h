#pragma once
// QueueRecordStore: the first layer of the queue store: the queue list and
// its selection, the page records loaded and cached, finding pages and
// reading their state, over the caches of QueueStoreState. QueueStore, the
// layer above it, adds, edits and delivers pages and keeps the queue sort;
// both share the state.
#include "document/queues/QueueOps.h"
#include "document/queues/QueueStoreState.h"
#include "document/sql/SqlStore.h"

class QueueRecordStore : public virtual QueueOps, protected SqlStore {
public:
    explicit QueueRecordStore(StoreContext& context);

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
    IdList FindOwnerQueuePages(const QString& queueId, const ObjectRef& object, const ObjectRef& owner) override;
    IdList FindObjectQueuePages(const ObjectRef& object, const ObjectRef& owner) override;
    IdList GetOrderQueuePages(const QString& orderKey) override;
    IdList GetCustomerQueuePages(const QString& customerId) override;
    bool IsObjectInQueues(const ObjectRef& object) override;
    QueuePageRecord GetQueuePage(const QString& pageId) override;
    QueuePageContent GetQueuePageObject(const QString& pageId) override;
    bool IsQueuePageHeld(const QString& pageId) override;
    bool IsQueuePageDone(const QString& pageId) override;
    QString GetQueuePageLayoutName(const QString& pageId) override;
    void SetQueueFlag(bool flag) override;
    bool GetQueueFlag() override;

    // ---- Page records (QueuePageLoader.cpp) ----------------------------------------------------
    // The cached record of the page, loaded on first use. Valid until the
    // page cache changes.
    QueuePageRecord& LoadQueuePage(const QString& pageId);
    void ForgetQueuePages(const IdList& pageIds) override;
    void ForgetOrderItemQueuePages(const QString& orderItemKey) override;

protected:
    // Loads the pages into the page cache with one statement (a page
    // without a row as a default record).
    void LoadQueuePages(const IdList& pageIds);

    QueueStoreState m_queues;
};
