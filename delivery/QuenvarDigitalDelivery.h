#pragma once
// CQuenvarDigitalDelivery: the engine of digital delivery, one per process.
// Driven by the program's idle passes (IdleTimeEvent) on the main thread, it
// keeps the shared queue table filled with the online orders that carry
// digital products, reloads the queue into its model once a minute, picks
// the next unit of work and runs it as the one task, on a worker thread
// with its own database connection, showing the task's progress.
//
// Each idle pass does one thing: while a task exists it polls it; else it
// refreshes the queue when a minute passed or a refresh was asked for (also
// while processing is off); else, when processing is on, it schedules:
// first fresh work (a walk under the zero date, which never picks a
// failure), then retries (a walk under the current time: failed orders
// after 120 s, failed components after 300 s). Held orders (open retouches)
// are never picked. A refresh is asked for by DeliveryQueueRefreshEvent on
// the program's event source (the operator's View > Refresh, a resend of an
// order's e-mail): the next pass without a task reloads, however recent the
// last reload; the minute counts again from there.
//
// Several workstations share the queue: a task works only while it holds
// its order's claim (CDigitalDeliveryTask::ClaimOrder), taken atomically
// with this process's id and where it runs (delivery/ClaimHolder.h), so
// that a claim this host's ended process left is free at once. A task that
// found the order held by another workstation gives way; the walk then
// passes that order over until the queue's next reload, so this
// workstation moves on to other orders.
// Tasks come from TheDeliveryTaskFactory(); when it makes none, the unit
// waits.
//
// What a task could not write because the server was away stays with the
// controller. A claim it could not free is freed by a pass without a task
// once the server is back (tried at once, then every kFreeClaimRetryMs
// while the server stays away, before the pass goes on). An order whose
// e-mail the portal took but whose record failed stays claimed by this
// process (the task leaves its claim on the order; passes without a task
// renew it every kRenewClaimMs, and as above while the server is away), so
// that no other workstation finds it free and undelivered and posts it
// again. It is handed to the order's next order task as pending, which
// records it without a second post (unless a resend made its components
// due again first: then a new e-mail is due); the destructor records what
// no task did. The fact lives in this process alone: a workstation that
// ends without recording it (killed, or closed while the server is still
// away) leaves a claim that goes as any ended process's, and the order is
// posted again; so is one whose claim expired because the server stayed
// away longer than a claim lasts, when another workstation claims it first
// once the server is back.
//
// Everything here runs on the main thread. The only state shared with the
// worker is the task's progress record and its cancel flag. Turning
// processing off, or destroying the controller, cancels the task; every
// wait of a task checks the flag, so the destructor's wait for the thread
// ends within one step of the task.
#include "base/Event.h"
#include "delivery/DeliveryClock.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class CDigitalDeliveryTask;
class DigitalDeliveryQueueModel;
class QMfcThread;

namespace delivery {
class QueuedOrderRow;
} // namespace delivery

class CQuenvarDigitalDelivery : public QObject, public EventSink {
    Q_OBJECT

public:
    static constexpr int kQueueLimit = 500;
    static constexpr qint64 kReloadIntervalMs = 60000;
    static constexpr qint64 kFreeClaimRetryMs = 10000;
    // A claim lasts ordertables::kDeliveryClaimSeconds unless renewed.
    static constexpr qint64 kRenewClaimMs = 60000;

    // clock: the time the controller and its model read (the system's when
    // null); it must outlive the controller.
    explicit CQuenvarDigitalDelivery(const DeliveryClock* clock = nullptr, QObject* parent = nullptr);
    ~CQuenvarDigitalDelivery() override;

    // Attaches to the program's idle passes; a second call does nothing.
    void Start();
    bool IsStarted() const { return m_started; }
    bool IsEnabled() const { return m_enabled; }
    bool IsAutoAdd() const { return m_autoAdd; }

    const std::shared_ptr<DigitalDeliveryQueueModel>& Model() const { return m_model; }
    const QString& ProcessId() const { return m_processId; }
    bool HasTask() const { return m_task != nullptr; }
    bool HasThread() const { return m_thread != nullptr; }
    const CDigitalDeliveryTask* Task() const { return m_task.get(); }

    long OnEvent(EventSource* source, Event* event) override;

    // One idle pass (guarded: a failure is reported, the next pass tries
    // again). Does nothing before Start.
    void OnIdle();

    // Picks the next unit under the time and starts its task; true when the
    // pass must end (a unit was picked, even when it had no work left).
    bool ScheduleNext(const QDateTime& time);
    // Reads the order's components into its row; false, with the order taken
    // out of the queue table and the model, when it has no digital
    // component left or its e-mail was already requested.
    bool ReloadOrder(int orderId);
    // Adds orders (when auto-add is on) and reloads the queue, at most once
    // a minute unless a refresh was asked for; true when it ran.
    bool RefreshQueue();

public slots:
    void enable(bool on);
    void autoAddToQueue(bool on);

private:
    void IdlePass();
    void ReloadQueue();
    void StartTask(std::unique_ptr<CDigitalDeliveryTask> task);
    void PollTask();
    void ShowTaskProgress();
    // What the ended task left undone for lack of the server.
    void KeepWhatTheTaskLeft();
    // Frees the claims left, renews those of the e-mails pending.
    void FreeLeftClaims();
    // At the end: records the e-mails pending, which only this process
    // knows were posted.
    void RecordPendingEmails();

    const DeliveryClock& m_clock;
    std::shared_ptr<DigitalDeliveryQueueModel> m_model;
    QString m_processId;
    int m_queueLimit = kQueueLimit;
    bool m_started = false;
    bool m_enabled = false;
    bool m_autoAdd = false;
    qint64 m_reloadStartedMs = -1; // -1: never reloaded
    bool m_refreshAsked = false;
    // Orders whose claim a task could not free.
    QSet<int> m_claimsLeft;
    qint64 m_freeClaimFailedMs = -1; // -1: the last try did not fail
    // Orders whose e-mail this process posted and has not recorded; each
    // keeps its claim, renewed every kRenewClaimMs.
    QSet<int> m_emailsPending;
    qint64 m_claimsRenewedMs = -1; // -1: not yet
    std::unique_ptr<QMfcThread> m_thread;
    std::unique_ptr<CDigitalDeliveryTask> m_task;
};

// The word shown for a task's status code.
QString DeliveryStatusWord(int status);
// The order row the walk picks under the time, or null. Held orders, orders
// no longer queued and orders another workstation held are passed over.
delivery::QueuedOrderRow* PickNextOrder(const DigitalDeliveryQueueModel& model, const QDateTime& time);
