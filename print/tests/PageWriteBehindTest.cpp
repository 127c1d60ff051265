// The page write on a worker: order, one write in flight, failures and the
// steps that wait for a file.
#include "print/backends/PageWriteBehind.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

struct WriteLog {
    std::mutex mutex;
    QStringList entries;
    std::atomic<int> inFlight{0};
    std::atomic<int> mostInFlight{0};

    void Add(const QString& entry) {
        std::lock_guard<std::mutex> lock(mutex);
        entries << entry;
    }
    // A write that takes a while, so that a second one could overlap it.
    std::function<void()> Write(const QString& name, bool fails = false) {
        return [this, name, fails] {
            const int now = ++inFlight;
            if (now > mostInFlight)
                mostInFlight = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            --inFlight;
            if (fails)
                throw std::runtime_error(name.toStdString());
            Add(name);
        };
    }
};

} // namespace

TEST(PageWriteBehind, WritesRunOneAtATimeInTheirOrderAndLaterStepsAfterTheirFile) {
    WriteLog log;
    PageWriteBehind writes;
    writes.AfterWrite([&] { log.Add(QStringLiteral("nothing in flight: at once")); });
    for (const char* page : {"p1", "p2", "p3"}) {
        writes.Start(log.Write(QString::fromLatin1(page)));
        writes.AfterWrite([&log, page] { log.Add(QStringLiteral("after ") + QString::fromLatin1(page)); });
        log.Add(QStringLiteral("drawn ") + QString::fromLatin1(page)); // the print thread goes on at once
    }
    EXPECT_TRUE(writes.InFlight());
    writes.Finish();
    EXPECT_FALSE(writes.InFlight());
    EXPECT_EQ(log.mostInFlight, 1);
    EXPECT_EQ(log.entries, QStringList({"nothing in flight: at once", "drawn p1", "p1", "after p1", "drawn p2", "p2",
                                        "after p2", "drawn p3", "p3", "after p3"}));
}

TEST(PageWriteBehind, AFailedWriteIsThrownOnceByTheNextStartOrFinishAndStartsNothing) {
    WriteLog log;
    {
        PageWriteBehind writes;
        writes.Start(log.Write(QStringLiteral("p1"), true));
        writes.AfterWrite([&] { log.Add(QStringLiteral("cached p1")); });
        EXPECT_THROW(writes.Start(log.Write(QStringLiteral("p2"))), std::runtime_error);
        EXPECT_FALSE(writes.InFlight());
        EXPECT_NO_THROW(writes.Finish());
    }
    {
        PageWriteBehind writes;
        writes.Start(log.Write(QStringLiteral("p3"), true));
        EXPECT_THROW(writes.Finish(), std::runtime_error);
        EXPECT_NO_THROW(writes.Finish());
    }
    {
        PageWriteBehind writes; // ends with a failure in flight: waited for, dropped
        writes.Start(log.Write(QStringLiteral("p4"), true));
    }
    EXPECT_EQ(log.entries, QStringList());
}
