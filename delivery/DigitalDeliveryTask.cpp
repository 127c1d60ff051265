#include "delivery/DigitalDeliveryTask.h"

#include "base/errors/CurrentException.h"
#include "base/errors/Exception.h"
#include "base/sql/MySql.h"
#include "delivery/ClaimHolder.h"
#include "document/orders/OrderTables.h"
#include "document/orders/OrderTablesReads.h"

#include <QElapsedTimer>
#include <QThread>

CDigitalDeliveryTask::CDigitalDeliveryTask(QString processId, int orderId, int componentId)
    : m_processId(std::move(processId)), m_orderId(orderId), m_componentId(componentId) {
    auto* shared = dynamic_cast<sql::MySql*>(sql::GetConnection().get());
    if (!shared)
        throw CMyException(E_FAIL, "Digital delivery needs a MySQL job database");
    m_connection = shared->NewConnection();
    if (!m_connection->IsOpen())
        throw CMyException(E_FAIL, "The job database is not connected");
    // Last: a constructor that throws leaves no record behind.
    SetProgress(TaskInitializing, -1.0f);
}

CDigitalDeliveryTask::~CDigitalDeliveryTask() {
    delete m_progress.exchange(nullptr);
}

std::unique_ptr<TaskProgress> CDigitalDeliveryTask::TakeProgress() {
    return std::unique_ptr<TaskProgress>(m_progress.exchange(nullptr));
}

void CDigitalDeliveryTask::SetProgress(int status, float percent, const QString& text) {
    auto* record = new TaskProgress{status, percent, text};
    delete m_progress.exchange(record);
}

bool CDigitalDeliveryTask::ClaimOrder() {
    const QString holder = delivery::ClaimHolderOf(m_processId, EmailPending());
    bool held = ordertables::ClaimQueuedOrder(Connection(), m_orderId, m_processId, holder);
    QString claimant;
    QString claimantHolder;
    if (!held && ordertables::ReadQueuedOrderClaim(Connection(), m_orderId, &claimant, &claimantHolder) &&
        delivery::ClaimHolderEnded(claimant, claimantHolder)) {
        // The workstation that held it here crashed or was killed (perhaps
        // this one before its restart); a claim freed meanwhile is taken as
        // any free one.
        held = ordertables::TakeOverQueuedOrder(Connection(), m_orderId, m_processId, holder, claimant) ||
               ordertables::ClaimQueuedOrder(Connection(), m_orderId, m_processId, holder);
    }
    m_claimTaken = m_claimTaken || held;
    return held;
}

void CDigitalDeliveryTask::SetEmailPending(bool pending) {
    m_emailPending.store(pending);
    if (!m_pendingStore)
        return;
    if (pending)
        m_pendingStore->Keep(m_pendingEmail);
    else
        m_pendingStore->Drop(m_pendingEmail);
}

void CDigitalDeliveryTask::KeepPendingEmailIn(std::shared_ptr<const delivery::PendingEmailStore> store,
                                              delivery::PendingEmail email) {
    m_pendingStore = std::move(store);
    m_pendingEmail = std::move(email);
}

bool CDigitalDeliveryTask::GetOrderKeys(QString& orderKey, QString& jobKey) {
    auto statement = Connection().Prepare(ordertables::OrderAndJobKeys());
    statement->BindValue(0, sql::Value(m_orderId));
    auto result = statement->Execute();
    if (!result || !result->Next())
        return false;
    sql::Value value;
    result->Get(0, &value);
    orderKey = value.ToString();
    result->Get(1, &value);
    jobKey = value.ToString();
    return true;
}

bool CDigitalDeliveryTask::WaitUntil(const std::function<bool()>& done, int timeoutMs, int stepMs) const {
    QElapsedTimer timer;
    timer.start();
    while (!IsCancelled()) {
        if (done && done())
            return true;
        if (timeoutMs >= 0 && timer.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(static_cast<unsigned long>(stepMs));
    }
    return false;
}

void CDigitalDeliveryTask::run() {
    QString error;
    try {
        Process();
    } catch (...) {
        // A cancel makes the request under way fail: that is no failure of
        // the unit, which stays as it was for the next run.
        if (!IsCancelled()) {
            error = CurrentException().ToQString();
            if (error.isEmpty())
                error = QStringLiteral("?");
        }
    }
    if (!error.isEmpty()) {
        try {
            OnError(error);
        } catch (...) {
            // A failure while reporting the failure: the unit stays as it was.
        }
    }
    // An e-mail the portal took and that is not recorded keeps the order
    // claimed until its record is made: another workstation would find the
    // order free and undelivered and post it again.
    if (m_claimTaken && !EmailPending()) {
        try {
            ordertables::ReleaseQueuedOrder(Connection(), m_orderId, m_processId);
        } catch (...) {
            // Left to the controller, which frees it once the server is back.
            m_claimLeft.store(true);
        }
    }
    emit finished();
    if (QThread* thread = QThread::currentThread())
        thread->quit();
}

void CDigitalDeliveryTask::OnError(const QString&) {}

sql::Server& CDigitalDeliveryTask::Connection() {
    return *m_connection;
}

std::shared_ptr<sql::Server> CDigitalDeliveryTask::SharedConnection() const {
    return m_connection;
}

DeliveryTaskFactory& TheDeliveryTaskFactory() {
    static DeliveryTaskFactory factory;
    return factory;
}
