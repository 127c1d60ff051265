/*
 * Implements the queue interface with no storage behind it: the setters drop their arguments and
 * the getters answer the same whatever was called before. No method calls another, so overriding
 * one leaves the others as they are. A test that must read back what it wrote therefore overrides
 * both the writing and the reading method.
 */
#pragma once
// A test double for the operations on production queues: each answers a
// default value. Stack the family stubs over CTheDocumentImpl (see
// document/tests/TestBackend.h) and override what a test reads.
#include "document/queues/QueueOps.h"

// Each method is marked override, so a signature changed in QueueOps stops this class from
// compiling instead of silently leaving an unrelated method behind.
class QueueOpsStub : public QueueOps {
public:
    // The queue list.
    QString AddQueue(const QString&, const QString&) override { return {}; }
    // One default-built id instead of an empty list: a loop over the queues runs once, and the id
    // equals what GetSelectedQueue returns.
    IdList GetQueues() override { return IdList{QString()}; }
    QString GetQueueDescription(const QString&) override { return {}; }
    QString GetQueuePackSet(const QString&) override { return {}; }
    // The argument is left untouched, so the caller goes on with whatever it passed in.
    void GetQueueDefinitions(CQueues&) override {}
    QString GetSelectedQueue() override { return {}; }
    void SelectQueue(const QString&) override {}

    // Finding pages and reading their state.
    IdList FindQueuePages(const QString&) override { return {}; }
    IdList GetAllQueuePages() override { return {}; }
    IdList FindOwnerQueuePages(const QString&, const ObjectRef&, const ObjectRef&) override { return {}; }
    IdList FindObjectQueuePages(const ObjectRef&, const ObjectRef&) override { return {}; }
    IdList GetOrderQueuePages(const QString&) override { return {}; }
    IdList GetCustomerQueuePages(const QString&) override { return {}; }
    bool IsObjectInQueues(const ObjectRef&) override { return false; }
    // Any id gets a default-built record, so the answer does not show whether a page exists.
    QueuePageRecord GetQueuePage(const QString&) override { return {}; }
    QueuePageContent GetQueuePageObject(const QString&) override { return {}; }
    bool IsQueuePageHeld(const QString&) override { return false; }
    bool IsQueuePageDone(const QString&) override { return false; }
    QString GetQueuePageLayoutName(const QString&) override { return {}; }
    // The flag is not kept: after SetQueueFlag(true), GetQueueFlag still returns false.
    void SetQueueFlag(bool) override {}
    bool GetQueueFlag() override { return false; }
    void ForgetQueuePages(const IdList&) override {}
    void ForgetOrderItemQueuePages(const QString&) override {}
    void ForgetObjectQueuePages(const ObjectRef&) override {}

    // Adding, editing, digital, sort.
    QString AddQueuePage(const QueuePageRecord&) override { return {}; }
    // No id is made up for the added page; a caller gets an empty string, as from AddQueuePage.
    QString AddQueuePageForComponent(const QString&, const QueuePageRecord&) override { return {}; }
    void SetQueuePageLayout(const QString&, const QueuePageRecord&) override {}
    void SetQueuePageCopies(const QString&, int) override {}
    void ChangeInQueueObject(const QString&, const ObjectRef&) override {}
    void SetQueuePageExtraContent(const QString&, const ObjectRef&) override {}
    void SetQueuePageContent(const QString&, const QueuePageContent&) override {}
    void ClearQueuePageContent(const QString&) override {}
    void RemoveQueuePage(const QString&) override {}
    void SetQueuePageHeld(const QString&, bool) override {}
    void SetQueuePageStatus(const QString&, bool) override {}
    bool AssignDigitalPageCustomer(const QString&) override { return false; }
    bool QueueDigitalDelivery(const QString&) override { return false; }
    // The result is a reference, so it needs an object that outlives the call; a member serves for
    // that.
    const CQueueSort& GetQueueSort() override { return m_queueSort; }
    void SetQueueSort(const CObjectsSort&) override {}
    QString GetSelectedPackSet() override { return {}; }
    void SelectPackSet(const QString&) override {}

private:
    // Stays as default-built, since SetQueueSort ignores its argument. It is private, so a derived
    // stub that needs another sort overrides GetQueueSort and returns an object of its own.
    CQueueSort m_queueSort;
};
