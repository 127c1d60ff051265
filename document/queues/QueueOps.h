#pragma once
// Job back-end operations on the production queues: the queue list, the
// pages of a queue with their content, outputs and state, digital delivery,
// the queue sort and the chosen pack set. A virtual base of CTheDocumentImpl.
#include "base/ObjectsSort.h"
#include "document/ObjectRef.h"
#include "document/queues/QueueDefinitions.h"
#include "document/queues/QueuePageCounts.h"
#include "document/queues/QueuePageRecord.h"
#include "document/queues/QueueSort.h"
#include "document/model/StoreTypes.h"

#include <QString>

#include <memory>

class QueueOps {
public:
    virtual ~QueueOps() = default;

    // ---- The queue list ------------------------------------------------------
    // The new queue's id; it is listed after the queues the job has.
    virtual QString AddQueue(const QString& description, const QString& packSetId) = 0;
    // The job's queue ids in display order, the default queue ("") first.
    virtual IdList GetQueues() = 0;
    virtual QString GetQueueDescription(const QString& queueId) = 0;
    virtual QString GetQueuePackSet(const QString& queueId) = 0;
    // Every queue with its description and pack set, in display order.
    virtual void GetQueueDefinitions(CQueues& queues) = 0;
    virtual QString GetSelectedQueue() = 0;
    // Raises QueuesSelectedEvent, also for the queue already selected.
    virtual void SelectQueue(const QString& queueId) = 0;

    // ---- Finding pages and reading their state ---------------------------------------
    // The pages of the queue ("": the default queue) that show something.
    virtual IdList FindQueuePages(const QString& queueId) = 0;
    virtual IdList GetAllQueuePages() = 0;
    // The counts of the pages FindQueuePages (or, with allQueues,
    // GetAllQueuePages) finds. The shape is Other unless a store tells it;
    // a store reads ahead the records of the pages with required copies of
    // shape Other, and of the first such page of each other shape and key.
    virtual QueuePageCountsList GetQueuePageCounts(const QString& queueId, bool allQueues);
    // The pages of the queue that show the object, owned by the owner unless
    // the owner is none.
    virtual IdList FindOwnerQueuePages(const QString& queueId, const ObjectRef& object, const ObjectRef& owner) = 0;
    // The same in any queue.
    virtual IdList FindObjectQueuePages(const ObjectRef& object, const ObjectRef& owner) = 0;
    virtual IdList GetOrderQueuePages(const QString& orderKey) = 0;
    // The pages made from the components of the customer's orders.
    virtual IdList GetCustomerQueuePages(const QString& customerId) = 0;
    virtual bool IsObjectInQueues(const ObjectRef& object) = 0;
    // A page without a row reads as a default record with an empty PageId.
    virtual QueuePageRecord GetQueuePage(const QString& pageId) = 0;
    // The same record without a copy, shared with the page cache. The record
    // never changes: a later write or forget gives the cache a new one, and
    // the holder keeps what it was given.
    virtual std::shared_ptr<const QueuePageRecord> GetSharedQueuePage(const QString& pageId) {
        return std::make_shared<const QueuePageRecord>(GetQueuePage(pageId));
    }
    virtual QueuePageContent GetQueuePageObject(const QString& pageId) = 0;
    virtual bool IsQueuePageHeld(const QString& pageId) = 0;
    virtual bool IsQueuePageDone(const QString& pageId) = 0;
    // The display name of the page's layout, or "unknown layout".
    virtual QString GetQueuePageLayoutName(const QString& pageId) = 0;
    virtual void SetQueueFlag(bool flag) = 0;
    virtual bool GetQueueFlag() = 0;

    // ---- Notes from the order store ------------------------------------------------
    // The order store changed or removed what these pages were loaded from:
    // they are read again on next use.
    virtual void ForgetQueuePages(const IdList& pageIds) = 0;
    virtual void ForgetOrderItemQueuePages(const QString& orderItemKey) = 0;

    // ---- Notes from the image store ------------------------------------------------
    // The images matched to the folder, subject or family changed: the
    // cached pages whose own image depends on them are read again.
    virtual void ForgetObjectQueuePages(const ObjectRef& object) = 0;

    // ---- Adding, editing, digital, sort ------------------------------------------------
    // The new page's id, or "" when the record's page type adds nothing.
    virtual QString AddQueuePage(const QueuePageRecord& record) = 0;
    virtual QString AddQueuePageForComponent(const QString& orderComponentId, const QueuePageRecord& record) = 0;
    virtual void SetQueuePageLayout(const QString& pageId, const QueuePageRecord& record) = 0;
    virtual void SetQueuePageCopies(const QString& pageId, int copies) = 0;
    virtual void ChangeInQueueObject(const QString& pageId, const ObjectRef& object) = 0;
    virtual void SetQueuePageExtraContent(const QString& pageId, const ObjectRef& object) = 0;
    virtual void SetQueuePageContent(const QString& pageId, const QueuePageContent& content) = 0;
    virtual void ClearQueuePageContent(const QString& pageId) = 0;
    // Deletes the page with its rows and raises QueueRemoveEvent for it.
    virtual void RemoveQueuePage(const QString& pageId) = 0;
    virtual void SetQueuePageHeld(const QString& pageId, bool held) = 0;
    virtual void SetQueuePageStatus(const QString& pageId, bool done) = 0;
    // Brings a digital page's e-mail address and its order's customer in line
    // with the subject, family or customer; false when the page has no
    // digital row or no valid address was found.
    virtual bool AssignDigitalPageCustomer(const QString& pageId) = 0;
    // Hands the page's order to digital delivery; false without an order.
    virtual bool QueueDigitalDelivery(const QString& pageId) = 0;
    virtual const CQueueSort& GetQueueSort() = 0;
    virtual void SetQueueSort(const CObjectsSort& sort) = 0;
    virtual QString GetSelectedPackSet() = 0;
    virtual void SelectPackSet(const QString& packSetId) = 0;
};
