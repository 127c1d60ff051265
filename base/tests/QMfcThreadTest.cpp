// Worker threads: the registered set-up runs on the new thread before any
// worker slot, the tear-down when it ends; a failed set-up runs no worker.
#include "base/QMfcThread.h"

#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

namespace {

// A std::mutex rather than a QMutex: ThreadSanitizer sees its ordering.
class Log {
public:
    void Add(const QString& line) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_lines << line;
    }
    QStringList Lines() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    QStringList m_lines;
};

// Records the exit code of its event loop.
class RecordingThread : public QMfcThread {
public:
    std::atomic<int> exitCode{0};

protected:
    void run() override { exitCode = exec(); }
};

// Ends as soon as it started (after the set-up).
class QuickThread : public QMfcThread {
protected:
    void run() override {}
};

class QMfcThreadTest : public testing::Test {
protected:
    void Register(bool setUpWorks) {
        QMfcThread::RegisterThreadSetup(
                [this, setUpWorks] {
                    m_log.Add(QThread::currentThread() == m_thread ? "set-up on the thread" : "set-up elsewhere");
                    return setUpWorks;
                },
                [this] { m_log.Add("tear-down"); });
    }
    void TearDown() override { QMfcThread::RegisterThreadSetup({}, {}); }

    Log m_log;
    QThread* m_thread = nullptr;
};

TEST_F(QMfcThreadTest, AWorkerConnectedAfterConstructionRunsAfterTheSetUp) {
    Register(true);
    RecordingThread thread;
    m_thread = &thread;
    QObject::connect(&thread, &QThread::started, [&] {
        m_log.Add("worker");
        thread.quit();
    });
    thread.start();
    ASSERT_TRUE(thread.wait(10000));
    EXPECT_EQ(m_log.Lines(), QStringList({"set-up on the thread", "worker", "tear-down"}));
    EXPECT_EQ(thread.exitCode.load(), 0);
}

TEST_F(QMfcThreadTest, AFailedSetUpRunsNoWorkerAndEndsWithMinusOne) {
    Register(false);
    RecordingThread thread;
    m_thread = &thread;
    bool finishedTold = false;
    QObject::connect(&thread, &QThread::started, [&] { m_log.Add("worker"); }); // after the glue
    QObject::connect(
            &thread, &QThread::finished, &thread, [&] { finishedTold = true; }, Qt::DirectConnection);
    thread.start();
    ASSERT_TRUE(thread.wait(10000));
    EXPECT_EQ(m_log.Lines(), QStringList({"set-up on the thread", "tear-down"}));
    EXPECT_EQ(thread.exitCode.load(), -1);
    EXPECT_FALSE(finishedTold);
}

// The owner's poll: deleted the moment it says it finished, while its last
// slot (the tear-down) has only just returned. Run under ThreadSanitizer.
TEST_F(QMfcThreadTest, AThreadIsDeletedAsSoonAsItSaysItFinished) {
    Register(true);
    for (int run = 0; run < 20; ++run) {
        auto thread = std::make_unique<QuickThread>();
        thread->start();
        while (!thread->wait(0))
            QThread::yieldCurrentThread();
        thread.reset();
    }
    EXPECT_EQ(m_log.Lines().count(QStringLiteral("tear-down")), 20);
}

TEST_F(QMfcThreadTest, AThreadNeverStartedIsDeletedWithoutSetUpOrTearDown) {
    Register(true);
    { QMfcThread thread; }
    auto* owned = new QMfcThread(nullptr);
    delete owned;
    EXPECT_TRUE(m_log.Lines().isEmpty());
}

} // namespace
