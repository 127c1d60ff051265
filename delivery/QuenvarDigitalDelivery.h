#pragma once
// CQuenvarDigitalDelivery: the engine of digital delivery, one per process.
// Driven by the program's idle passes (IdleTimeEvent) on the main thread, it
// keeps the shared queue table filled with the online orders that carry
// digital products, reloads the queue into its model once a minute, picks
// the next unit of work and runs it as the one task, on a worker thread
// with its own database connection, showing the task's progress.
//
// Each idle pass first polls the task while one exists. Then, whatever
// task runs and whether processing is on or off, it keeps what is pending
// (below). A pass that found no task then refreshes the queue when a
// minute passed or a refresh was asked for (also while processing is off);
// when it did not, and processing is on, it schedules: first fresh work (a
// walk under the zero date, which never picks a failure), then retries (a
// walk under the current time: failed orders after 120 s, failed
// components after 300 s). Held orders (open retouches) are never picked.
// A refresh is asked for by DeliveryQueueRefreshEvent on the program's
// event source (the operator's View > Refresh, a resend of an order's
// e-mail): the next pass without a task reloads, however recent the last
// reload; the minute counts again from there.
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
// What is pending, kept on every pass (the order whose task runs is left
// to that task). A claim a task could not free because the server was away
// is freed once the server is back. An order whose e-mail the portal took
// but whose record failed stays claimed (the task leaves its claim on the
// order), its claim renewed every kRenewClaimMs, and the pass records the
// e-mail without a second post, unless a resend made a component due again
// first: then its claim goes and a new e-mail is due. So no other
// workstation finds the order free and undelivered and posts it again,
// however long another order's task runs, and the e-mail is recorded also
// while processing is off. The e-mail is kept on disk beside the settings
// (delivery/pending) from the moment the portal took it until its record:
// a workstation closed while the server is away, or killed after the post,
// takes it up at its next start (the files whose keeper, a controller of
// this host, has ended) and records it before anything else. The order's
// next order task gets it as pending too, and records it rather than post
// it. What is left: a workstation that does not come back before its claim
// expires (ten minutes) leaves the order to another workstation, which
// posts the e-mail again.
//
// The database server away: a pass whose work finds it away
// (sql::ServerUnreachable) says so once, in the refresh warning window
// (orders/portal/RefreshWarning.h), and shows no box; the passes then
// leave the server alone for kServerRetryMs before they ask it again, and
// withdraw the warning once it answers. Any other failure of a pass's work
// is shown in a box once (the same failure again is not shown until a pass
// ends well), and the passes wait as long before they try again; pending
// work that fails so is tried again as quietly. The destructor records
// what is pending unless the server is away: it never waits for it.
//
// Everything here runs on the main thread. The only state shared with the
// worker is the task's progress record and its cancel flag. Turning
// processing off, or destroying the controller, cancels the task; every
// wait of a task checks the flag, so the destructor's wait for the thread
// ends within one step of the task.
#include "base/Event.h"
#include "delivery/DeliveryClock.h"
#include "delivery/pending/PendingEmails.h"

#include <QMap>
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
namespace sql {
class ServerUnreachable;
} // namespace sql

class CQuenvarDigitalDelivery : public QObject, public EventSink {
    Q_OBJECT

public:
    static constexpr int kQueueLimit = 500;
    static constexpr qint64 kReloadIntervalMs = 60000;
    // How long the passes leave the server alone after a failure.
    static constexpr qint64 kServerRetryMs = 10000;
    // A claim lasts ordertables::kDeliveryClaimSeconds unless renewed.
    static constexpr qint64 kRenewClaimMs = 60000;

    // clock: the time the controller and its model read (the system's when
    // null); it must outlive the controller. pendingFolder: where the
    // pending e-mails are kept (empty: beside the program's settings).
    explicit CQuenvarDigitalDelivery(const DeliveryClock* clock = nullptr, const QString& pendingFolder = QString(),
                                     QObject* parent = nullptr);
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

    // One idle pass (guarded: a failure is said as above, a later pass
    // tries again). Does nothing before Start.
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
    // The pass's work on the server (after a pass that polled a task, only
    // what is pending); throws what the server answered.
    void WorkOnServer(bool polled);
    void SayServerAway(const sql::ServerUnreachable& away);
    void ReloadQueue();
    void StartTask(std::unique_ptr<CDigitalDeliveryTask> task);
    void PollTask();
    void ShowTaskProgress();
    // What the ended task left undone for lack of the server.
    void KeepWhatTheTaskLeft();
    // Once, before anything else: the pending e-mails of this database
    // that ended controllers of this host left on disk.
    void TakeUpLeftEmails();
    // Frees the claims left, renews the claims of the e-mails pending and
    // records them, but the running task's order's.
    void KeepPending();
    // Records the pending e-mail, or frees its claim when a new e-mail is
    // due; false when it is not this database's (its file waits).
    bool RecordPendingEmail(const delivery::PendingEmail& email);
    // The e-mail of the order as this controller keeps it when pending.
    delivery::PendingEmail PendingEmailOf(int orderId) const;
    // The order's pending e-mail given up (recorded, or not due any more).
    void ForgetPendingEmail(int orderId);

    const DeliveryClock& m_clock;
    std::shared_ptr<DigitalDeliveryQueueModel> m_model;
    QString m_processId;
    QString m_keeper; // where this controller runs, as its claims say
    int m_queueLimit = kQueueLimit;
    bool m_started = false;
    bool m_enabled = false;
    bool m_autoAdd = false;
    qint64 m_reloadStartedMs = -1; // -1: never reloaded
    bool m_refreshAsked = false;
    // The last failure of the pass's work: when (-1: the last pass's work
    // ended well), what was shown, and the warning while the server is away.
    qint64 m_failedMs = -1;
    QString m_failureShown;
    QString m_serverAwayWarning;
    // Orders whose claim a task could not free.
    QSet<int> m_claimsLeft;
    qint64 m_pendingFailedMs = -1; // -1: the last try did not fail
    // The e-mails posted and not recorded, by order: this controller's, and
    // those it took up; each keeps its claim, renewed every kRenewClaimMs,
    // and its file in the store.
    std::shared_ptr<const delivery::PendingEmailStore> m_pendingStore;
    QMap<int, delivery::PendingEmail> m_emailsPending;
    bool m_leftEmailsTakenUp = false;
    qint64 m_claimsRenewedMs = -1; // -1: not yet
    std::unique_ptr<QMfcThread> m_thread;
    std::unique_ptr<CDigitalDeliveryTask> m_task;
};

// The word shown for a task's status code.
QString DeliveryStatusWord(int status);
// The order row the walk picks under the time, or null. Held orders, orders
// no longer queued and orders another workstation held are passed over.
delivery::QueuedOrderRow* PickNextOrder(const DigitalDeliveryQueueModel& model, const QDateTime& time);
