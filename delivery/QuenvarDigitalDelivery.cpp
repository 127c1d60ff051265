#include "delivery/QuenvarDigitalDelivery.h"

#include "base/errors/CurrentException.h"
#include "base/errors/ErrorReport.h"
#include "base/ProgramEvents.h"
#include "base/QMfcThread.h"
#include "base/sql/MySql.h"
#include "base/sql/ServerUnreachable.h"
#include "delivery/ClaimHolder.h"
#include "delivery/DeliveryOrderDetails.h"
#include "delivery/DigitalDeliveryQueueModel.h"
#include "delivery/DigitalDeliveryTask.h"
#include "delivery/EmailSender.h"
#include "document/details/DetailFields.h"
#include "document/orders/OrderTables.h"
#include "orders/portal/RefreshWarning.h"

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

// The name of the job database open, as the pending e-mails name theirs.
QString SharedDatabaseName() {
    const auto* mysql = dynamic_cast<const sql::MySql*>(sql::GetConnection().get());
    return mysql ? mysql->DatabaseName() : QString();
}

// The ids of the controllers of this process (main thread only): a process
// runs one, tests run several, and the pending e-mails of one that is gone
// are taken up by the next.
QSet<QString>& LiveControllers() {
    static QSet<QString> live;
    return live;
}

// Whether the controller that kept a pending e-mail has ended: its process
// ended on this host, or it was a controller of this process that is gone.
bool KeeperEnded(const QString& keeper) {
    // The mark's five parts, then the controller's id, which may hold the
    // separator itself.
    const QString id = keeper.section(QLatin1Char('/'), 5);
    if (delivery::ClaimHolderEnded(id, keeper))
        return true;
    return !keeper.isEmpty() && keeper == delivery::ClaimHolderOf(id) && !LiveControllers().contains(id);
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

CQuenvarDigitalDelivery::CQuenvarDigitalDelivery(const DeliveryClock* clock, const QString& pendingFolder,
                                                 QObject* parent)
    : QObject(parent), m_clock(clock ? *clock : SystemDeliveryClock()),
      m_model(std::make_shared<DigitalDeliveryQueueModel>(m_clock)),
      m_processId(QString::fromLatin1(KeyToText(QUuid::createUuid().toRfc4122()))),
      m_keeper(delivery::ClaimHolderOf(m_processId)),
      m_pendingStore(std::make_shared<delivery::PendingEmailStore>(pendingFolder)) {
    LiveControllers().insert(m_processId);
}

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
    // Recorded now unless the server is away: then the files stay for the
    // next start, and the window closes without waiting for the server.
    if (m_serverAwayWarning.isEmpty() && SharedDatabaseOpen()) {
        const QString database = SharedDatabaseName();
        try {
            for (auto email = m_emailsPending.begin(); email != m_emailsPending.end();) {
                if (email->database == database && RecordPendingEmail(*email))
                    m_pendingStore->Drop(*email);
                email = m_emailsPending.erase(email);
            }
        } catch (const std::exception&) {
            // Left on disk for the next start.
        }
    }
    LiveControllers().remove(m_processId);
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
    const bool polled = m_thread || m_task;
    if (polled)
        PollTask();
    if (!SharedDatabaseOpen())
        return;
    const qint64 now = m_clock.MonotonicMs();
    if (m_failedMs >= 0 && now - m_failedMs < kServerRetryMs)
        return;
    try {
        WorkOnServer(polled);
    } catch (const sql::ServerUnreachable& away) {
        m_failedMs = now;
        SayServerAway(away);
        return;
    } catch (...) {
        m_failedMs = now;
        const QString failure = CurrentException().ToQString();
        if (failure != m_failureShown) {
            m_failureShown = failure;
            ShowCurrentException();
        }
        return;
    }
    m_failedMs = -1;
    m_failureShown.clear();
    if (!m_serverAwayWarning.isEmpty()) {
        WithdrawRefreshWarning(m_serverAwayWarning);
        m_serverAwayWarning.clear();
    }
}

void CQuenvarDigitalDelivery::WorkOnServer(bool polled) {
    // After a failure the server is asked first: a pass that has nothing to
    // ask it must not take it for back.
    if (m_failedMs >= 0)
        SharedConnection().Execute("SELECT 1");
    TakeUpLeftEmails();
    KeepPending();
    // A pass that polled a task schedules nothing, even when the task ended:
    // the next pass does.
    if (polled)
        return;
    if (RefreshQueue() || !m_enabled)
        return;
    // With no task to make, a pick would only read the order again each pass.
    if (!TheDeliveryTaskFactory())
        return;
    if (ScheduleNext(DeliveryZeroDate()))
        return;
    ScheduleNext(m_clock.CurrentUtc());
}

