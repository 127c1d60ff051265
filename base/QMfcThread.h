#pragma once
// QMfcThread: the Qt thread on which the program's worker code runs. Before
// any worker slot connected to started() runs, the thread gets the
// per-thread set-up that the program registered (the database client
// library's thread state); when the thread ends it gets the tear-down. A
// set-up that fails gives the thread up: no worker slot connected to
// started() runs, nothing connected to finished() before then is told, and
// the thread's event loop ends at once with -1.
//
// Users connect started() to their worker's slot after construction and
// move the worker to the thread, as with any QThread. The owner may delete
// a QMfcThread as soon as wait() or isFinished() says it finished: the
// destructor waits for the glue's last slot on the thread to have returned
// before deleting the glue (an ordering QThread does give, but through
// locks that ThreadSanitizer cannot see).
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class QMfcThreadGlue;

class QMfcThread : public QThread {
    Q_OBJECT

public:
    explicit QMfcThread(QObject* parent = nullptr);
    ~QMfcThread() override;

    // The per-thread set-up (true when it worked) and tear-down of every
    // QMfcThread started from now on; empty ones do nothing. Main thread,
    // at start-up.
    using SetUp = std::function<bool()>;
    using TearDown = std::function<void()>;
    static void RegisterThreadSetup(SetUp setUp, TearDown tearDown);

private:
    std::unique_ptr<QMfcThreadGlue> m_glue;
};

// Lives in the new thread; its slots run there as direct calls, before any
// slot connected to the same signals later.
class QMfcThreadGlue : public QObject {
    Q_OBJECT

public:
    QMfcThreadGlue(QThread& thread, QMfcThread::SetUp setUp, QMfcThread::TearDown tearDown);

    // Whether the glue's last slot on the thread has returned.
    bool IsDone() const { return m_done.load(std::memory_order_acquire); }

public slots:
    bool started();
    void finished();

private:
    QThread& m_thread;
    std::atomic<bool> m_done{false};
    QMfcThread::SetUp m_setUp;
    QMfcThread::TearDown m_tearDown;
};
