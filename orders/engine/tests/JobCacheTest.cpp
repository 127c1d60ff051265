// The engine's cache of opened jobs under a clock the test sets: capacity
// and eviction order, and when a cached job is opened afresh.
#include "base/sql/MySql.h"
#include "document/backend/TheDocumentSQL.h"
#include "orders/engine/QuenvarJobCache.h"
#include "orders/engine/QuenvarSettings.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <vector>

namespace {

class JobCacheTest : public testing::Test {
protected:
    void SetUp() override { TheQuenvarSettings() = QuenvarSettings(); }
    void TearDown() override { TheQuenvarSettings() = QuenvarSettings(); }

    // A back-end per open, on a connection that is never used.
    std::shared_ptr<CTheDocumentSQL> Open(int) {
        ++opened;
        return std::make_shared<CTheDocumentSQL>(connection, nullptr);
    }
    QuenvarJobCache::Opener Opener() {
        return [this](int jobId) { return Open(jobId); };
    }

    std::shared_ptr<sql::Server> connection = std::make_shared<sql::MySql>();
    QDateTime now = QDateTime(QDate(2026, 5, 4), QTime(12, 0), Qt::UTC);
    int opened = 0;
};

TEST_F(JobCacheTest, TheLeastRecentlyUsedJobGoesFirst) {
    QuenvarJobCache cache(2, [this] { return now; });
    for (int job : {1, 2, 1, 3})
        ASSERT_TRUE(cache.Acquire(job, Opener()));
    EXPECT_EQ(cache.JobIds(), QList<int>({3, 1}));
    EXPECT_EQ(opened, 3);

    QuenvarJobCache none(0, [this] { return now; });
    EXPECT_FALSE(none.Acquire(1, Opener())); // takes nothing
    EXPECT_FALSE(cache.Acquire(4, [](int) { return std::shared_ptr<CTheDocumentSQL>(); }));
    EXPECT_EQ(cache.JobIds(), QList<int>({3, 1})); // a job that does not open is not cached
}

TEST_F(JobCacheTest, AJobOldAndUnusedIsOpenedAfresh) {
    const struct {
        int openedMinutesAgo;
        int touchedSecondsAgo;
        bool reused;
    } cases[] = {
            {20, 30, true},   // old, but in use
            {20, 120, false}, // old and unused
            {10, 600, true},  // not old yet, however long unused
            {15, 61, false},  // the limits: opened 900 s ago and unused for more than 60 s
            {15, 60, true},
    };
    for (const auto& c : cases) {
        QDateTime clock = now;
        QuenvarJobCache cache(50, [&clock] { return clock; });
        const auto first = cache.Acquire(7, Opener());
        // In use every 30 seconds until the last use.
        const int lastUse = c.openedMinutesAgo * 60 - c.touchedSecondsAgo;
        std::vector<int> uses;
        for (int second = 30; second < lastUse; second += 30)
            uses.push_back(second);
        uses.push_back(lastUse);
        for (const int second : uses) {
            clock = now.addSecs(second);
            ASSERT_EQ(cache.Acquire(7, Opener()), first) << second;
        }
        clock = now.addSecs(c.openedMinutesAgo * 60);
        EXPECT_EQ(cache.Acquire(7, Opener()) == first, c.reused) << c.openedMinutesAgo << " " << c.touchedSecondsAgo;
    }
}

TEST_F(JobCacheTest, TheLimitsComeFromTheSettings) {
    TheQuenvarSettings().OpenJobStale = 0;
    TheQuenvarSettings().OpenJobTouched = 0;
    QDateTime clock = now;
    QuenvarJobCache cache(50, [&clock] { return clock; });
    const auto first = cache.Acquire(7, Opener());
    EXPECT_EQ(cache.Acquire(7, Opener()), first); // used this very second
    clock = now.addSecs(1);
    EXPECT_NE(cache.Acquire(7, Opener()), first);
}

} // namespace