void CQuenvarDigitalDelivery::SayServerAway(const sql::ServerUnreachable& away) {
    // Once, in the window the order refresh shows the same words in, and
    // never a box: a box every pass would hold the workstation.
    if (!m_serverAwayWarning.isEmpty())
        return;
    m_serverAwayWarning = away.OperatorText();
    ShowRefreshWarning(m_serverAwayWarning, QString::fromUtf8(away.what()));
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
    ForgetPendingEmail(orderId);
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
        ForgetPendingEmail(orderId);
    if (const DeliveryTaskFactory& factory = TheDeliveryTaskFactory()) {
        if (std::unique_ptr<CDigitalDeliveryTask> task = factory(m_processId, orderId, componentId)) {
            const auto held = m_emailsPending.constFind(orderId);
            task->KeepPendingEmailIn(m_pendingStore, held != m_emailsPending.cend() ? *held : PendingEmailOf(orderId));
            // Posted before and not recorded yet (its record failed on this
            // pass): the task records it rather than post it again.
            if (componentId == 0 && held != m_emailsPending.cend())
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
    if (!m_task->EmailPending()) {
        // Recorded by the task (here or elsewhere), which removed its file.
        m_emailsPending.remove(orderId);
    } else if (!m_emailsPending.contains(orderId)) {
        // Its file is kept already, unless writing it failed: tried again.
        const delivery::PendingEmail email = PendingEmailOf(orderId);
        m_pendingStore->Keep(email);
        m_emailsPending.insert(orderId, email);
    }
}

void CQuenvarDigitalDelivery::TakeUpLeftEmails() {
    if (m_leftEmailsTakenUp)
        return;
    m_leftEmailsTakenUp = true;
    const QString database = SharedDatabaseName();
    for (delivery::PendingEmail email : m_pendingStore->ReadAll()) {
        if (email.database != database || m_emailsPending.contains(email.orderId) || !KeeperEnded(email.keeper))
            continue;
        // Kept by this controller from now on: no other takes it up while
        // it runs.
        email.keeper = m_keeper;
        m_pendingStore->Keep(email);
        m_emailsPending.insert(email.orderId, email);
    }
}

void CQuenvarDigitalDelivery::KeepPending() {
    const qint64 now = m_clock.MonotonicMs();
    if (m_claimsLeft.isEmpty() && m_emailsPending.isEmpty())
        return;
    // Pending work that failed on an answering server is tried again later,
    // as quietly: each try would fail the same way.
    if (m_pendingFailedMs >= 0 && now - m_pendingFailedMs < kServerRetryMs)
        return;
    m_pendingFailedMs = -1;
    const int running = m_task ? m_task->OrderId() : 0;
    // Inside a catch: a server away goes on to the pass, anything else
    // waits for the next try.
    const auto keepForLater = [this, now] {
        try {
            throw;
        } catch (const sql::ServerUnreachable&) {
            throw; // the pass says so
        } catch (const std::exception&) {
            m_pendingFailedMs = now;
        }
    };
    for (auto claim = m_claimsLeft.begin(); claim != m_claimsLeft.end();) {
        if (*claim == running) {
            ++claim;
            continue;
        }
        try {
            // A pending e-mail keeps its claim.
            if (!m_emailsPending.contains(*claim))
                ordertables::ReleaseQueuedOrder(SharedConnection(), *claim, m_processId);
            claim = m_claimsLeft.erase(claim);
        } catch (...) {
            keepForLater();
            ++claim;
        }
    }
    const bool renewDue = m_claimsRenewedMs < 0 || now - m_claimsRenewedMs >= kRenewClaimMs;
    const QString database = SharedDatabaseName();
    bool renewed = false;
    for (auto email = m_emailsPending.begin(); email != m_emailsPending.end();) {
        if (email.key() == running || email->database != database) {
            ++email;
            continue;
        }
        try {
            // Held until recorded; a renewal refused (the order left the
            // queue, or another workstation took it after the claim expired)
            // leaves the record to be made all the same: it keeps the other
            // workstation from posting again.
            if (renewDue) {
                ordertables::ClaimQueuedOrder(SharedConnection(), email->orderId, email->claimant,
                                              delivery::ClaimHolderOf(email->claimant, true));
                renewed = true;
            }
            if (RecordPendingEmail(*email))
                m_pendingStore->Drop(*email);
            email = m_emailsPending.erase(email);
        } catch (...) {
            keepForLater();
            ++email;
        }
    }
    if (renewed)
        m_claimsRenewedMs = now;
}

bool CQuenvarDigitalDelivery::RecordPendingEmail(const delivery::PendingEmail& email) {
    // As the order's next order task would: unless the record was made after
    // all, or a resend made a component due again (then the claim goes, for
    // the workstation that delivers it anew).
    const DeliveryOrderDetails details = ReadDeliveryOrder(SharedConnection(), email.orderId);
    if (details.found && !email.orderKey.isEmpty() && details.entry.orderKey != email.orderKey)
        return false; // another database's order under the same name
    if (!details.found || details.delivered)
        return true;
    const auto& components = details.entry.components;
    if (std::any_of(components.begin(), components.end(), [](const DeliveryComponentEntry& c) {
            return c.status == DeliveryNotProcessed || c.status == DeliveryFailed;
        })) {
        ordertables::ReleaseQueuedOrder(SharedConnection(), email.orderId, email.claimant);
        return true;
    }
    ordertables::SaveOrderDelivered(SharedConnection(), static_cast<quint32>(email.orderId),
                                    GetOrderCustomer(SharedConnection(), email.orderId).email, email.claimant);
    int row = -1;
    if (m_model->FindOrderRow(email.orderId, &row))
        m_model->RemoveOrderRow(row);
    return true;
}

delivery::PendingEmail CQuenvarDigitalDelivery::PendingEmailOf(int orderId) const {
    const delivery::QueuedOrderRow* order = m_model->FindOrderRow(orderId);
    return {SharedDatabaseName(), orderId, order ? order->orderKey : QString(), m_processId, m_keeper};
}

void CQuenvarDigitalDelivery::ForgetPendingEmail(int orderId) {
    const auto email = m_emailsPending.find(orderId);
    if (email == m_emailsPending.end())
        return;
    m_pendingStore->Drop(*email);
    m_emailsPending.erase(email);
}
