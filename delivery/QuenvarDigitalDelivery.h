#pragma once
// CQuenvarDigitalDelivery: the engine of digital delivery, one per process.
// Driven by the program's idle passes (IdleTimeEvent) on the main thread, it
// keeps the shared queue table filled with the online orders that carry
// digital products, reloads the queue into its model once a minute, picks
// the next unit of work and runs it as the one task, on a worker thread
// with its own database connection, showing the task's progress.
//
// Each idle pass does one thing: while a task exists it polls it; else it
// refreshes the queue when a minute passed (also while processing is off);
// else, when processing is on, it schedules: first fresh work (a walk under
// the zero date, which never picks a failure), then retries (a walk under
// the current time: failed orders after 120 s, failed components after
// 300 s). Held orders (open retouches) are never picked.
//
// Several workstations share the queue: a task works only while it holds
// its order's claim (CDigitalDeliveryTask::ClaimOrder), taken atomically
// with this process's id. A task that found the order held by another
// workstation gives way; the walk then passes that order over until the
// queue's next reload, so this workstation moves on to other orders. Tasks
// come from TheDeliveryTaskFactory(); when it makes none, the unit waits.
//
// Everything here runs on the main thread. The only state shared with the
// worker is the task's progress record and its cancel flag. Turning
// processing off, or destroying the controller, cancels the task; every
// wait of a task checks the flag, so the destructor's wait for the thread
// ends within one step of the task.
#include "base/Event.h"
#include "delivery/DeliveryClock.h"

#include <QObject>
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
    // a minute; true when it ran.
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

    const DeliveryClock& m_clock;
    std::shared_ptr<DigitalDeliveryQueueModel> m_model;
    QString m_processId;
    int m_queueLimit = kQueueLimit;
    bool m_started = false;
    bool m_enabled = false;
    bool m_autoAdd = false;
    qint64 m_reloadStartedMs = -1; // -1: never reloaded
    std::unique_ptr<QMfcThread> m_thread;
    std::unique_ptr<CDigitalDeliveryTask> m_task;
};

// The word shown for a task's status code.
QString DeliveryStatusWord(int status);
// The order row the walk picks under the time, or null. Held orders, orders
// no longer queued and orders another workstation held are passed over.
delivery::QueuedOrderRow* PickNextOrder(const DigitalDeliveryQueueModel& model, const QDateTime& time);
