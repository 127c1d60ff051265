#include "delivery/QuenvarDigitalDelivery.h"

#include "base/errors/ErrorReport.h"
#include "base/ProgramEvents.h"
#include "base/QMfcThread.h"
#include "base/sql/MySql.h"
#include "delivery/ClaimHolder.h"
#include "delivery/DeliveryOrderDetails.h"
#include "delivery/DigitalDeliveryQueueModel.h"
#include "delivery/DigitalDeliveryTask.h"
#include "delivery/EmailSender.h"
#include "document/details/DetailFields.h"
#include "document/orders/OrderTables.h"

#include <QUuid>

#include <algorithm>

namespace {

sql::Server& SharedConnection() {
    return *sql::GetConnection();
}

// The queue lives in a MySQL job database; without one open there is
// nothing to show, and no error box every minute.
bool SharedDatabaseOpen() {
    const auto* mysql = dynamic_cast<const sql::MySql*>(sql::GetConnection().get());
    return mysql && mysql->IsOpen();
}

} // namespace

QString DeliveryStatusWord(int status) {
    switch (status) {
    case TaskFinished:
        return DeliveryText("Finished OK");
    case TaskInitializing:
        return DeliveryText("Initializing");
    case TaskRendering:
        return DeliveryText("Rendering");
    case TaskSaving:
        return DeliveryText("Saving");
    case TaskUploading:
        return DeliveryText("Uploading");
    case TaskEmailing:
        return DeliveryText("Emailing");
    case TaskError:
        return DeliveryText("Error");
    default:
        return QStringLiteral("??");
    }
}

delivery::QueuedOrderRow* PickNextOrder(const DigitalDeliveryQueueModel& model, const QDateTime& time) {
    const bool noTime = IsDeliveryZeroDate(time);
    for (const auto& order : model.Root().orders) {
        if (!order->queued || order->status == DeliveryHeld || order->heldElsewhere)
            continue;
        if (!order->detailsLoaded)
            return order.get();
        if (order->NextComponent(time) == -1)
            continue;
        if (order->status == DeliveryNotProcessed)
            return order.get();
        if (order->status == DeliveryFailed && !noTime &&
            (DeliveryDatesEqual(order->statusTime, DeliveryZeroDate()) ||
             DeliverySecondsBetween(order->statusTime, time) >= kOrderRetrySeconds))
            return order.get();
    }
    return nullptr;
}

CQuenvarDigitalDelivery::CQuenvarDigitalDelivery(const DeliveryClock* clock, QObject* parent)
    : QObject(parent), m_clock(clock ? *clock : SystemDeliveryClock()),
      m_model(std::make_shared<DigitalDeliveryQueueModel>(m_clock)),
      m_processId(QString::fromLatin1(KeyToText(QUuid::createUuid().toRfc4122()))) {}

CQuenvarDigitalDelivery::~CQuenvarDigitalDelivery() {
    if (m_started)
        ProgramEventSource().Unadvise(this);
    if (m_task)
        m_task->Cancel();
    if (m_thread) {
        // The task checks its cancel flag in every wait: it ends within a step.
        m_thread->quit();
        m_thread->wait();
        m_thread.reset();
    }
    if (m_task)
        KeepWhatTheTaskLeft();
    m_task.reset();
    RecordPendingEmails();
}

void CQuenvarDigitalDelivery::Start() {
    if (m_started)
        return;
    ProgramEventSource().Advise(this);
    m_started = true;
}

void CQuenvarDigitalDelivery::enable(bool on) {
    m_enabled = on;
    if (!on && m_task)
        m_task->Cancel();
}

void CQuenvarDigitalDelivery::autoAddToQueue(bool on) {
    m_autoAdd = on;
}

long CQuenvarDigitalDelivery::OnEvent(EventSource*, Event* event) {
    if (EventIs<IdleTimeEvent>(event))
        OnIdle();
    else if (EventIs<DeliveryQueueRefreshEvent>(event))
        m_refreshAsked = true;
    return 0;
}

void CQuenvarDigitalDelivery::OnIdle() {
    if (!m_started)
        return;
    RunReported([this] { IdlePass(); });
}

