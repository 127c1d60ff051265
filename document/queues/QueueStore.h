#pragma once
// QueueStore: the production-queue operations of the SQL back-end, the top
// of the queue store's layers (over QueueRecordStore): adding, editing,
// holding and removing pages, digital pages and their delivery, the queue
// sort and the chosen pack set.
#include "document/queues/QueueRecordStore.h"

class QueueStore : public QueueRecordStore {
public:
    explicit QueueStore(StoreContext& context);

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
};
