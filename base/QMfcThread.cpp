#include "base/QMfcThread.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

struct ThreadSetup {
    QMutex mutex;
    QMfcThread::SetUp setUp;
    QMfcThread::TearDown tearDown;
};

ThreadSetup& Registered() {
    static ThreadSetup setup;
    return setup;
}

} // namespace

void QMfcThread::RegisterThreadSetup(SetUp setUp, TearDown tearDown) {
    ThreadSetup& registered = Registered();
    QMutexLocker lock(&registered.mutex);
    registered.setUp = std::move(setUp);
    registered.tearDown = std::move(tearDown);
}

QMfcThread::QMfcThread(QObject* parent) : QThread(parent) {
    ThreadSetup& registered = Registered();
    {
        QMutexLocker lock(&registered.mutex);
        m_glue = std::make_unique<QMfcThreadGlue>(*this, registered.setUp, registered.tearDown);
    }
    m_glue->moveToThread(this);
    // Made here, so they come before any connection a user makes.
    connect(this, &QThread::started, m_glue.get(), &QMfcThreadGlue::started);
    connect(this, &QThread::finished, m_glue.get(), &QMfcThreadGlue::finished);
}

QMfcThread::~QMfcThread() {
    // A thread that ran has called the glue's last slot; it may only just
    // have returned from it.
    if (isFinished()) {
        while (!m_glue->IsDone())
            QThread::yieldCurrentThread();
    }
    m_glue.reset();
}

QMfcThreadGlue::QMfcThreadGlue(QThread& thread, QMfcThread::SetUp setUp, QMfcThread::TearDown tearDown)
    : m_thread(thread), m_setUp(std::move(setUp)), m_tearDown(std::move(tearDown)) {}

bool QMfcThreadGlue::started() {
    bool ready = false;
    try {
        ready = !m_setUp || m_setUp();
    } catch (...) {
        ready = false;
    }
    if (ready)
        return true;
    // No worker waiting for started() may run, and finished() reaches nobody
    // who connected before now, this glue included.
    QObject::disconnect(&m_thread, &QThread::started, nullptr, nullptr);
    QObject::disconnect(&m_thread, &QThread::finished, nullptr, nullptr);
    if (m_tearDown)
        m_tearDown();
    m_thread.exit(-1);
    m_done.store(true, std::memory_order_release);
    return false;
}

void QMfcThreadGlue::finished() {
    if (m_tearDown)
        m_tearDown();
    m_done.store(true, std::memory_order_release);
}
