#pragma once
// CDigitalDeliveryTask: the base of the units of work the delivery
// controller runs, one at a time, on a worker thread (QMfcThread, whose
// set-up gives the thread its database client state). The controller makes
// the task on the main thread; the constructor opens the task's own
// database connection there (a failure throws to the controller) and the
// task copies every option it reads later, so the worker reads nothing the
// main thread may change. The worker then runs run(): Process, and OnError
// with the text of whatever Process threw unless the task was cancelled (a
// cancel aborts the request under way, which throws); then finished().
//
// Several workstations share the queue: a unit works only while it holds
// its order's claim, taken at its start and renewed before each step that
// must not happen twice (an upload, an e-mail request). The claim records
// where this process runs (delivery/ClaimHolder.h): a claim whose process
// ended on this host is taken over at once, another host's only once it
// expired. A unit that finds the order held by another workstation gives
// way (GaveWay). The claim is freed when the task ends, whatever the
// outcome, except while the order's e-mail is pending (posted, not
// recorded): the controller then keeps it until the record is made. When
// freeing it fails (the server away), ClaimLeft says so and the controller
// frees it once the server is back.
//
// Only two things are shared between the threads. The progress record
// (TaskProgress) is swapped atomically: the task publishes its latest one,
// the controller takes it; a record nobody took dies with the task. The
// cancel flag is written by the main thread and read by the worker between
// its steps and inside every wait (WaitUntil), so a cancelled task ends
// within one step: it returns from Process without an error and writes no
// result row.
#include "delivery/pending/PendingEmails.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace sql {
class MySql;
class Server;
} // namespace sql

// A task's status codes, as the controller shows them.
enum TaskStatus : int {
    TaskError = -1,
    TaskFinished = 0,
    TaskInitializing = 1,
    TaskRendering = 2,
    TaskSaving = 3,
    TaskUploading = 4,
    TaskEmailing = 5,
};

struct TaskProgress {
    int status = TaskInitializing;
    float percent = -1.0f; // -1: no percentage
    QString text;          // the error message for TaskError
};

class CDigitalDeliveryTask : public QObject {
    Q_OBJECT

public:
    // Main thread. componentId is 0 for an order's e-mail task.
    CDigitalDeliveryTask(QString processId, int orderId, int componentId);
    ~CDigitalDeliveryTask() override;

    const QString& ProcessId() const { return m_processId; }
    int OrderId() const { return m_orderId; }
    int ComponentId() const { return m_componentId; }

    // The latest record the controller has not seen yet, or null.
    std::unique_ptr<TaskProgress> TakeProgress();
    void Cancel() { m_cancelled.store(true); }
    bool IsCancelled() const { return m_cancelled.load(); }
    // The flag itself, for the network requests that poll it.
    const std::atomic<bool>* CancelFlag() const { return &m_cancelled; }

    // Worker thread: publishes a record; one not yet taken is replaced.
    void SetProgress(int status, float percent, const QString& text = QString());

    // Claims the order's queue row for this process, or renews the claim
    // it holds (ordertables::ClaimQueuedOrder), or takes over the claim of a
    // process of this host that ended: true when this process holds the
    // order now. While the e-mail is pending the claim is written as held
    // for it (delivery/ClaimHolder.h). A claim taken is freed when the task
    // ends, unless the e-mail is pending then.
    bool ClaimOrder();
    // Whether the claim the task took is still on the row because freeing
    // it failed. Read it once the task has ended.
    bool ClaimLeft() const { return m_claimLeft.load(); }

    // The order's e-mail: posted to the portal by this process and not yet
    // recorded. The controller sets it on an order task before it runs when
    // an earlier task posted the e-mail and failed to record it, so that
    // the task records it without posting it again; the task sets it once
    // its post was taken and clears it once the e-mail is recorded (here or
    // by another workstation). While it is set, the task's claim stays on
    // the order when the task ends. With a store given, setting it keeps
    // the e-mail's file there at once (before the record is tried, so that
    // a kill cannot forget the post) and clearing it removes the file. Read
    // it once the task has ended.
    void SetEmailPending(bool pending);
    bool EmailPending() const { return m_emailPending.load(); }
    // Main thread, before the task runs: where the pending e-mail is kept
    // on disk, and as what.
    void KeepPendingEmailIn(std::shared_ptr<const delivery::PendingEmailStore> store, delivery::PendingEmail email);
    // Whether the unit gave way: another workstation held its order, or the
    // order left the queue. Nothing was done or recorded for the unit; the
    // controller leaves the order to the other workstation for a while.
    // Read it once the task has ended.
    bool GaveWay() const { return m_gaveWay.load(); }
    // The order's key and its job's key; false (both untouched) without a row.
    bool GetOrderKeys(QString& orderKey, QString& jobKey);

    // Waits until done() answers true, checking it and the cancel flag every
    // step; false when cancelled or when timeoutMs (-1: none) passed first.
    bool WaitUntil(const std::function<bool()>& done, int timeoutMs = -1, int stepMs = 20) const;

public slots:
    void run();

signals:
    void finished();

protected:
    // The task's failure, with the text of what Process threw. The base
    // does nothing; a unit publishes its error record and result row here.
    virtual void OnError(const QString& text);
    virtual void Process() = 0;
    // Process gives the unit up to the order's claimant (see GaveWay).
    void GiveWay() { m_gaveWay.store(true); }

    sql::Server& Connection();
    std::shared_ptr<sql::Server> SharedConnection() const;

private:
    QString m_processId;
    int m_orderId;
    int m_componentId;
    std::shared_ptr<sql::MySql> m_connection;
    std::atomic<TaskProgress*> m_progress{nullptr};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_gaveWay{false};
    std::atomic<bool> m_claimLeft{false};
    std::atomic<bool> m_emailPending{false};
    std::shared_ptr<const delivery::PendingEmailStore> m_pendingStore;
    delivery::PendingEmail m_pendingEmail;
    bool m_claimTaken = false; // worker thread only
};

// Makes the task of a unit (component id 0: the order's e-mail), or none.
// Replaceable: the program installs the real units at start-up, tests
// scripted ones; the default makes none.
using DeliveryTaskFactory =
        std::function<std::unique_ptr<CDigitalDeliveryTask>(const QString& processId, int orderId, int componentId)>;
DeliveryTaskFactory& TheDeliveryTaskFactory();