void CQuenvarDigitalDelivery::IdlePass() {
    if (m_thread || m_task) {
        PollTask();
        return;
    }
    if (!SharedDatabaseOpen())
        return;
    FreeLeftClaims();
    if (RefreshQueue() || !m_enabled)
        return;
    // With no task to make, a pick would only read the order again each pass.
    if (!TheDeliveryTaskFactory())
        return;
    if (ScheduleNext(DeliveryZeroDate()))
        return;
    ScheduleNext(m_clock.CurrentUtc());
}

bool CQuenvarDigitalDelivery::RefreshQueue() {
    if (!m_refreshAsked && m_reloadStartedMs >= 0 && m_clock.MonotonicMs() - m_reloadStartedMs < kReloadIntervalMs)
        return false;
    // Cleared first, as the timer is restarted first: a reload that fails
    // is tried again in a minute, not on every pass.
    m_refreshAsked = false;
    m_reloadStartedMs = m_clock.MonotonicMs();
    if (m_autoAdd)
        ordertables::AddDigitalOrdersToQueue(SharedConnection());
    ReloadQueue();
    m_reloadStartedMs = m_clock.MonotonicMs();
    return true;
}

void CQuenvarDigitalDelivery::ReloadQueue() {
    // Read in (sequence, order id) order, as the merge wants them.
    m_model->MergeOrders(ReadDeliveryQueue(SharedConnection(), m_queueLimit));
}

bool CQuenvarDigitalDelivery::ReloadOrder(int orderId) {
    const DeliveryOrderDetails details = ReadDeliveryOrder(SharedConnection(), orderId);
    int row = -1;
    delivery::QueuedOrderRow* order = m_model->FindOrderRow(orderId, &row);
    if (details.found && !details.delivered) {
        if (order)
            order->Update(*m_model, row, details.entry);
        return true;
    }
    // Nothing left to deliver, or delivered already (perhaps by another
    // workstation while it held the claim): the order leaves the queue.
    ordertables::RemoveOrderFromDeliveryQueue(SharedConnection(), orderId);
    m_emailsPending.remove(orderId);
    if (order)
        m_model->RemoveOrderRow(row);
    return false;
}

bool CQuenvarDigitalDelivery::ScheduleNext(const QDateTime& time) {
    const delivery::QueuedOrderRow* picked = PickNextOrder(*m_model, time);
    if (!picked)
        return false;
    const int orderId = picked->orderId;
    if (orderId == 0)
        return false;
    if (!ReloadOrder(orderId))
        return true;
    const delivery::QueuedOrderRow* order = m_model->FindOrderRow(orderId);
    const int componentId = order ? order->NextComponent(time) : 0;
    if (componentId == -1)
        return true;
    // A component to deliver again (the order's delivery was forgotten for
    // a resend): the e-mail posted before is not the one now due.
    if (componentId != 0)
        m_emailsPending.remove(orderId);
    if (const DeliveryTaskFactory& factory = TheDeliveryTaskFactory()) {
        if (std::unique_ptr<CDigitalDeliveryTask> task = factory(m_processId, orderId, componentId)) {
            if (componentId == 0 && m_emailsPending.contains(orderId))
                task->SetEmailPending(true);
            StartTask(std::move(task));
        }
    }
    return true;
}

void CQuenvarDigitalDelivery::StartTask(std::unique_ptr<CDigitalDeliveryTask> task) {
    m_task = std::move(task);
    m_thread = std::make_unique<QMfcThread>();
    connect(m_thread.get(), &QThread::started, m_task.get(), &CDigitalDeliveryTask::run);
    connect(m_task.get(), &CDigitalDeliveryTask::finished, m_thread.get(), &QThread::quit);
    m_task->moveToThread(m_thread.get());
    m_thread->start(QThread::InheritPriority);
}

void CQuenvarDigitalDelivery::ShowTaskProgress() {
    std::unique_ptr<TaskProgress> record = m_task->TakeProgress();
    if (!record)
        return;
    const int orderId = m_task->OrderId();
    const int componentId = m_task->ComponentId();
    if (record->status == TaskFinished || record->status == TaskError)
        m_model->SetResult(orderId, componentId, record->status == TaskFinished, record->text);
    int row = -1;
    if (delivery::QueuedOrderRow* order = m_model->FindOrderRow(orderId, &row))
        m_model->ShowProgress(order, row, componentId, DeliveryStatusWord(record->status), record->percent);
}

