// An arrangement's start, worker, stop, wait and cache hand-over, with a
// cache in memory (the job database's is tested in tests/db): overlap
// checks, reuse of a stored result, one store per start, stopping and
// destroying mid-solve, and the page's status over its arrangements.
#include "pages/composite/arrangement/Arrangement.h"
#include "pages/composite/arrangement/ArrangementKey.h"
#include "pages/composite/arrangement/ArrangementSolver.h"
#include "pages/composite/arrangement/ArrangementText.h"
#include "pages/composite/arrangement/tests/ArrangementTestRequests.h"
#include "tests/support/WaitFor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>

using namespace arrangementtest;

namespace {

class MemoryCache : public ArrangementCache {
public:
    QString Load(const QString& key) override {
        ++loads;
        if (failLoad)
            throw std::runtime_error("MySQL Error (2013): Lost connection");
        return texts.count(key) ? texts[key] : QString();
    }
    void Store(const QString& key, const QString& text) override {
        ++stores;
        texts[key] = text;
    }
    std::map<QString, QString> texts;
    int loads = 0;
    int stores = 0;
    bool failLoad = false;
};

const pmvImage::MeasuredSize kSquare = Size(pmvImage::UnitsRelative, 1, 1);

ArrangementRequest Request(std::vector<ArrangementBlock> blocks) {
    ArrangementRequest request;
    request.blocks = std::move(blocks);
    return request;
}

const ArrangementRequest kTwoHolders = Request({Holder(0, 0, 200, 100), Holder(0, 120, 100, 100)});

// A request no cell fits: a group without room, and pictures that block
// every cell of twelve large holders, so that each lead grows to the area
// floor testing every cell. It runs for seconds unless stopped.
ArrangementRequest SlowRequest() {
    std::vector<ArrangementBlock> blocks;
    for (int i = 0; i < 12; ++i) {
        // A picture inside each holder, clear of its corners, blocks cells.
        ArrangementBlock holder = Holder(0, i * 1100, 1000, 1000);
        holder.obstacles = {Mm(500, i * 1100 + 500, 990, 990)};
        blocks.push_back(holder);
    }
    ArrangementBlock band = Holder(0, -100, 0, 50);
    band.grouped = true;
    band.groupNames = {QStringLiteral("Band")};
    blocks.push_back(band);
    ArrangementRequest request = Request(blocks);
    request.groups[{QStringLiteral("Band")}] = ArrangementGroup{1, 3, {12}};
    return request;
}

int ThreadsOfThisProcess() {
    return static_cast<int>(
            QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// A joined thread can stay listed in /proc for a moment after join returns,
// while the kernel finishes its exit (longer on a loaded machine): counts the
// threads until they come down to the expected number or the wait's bound
// has passed.
int ThreadsOnceExitsSettle(int expected, int boundMs = testsupport::kWaitMs) {
    QDeadlineTimer deadline(boundMs);
    int threads = ThreadsOfThisProcess();
    while (threads > expected && !deadline.hasExpired()) {
        QThread::msleep(1);
        threads = ThreadsOfThisProcess();
    }
    return threads;
}

// The threads of this process once one worker has come and gone (a
// sanitizer's runtime starts a helper thread with the first one, which stays:
// the wait for the worker's exit then ends at its bound).
int SettledThreads() {
    const int before = ThreadsOfThisProcess();
    {
        Arrangement warmUp;
        warmUp.Start(kTwoHolders, kSquare, 2, RowsPlain, 0, 0, UnitRelativeSize());
        warmUp.Wait();
    }
    return ThreadsOnceExitsSettle(before, 5000);
}

TEST(ArrangementStart, ChecksOverlapsOnlyWhenTheyAreEnabled) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int overlap = RowsPlain | ArrangementOverlapFlag;
    struct Case {
        int flags;
        double x, y;
        const char* refusal; // null: accepted
        double keptX;
    } cases[] = {
            {overlap, 1.0, 0, kIllegalHorizontalOverlapMessage, 1.0},
            {overlap, -0.01, 0, kIllegalHorizontalOverlapMessage, -0.01},
            {overlap, 0, 1.0, kIllegalVerticalOverlapMessage, 0},
            {overlap, 0.2, 1.5, kIllegalVerticalOverlapMessage, 0.2},
            {overlap, nan, 0, kIllegalHorizontalOverlapMessage, nan},
            {overlap, 0.999, 0.999, nullptr, 0.999},
            {overlap, 0.0, 0.0, nullptr, 0},
            {RowsPlain, 7.0, -2.0, nullptr, 0}, // ignored: the overlaps become 0
    };
    for (const Case& c : cases) {
        Arrangement arrangement;
        arrangement.Start(kTwoHolders, kSquare, 6, c.flags, c.x, c.y, UnitRelativeSize());
        if (c.refusal) {
            // No worker: done at once, not ok, no results.
            EXPECT_TRUE(arrangement.IsDone()) << c.x << " " << c.y;
            EXPECT_FALSE(arrangement.IsOk());
            EXPECT_EQ(arrangement.GetErrorText(), QString::fromLatin1(c.refusal)) << c.x << " " << c.y;
            EXPECT_TRUE(arrangement.GetResults().empty());
        } else {
            arrangement.Wait();
            EXPECT_TRUE(arrangement.IsOk()) << c.x << " " << c.y << " " << arrangement.GetErrorText().toStdString();
            EXPECT_EQ(CellCount(arrangement.GetResults()), 6u);
        }
        if (std::isnan(c.keptX)) {
            EXPECT_TRUE(std::isnan(arrangement.GetInput().overlapX));
        } else {
            EXPECT_EQ(arrangement.GetInput().overlapX, c.keptX);
        }
    }
}

TEST(ArrangementStart, SolvesOnAWorkerAndStoresOnceWhateverIsAsked) {
    MemoryCache cache;
    Arrangement arrangement(&cache);
    arrangement.Start(kTwoHolders, kSquare, -4, RowsPlain, 0, 0, UnitRelativeSize());
    EXPECT_EQ(arrangement.GetInput().itemCount, 0);
    arrangement.Start(kTwoHolders, kSquare, 9, RowsPlain, 0, 0, UnitRelativeSize());
    arrangement.Wait();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(arrangement.IsDone());
    arrangement.Wait();
    EXPECT_TRUE(arrangement.IsOk());
    EXPECT_EQ(cache.stores, 1);
    ASSERT_EQ(cache.texts.count(arrangement.GetKey()), 1u);
    EXPECT_EQ(cache.texts[arrangement.GetKey()], FormatArrangement(arrangement.GetResults()));
    EXPECT_EQ(CellCount(arrangement.GetResults()), 9u);
}

TEST(ArrangementStart, ReusesAMatchingStoredResultWithoutAWorker) {
    MemoryCache cache;
    ArrangementInput input;
    input.request = kTwoHolders;
    input.itemCount = 3;
    input.flags = RowsPlain;
    // A stored result the solver would never give: it shows that nothing
    // was solved.
    ArrangementResults stored(2);
    stored[0].cells = {Mm(1, 2, 3, 4), Mm(5, 6, 7, 8)};
    stored[1].cells = {Mm(9, 10, 11, 12)};
    const QString key = ArrangementKey(input);
    cache.texts[key] = FormatArrangement(stored);

    const int threads = SettledThreads();
    Arrangement arrangement(&cache);
    arrangement.Start(kTwoHolders, kSquare, 3, RowsPlain, 0, 0, UnitRelativeSize());
    EXPECT_EQ(ThreadsOfThisProcess(), threads);
    EXPECT_TRUE(arrangement.IsDone());
    EXPECT_TRUE(arrangement.IsOk());
    EXPECT_TRUE(SameResults(arrangement.GetResults(), stored));

    // One cell fewer than asked, a holder short, or text that does not read:
    // solved again, and the solved result replaces the loaded one.
    ArrangementResults holderShort(1);
    holderShort[0].cells = stored[0].cells;
    holderShort[0].cells.push_back(stored[1].cells[0]);
    const QString unusable[] = {FormatArrangement({stored[0], ArrangementResult()}), FormatArrangement(holderShort),
                                QStringLiteral("not an arrangement")};
    for (const QString& text : unusable) {
        cache.texts[key] = text;
        Arrangement again(&cache);
        again.Start(kTwoHolders, kSquare, 3, RowsPlain, 0, 0, UnitRelativeSize());
        again.Wait();
        EXPECT_TRUE(again.IsOk());
        EXPECT_EQ(CellCount(again.GetResults()), 3u);
        EXPECT_NE(cache.texts[key], text);
    }

    // A store that fails to load means solving too.
    cache.failLoad = true;
    Arrangement failing(&cache);
    failing.Start(kTwoHolders, kSquare, 3, RowsPlain, 0, 0, UnitRelativeSize());
    failing.Wait();
    EXPECT_TRUE(failing.IsOk());
}

TEST(ArrangementStart, EachStartKeysAndStoresItsOwnRequest) {
    MemoryCache cache;
    Arrangement arrangement(&cache);
    arrangement.Start(kTwoHolders, kSquare, 5, RowsPlain, 0, 0, UnitRelativeSize());
    arrangement.Wait();
    const QString firstKey = arrangement.GetKey();
    const ArrangementResults first = arrangement.GetResults();

    // The design changed: another request on the same arrangement.
    const ArrangementRequest changed = Request({Holder(0, 0, 150, 150)});
    arrangement.Start(changed, kSquare, 5, RowsPlain, 0, 0, UnitRelativeSize());
    arrangement.Wait();
    ArrangementInput input;
    input.request = changed;
    input.itemCount = 5;
    input.flags = RowsPlain;
    EXPECT_EQ(arrangement.GetKey(), ArrangementKey(input));
    EXPECT_NE(arrangement.GetKey(), firstKey);
    EXPECT_EQ(cache.stores, 2);
    EXPECT_EQ(cache.texts[firstKey], FormatArrangement(first));
    EXPECT_EQ(cache.texts[arrangement.GetKey()], FormatArrangement(arrangement.GetResults()));
    EXPECT_EQ(arrangement.GetResults().size(), 1u);
}

TEST(ArrangementWorker, StopEndsASolveWithoutMessageAndStoresNothing) {
    MemoryCache cache;
    Arrangement arrangement(&cache);
    arrangement.Start(SlowRequest(), kSquare, 40, RowsPlain, 0, 0, UnitRelativeSize());
    EXPECT_FALSE(arrangement.IsDone());
    EXPECT_FALSE(arrangement.IsOk()); // not readable while solving
    arrangement.Stop();
    EXPECT_TRUE(arrangement.IsStopRequested());
    EXPECT_TRUE(arrangement.IsDone());
    EXPECT_FALSE(arrangement.IsOk());
    EXPECT_TRUE(arrangement.GetErrorText().isEmpty());
    EXPECT_EQ(cache.stores, 0);

    // Started again, the same arrangement solves and stores in full.
    arrangement.Start(kTwoHolders, kSquare, 5, RowsPlain, 0, 0, UnitRelativeSize());
    EXPECT_FALSE(arrangement.IsStopRequested());
    arrangement.Wait();
    EXPECT_TRUE(arrangement.IsOk());
    EXPECT_EQ(cache.stores, 1);
}

TEST(ArrangementWorker, DestroyingMidSolveReturnsAfterTheWorkerEnded) {
    const int threads = SettledThreads();
    auto arrangement = std::make_unique<Arrangement>();
    arrangement->Start(SlowRequest(), kSquare, 40, RowsPlain, 0, 0, UnitRelativeSize());
    ASSERT_FALSE(arrangement->IsDone());
    EXPECT_EQ(ThreadsOfThisProcess(), threads + 1);
    arrangement.reset();
    EXPECT_EQ(ThreadsOnceExitsSettle(threads), threads);

    // A start over a running worker stops it first.
    Arrangement restarted;
    restarted.Start(SlowRequest(), kSquare, 40, RowsPlain, 0, 0, UnitRelativeSize());
    restarted.Start(kTwoHolders, kSquare, 5, RowsPlain, 0, 0, UnitRelativeSize());
    restarted.Wait();
    EXPECT_TRUE(restarted.IsOk());
}

TEST(ArrangementWorker, ReportsAFailureOfTheSolve) {
    Arrangement arrangement;
    arrangement.Start(kTwoHolders, kSquare, 100000, RowsPlain, 0, 0, UnitRelativeSize());
    arrangement.Wait();
    EXPECT_FALSE(arrangement.IsOk());
    EXPECT_EQ(arrangement.GetErrorText(), QString::fromLatin1(kNoCellSizeMessage));
    // A frame in units the geometry refuses for a holder: the worker's
    // exception becomes the message.
    ArrangementBlock relative = Holder(0, 0, 100, 100);
    relative.frame.units = pmvImage::UnitsRelative;
    arrangement.Start(Request({relative}), kSquare, 4, RowsPlain, 0, 0, UnitRelativeSize());
    arrangement.Wait();
    EXPECT_FALSE(arrangement.IsOk());
    EXPECT_EQ(arrangement.GetErrorText(), QStringLiteral("Illegal parent frame units"));
}

TEST(ArrangementStatus, ReportsThePagesArrangementsInOrder) {
    auto started = [](Arrangement& a, int count) {
        a.Start(kTwoHolders, kSquare, count, RowsPlain, 0, 0, UnitRelativeSize());
        a.Wait();
    };
    Arrangement ok1, ok2, failed, refused, running;
    started(ok1, 3);
    started(ok2, 4);
    started(failed, 100000);
    refused.Start(kTwoHolders, kSquare, 3, RowsPlain | ArrangementOverlapFlag, 1.0, 0, UnitRelativeSize());
    running.Start(SlowRequest(), kSquare, 40, RowsPlain, 0, 0, UnitRelativeSize());
    const QString noSize = QString::fromLatin1(kNoCellSizeMessage);
    const QString overlap = QString::fromLatin1(kIllegalHorizontalOverlapMessage);
    struct Case {
        const char* what;
        Arrangement* main;
        Arrangement* second;
        std::vector<Arrangement*> groups;
        bool done;
        QString message;
    } cases[] = {
            {"main running", &running, &ok2, {}, false, {}},
            {"main failed", &failed, &running, {}, true, noSize},
            {"no version images: groups not asked", &ok1, nullptr, {&running}, true, {}},
            {"second running", &ok1, &running, {}, false, {}},
            {"second refused", &ok1, &refused, {&running}, true, overlap},
            {"a group running", &ok1, &ok2, {&ok1, &running, &failed}, false, {}},
            {"first group message", &ok1, &ok2, {&ok1, &failed, &refused}, true, noSize},
            {"all done", &ok1, &ok2, {&ok1, &ok2}, true, {}},
    };
    for (const Case& c : cases) {
        const ArrangementStatus status = GetArrangementStatus(*c.main, c.second, c.groups);
        EXPECT_EQ(status.done, c.done) << c.what;
        EXPECT_EQ(status.message, c.message) << c.what;
    }
    running.Stop();
    // A stopped group: done, failed, and no message to show.
    EXPECT_EQ(GetArrangementStatus(ok1, &ok2, {&running}).message, QString());
    EXPECT_TRUE(GetArrangementStatus(ok1, &ok2, {&running}).done);
}

} // namespace