void CQuenvarDigitalDelivery::PollTask() {
    if (m_task)
        ShowTaskProgress();
    if (m_thread && m_thread->wait(0)) {
        m_thread.reset();
        if (m_task) {
            // The last record may have come after the first look, just
            // before the thread ended: it is shown before the task goes.
            ShowTaskProgress();
            KeepWhatTheTaskLeft();
            int row = -1;
            if (delivery::QueuedOrderRow* order = m_model->FindOrderRow(m_task->OrderId(), &row)) {
                m_model->ShowProgress(order, row, 0, QString(), 0.0f);
                // Left to the workstation that holds it: the next pick is
                // another order's, not this one's again.
                if (m_task->GaveWay())
                    order->heldElsewhere = true;
            }
        }
    }
    if (!m_thread)
        m_task.reset();
}

void CQuenvarDigitalDelivery::KeepWhatTheTaskLeft() {
    const int orderId = m_task->OrderId();
    if (m_task->ClaimLeft())
        m_claimsLeft.insert(orderId);
    if (m_task->ComponentId() != 0)
        return;
    if (m_task->EmailPending())
        m_emailsPending.insert(orderId);
    else
        m_emailsPending.remove(orderId);
}

void CQuenvarDigitalDelivery::FreeLeftClaims() {
    const qint64 now = m_clock.MonotonicMs();
    const bool renewDue =
            !m_emailsPending.isEmpty() && (m_claimsRenewedMs < 0 || now - m_claimsRenewedMs >= kRenewClaimMs);
    // A server that is away is not asked on every pass: each try may wait
    // for the connection's time-out.
    if ((m_claimsLeft.isEmpty() && !renewDue) ||
        (m_freeClaimFailedMs >= 0 && now - m_freeClaimFailedMs < kFreeClaimRetryMs))
        return;
    try {
        // No task runs: none of these claims is in use by this process.
        for (auto claim = m_claimsLeft.begin(); claim != m_claimsLeft.end();) {
            if (!m_emailsPending.contains(*claim))
                ordertables::ReleaseQueuedOrder(SharedConnection(), *claim, m_processId);
            claim = m_claimsLeft.erase(claim);
        }
        if (renewDue) {
            // Posted and not recorded: held until the order's next task
            // records it. A renewal refused (the order left the queue, or its
            // claim expired while the server was away and another workstation
            // took it) leaves this process nothing to hold.
            const QString holder = delivery::ClaimHolderOf(m_processId);
            for (auto order = m_emailsPending.begin(); order != m_emailsPending.end();) {
                if (ordertables::ClaimQueuedOrder(SharedConnection(), *order, m_processId, holder))
                    ++order;
                else
                    order = m_emailsPending.erase(order);
            }
            m_claimsRenewedMs = now;
        }
    } catch (const std::exception&) {
        // Still away: reported by the reload when it fails too, tried again
        // later.
        m_freeClaimFailedMs = now;
        return;
    }
    m_freeClaimFailedMs = -1;
}

void CQuenvarDigitalDelivery::RecordPendingEmails() {
    if (m_emailsPending.isEmpty() || !SharedDatabaseOpen())
        return;
    for (const int orderId : std::as_const(m_emailsPending)) {
        try {
            // As the order's next order task would: unless the record was
            // made after all, or a resend made a component due again (then
            // the claim goes, for the workstation that delivers it anew).
            const DeliveryOrderDetails details = ReadDeliveryOrder(SharedConnection(), orderId);
            if (!details.found || details.delivered)
                continue;
            const auto& components = details.entry.components;
            if (std::none_of(components.begin(), components.end(), [](const DeliveryComponentEntry& c) {
                    return c.status == DeliveryNotProcessed || c.status == DeliveryFailed;
                }))
                ordertables::SaveOrderDelivered(SharedConnection(), static_cast<quint32>(orderId),
                                                GetOrderCustomer(SharedConnection(), orderId).email, m_processId);
            else
                ordertables::ReleaseQueuedOrder(SharedConnection(), orderId, m_processId);
        } catch (const std::exception&) {
            // The server away: the claim stays until it expires, or until a
            // workstation of this host finds this process ended.
            return;
        }
    }
    m_emailsPending.clear();
}
