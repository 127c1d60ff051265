// The SQL back-end core on the real server: the statement cache, scope
// filters, code/description look-ups and deferred writes.
#include "document/sql/tests/db/KillSession.h"
#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "document/schema/JobSchema.h"
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/job/shell/BarcodeEvents.h"
#include "document/sql/StatementCache.h"
#include "document/TheDocument.h"
#include "document/backend/TheDocumentSQL.h"
#include "document/sql/TheDocumentSQLHelpers.h"
#include "document/tests/TestBackend.h"
#include "document/job/packs/DesignCatalogue.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <memory>

namespace {

using testdb::ScratchDatabase;

// A scratch database and a shared connection to it, as a back-end holds it.
class SqlCoreDb : public ::testing::Test {
protected:
    // Initialisers run in declaration order, so db is built before db.Connect() is called on it.
    // Destruction runs the other way round: the fixture gives up its share of the connection
    // before the scratch database goes.
    SqlCoreDb() : db("sqlcore"), connection(db.Connect()) {}

    sql::MySql& Mysql() { return static_cast<sql::MySql&>(*connection); }

    int Scalar(sql::PreparedStmt& statement) { return statement.Execute()->GetScalar(true).ToInt(); }

    ScratchDatabase db;
    std::shared_ptr<sql::Server> connection;
};

// The cache expands counted placeholders only for the server; callers keep using the short text as
// the key. Of the rows 1 to 5 the query should match 1, 2, 3 and 5.
TEST_F(SqlCoreDb, StatementCacheExpandsCountedPlaceholdersButKeepsTheGivenText) {
    connection->Execute("CREATE TABLE T (Id INT PRIMARY KEY)");
    connection->Execute("INSERT INTO T VALUES (1),(2),(3),(4),(5)");
    StatementCache cache(connection);

    const QByteArray text = "SELECT COUNT(*) FROM T WHERE Id IN (?:3) OR Id IN (?:2)";
    auto statement = cache.Prepare(text);
    // Bind indexes run on across the groups: "?:3" takes 0 to 2 and "?:2" takes 3 and 4.
    for (int i = 0; i < 3; ++i)
        statement->BindValue(i, sql::Value(i + 1));
    statement->BindValue(3, sql::Value(5));
    // No row has the Id 9, so this half of the second list adds nothing and the count stays at 4.
    statement->BindValue(4, sql::Value(9));
    EXPECT_EQ(Scalar(*statement), 4);

    EXPECT_TRUE(cache.Contains(text));
    // If the expanded text were the key, a second Prepare of the short text would miss and prepare
    // the statement again.
    EXPECT_FALSE(cache.Contains(StatementCache::ExpandPlaceholders(text)));
    EXPECT_EQ(cache.Prepare(text), statement); // the same shared statement
    EXPECT_EQ(cache.Count(), 1);

    // A failing prepare leaves nothing behind.
    EXPECT_THROW(cache.Prepare("SELECT FROM WHERE"), sql::Error);
    EXPECT_FALSE(cache.Contains("SELECT FROM WHERE"));
    EXPECT_EQ(cache.Count(), 1);
}

// The injected tick grows by one per call, so the order of use is exact and does not depend on how
// fast the test runs.
TEST_F(SqlCoreDb, StatementCacheEvictsTheLeastRecentlyUsedAtItsLimit) {
    quint32 tick = 0;
    StatementCache cache(connection, [&tick] { return ++tick; });
    auto textOf = [](int i) { return "SELECT " + QByteArray::number(i); };

    // Fills the cache exactly to its limit, so nothing is evicted yet.
    for (int i = 0; i < StatementCache::kMaxStatements; ++i)
        cache.Prepare(textOf(i));
    // A hit counts as a use. Text 0 was the oldest; after this call text 1 has the lowest tick and
    // is the one to go.
    auto first = cache.Prepare(textOf(0)); // now the most recent
    // This text must not be among those prepared by the loop, otherwise it would be a hit and
    // evict nothing. That holds as long as the limit is not above 1000.
    cache.Prepare(textOf(1000));

    EXPECT_EQ(cache.Count(), StatementCache::kMaxStatements);
    EXPECT_TRUE(cache.Contains(textOf(1000)));
    EXPECT_FALSE(cache.Contains(textOf(1))); // the oldest use went
    // The variable first still holds the old statement, so a newly prepared one could not have the
    // same address. Equality therefore proves that the entry stayed in the cache.
    EXPECT_EQ(cache.Prepare(textOf(0)), first);
}

// With a constant tick no entry is older than another, and the choice falls to the lowest text.
TEST_F(SqlCoreDb, StatementCacheWithEqualTicksEvictsTheFirstByText) {
    StatementCache cache(connection, [] { return 7u; });
    // Numbers start at 10 so that the texts have two digits and sort like the numbers. "SELECT 99"
    // must stay outside this range, so the test needs a limit of at most 89.
    for (int i = 10; i < 10 + StatementCache::kMaxStatements; ++i)
        cache.Prepare("SELECT " + QByteArray::number(i));
    cache.Prepare("SELECT 99");
    EXPECT_EQ(cache.Count(), StatementCache::kMaxStatements);
    EXPECT_FALSE(cache.Contains("SELECT 10"));
    EXPECT_TRUE(cache.Contains("SELECT 99"));
}

// Prepared statements belong to a session. After a reconnect the cache may not hand out an old
// one, even though its text still matches.
TEST_F(SqlCoreDb, StatementCachePurgesEveryStatementAfterAReconnect) {
    StatementCache cache(connection);
    auto one = cache.Prepare("SELECT 1");
    cache.Prepare("SELECT 2");
    // A counted placeholder works outside an IN list too; unexpanded, this text would not be valid
    // SQL and Prepare would throw.
    cache.Prepare("SELECT ?:2");
    ASSERT_EQ(cache.Count(), 3);

    // The KILL has to come from another connection, here the scratch database's own. Without a new
    // session the checks below would say nothing, hence the ASSERT.
    ASSERT_TRUE(KillAndReconnect(db.Connection(), *connection)) << "the connection did not come back";
    // The shared pointer keeps the old statement object alive, but the connection no longer counts
    // it as one of its own.
    EXPECT_FALSE(connection->Owns(one.get()));

    auto again = cache.Prepare("SELECT 1");
    // Because one is still held, its address cannot be reused, so a different pointer really means
    // a new statement.
    EXPECT_NE(again, one);
    EXPECT_EQ(cache.Count(), 1); // the other old statements went with it
    EXPECT_TRUE(connection->Owns(again.get()));
    EXPECT_EQ(Scalar(*again), 1);
}

// The text is empty, not "0", as long as the connection has generated no id. In the new table the
// first AUTO_INCREMENT value is 1.
TEST_F(SqlCoreDb, LastInsertIdText) {
    connection->Execute("CREATE TABLE A (Id INT AUTO_INCREMENT PRIMARY KEY, V INT)");
    StatementCache cache(connection);
    EXPECT_EQ(cache.GetLastInsertIdText(), QString()); // nothing inserted yet
    auto insert = cache.Prepare("INSERT INTO A (V) VALUES (?)");
    insert->BindValue(0, sql::Value(1));
    insert->Execute();
    EXPECT_EQ(cache.GetLastInsertIdText(), QStringLiteral("1"));
}

TEST_F(SqlCoreDb, ScopeFilterSelectsTheRowsThatApplyToAJob) {
    connection->Execute(
            "CREATE TABLE Scoped (Id INT PRIMARY KEY, SeasonID INT NULL, WorkspaceID INT NULL, AccountID INT NULL, "
            "JobID INT NULL)");
    // The columns are Id, season, workspace, account and job. Row 1 applies everywhere, rows 2 to
    // 5 have one scope id, rows 6, 7 and 10 combine several, rows 8 and 9 belong to one job, and
    // row 11 has both a season and a job.
    connection->Execute(
            "INSERT INTO Scoped VALUES (1,NULL,NULL,NULL,NULL), (2,3,NULL,NULL,NULL), (3,4,NULL,NULL,NULL), "
            "(4,NULL,5,NULL,NULL), (5,NULL,NULL,6,NULL), (6,3,5,NULL,NULL), (7,3,NULL,6,NULL), (8,NULL,NULL,NULL,7), "
            "(9,NULL,NULL,NULL,8), (10,3,5,6,NULL), (11,3,NULL,NULL,7)");
    // ORDER BY makes the id lists comparable. The loop ends at the last row or at the first value
    // that cannot be read.
    auto selected = [this](const QByteArray& filter) {
        auto result = connection->Execute("SELECT Id FROM Scoped WHERE " + filter + " ORDER BY Id");
        QList<int> ids;
        sql::Value id;
        while (result->Next() && result->Get(0, &id))
            ids.append(id.ToInt());
        return ids;
    };

    // Take {3, 0, 0, 7}: season 3 or NULL with the other columns NULL gives rows 1 and 2, and "OR
    // JobID=7" adds 8 and 11. Row 11 comes in by its job alone, since AND binds more tightly than
    // OR. Row 6 stays out because its workspace is set and none was asked for.
    const struct {
        int s, w, a, j;
        QList<int> ids;
    } cases[] = {
            {0, 0, 0, 0, {1}},    {3, 0, 0, 7, {1, 2, 8, 11}}, {3, 5, 0, 0, {1, 2, 4, 6}},
            {0, 0, 6, 0, {1, 5}}, {0, 5, 6, 8, {1, 4, 5, 9}},  {3, 5, 6, 7, {1, 2, 4, 5, 6, 7, 8, 10, 11}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(selected(MakeScopeFilter(c.s, c.w, c.a, c.j)), c.ids) << c.s << c.w << c.a << c.j;

    // One exact scope, with the ids bound in order.
    StatementCache cache(connection);
    // A scope that is not set becomes "IS NULL" and takes no placeholder, so the account is bound
    // at index 1, not 2. Row 7 is the only one with season 3, account 6 and no workspace; row 10
    // has a workspace as well.
    auto exact = cache.Prepare("SELECT Id FROM Scoped WHERE " + MakeScopeCondition(true, false, true, false));
    exact->BindValue(0, sql::Value(3));
    exact->BindValue(1, sql::Value(6));
    EXPECT_EQ(Scalar(*exact), 7);
}

// A back-end whose queued writes are rows of the table Writes: match
// batches first, then image edits, each write logged with its time.
class QueueingBackend : public CTheDocumentSQL {
public:
    // The base is complete before the test stores are built, so they can take its context from
    // *this.
    QueueingBackend(std::shared_ptr<sql::Server> connection, CTheDocument* owner = nullptr)
        : CTheDocumentSQL(std::move(connection), owner), m_testReferences(*this), m_testImages(*this),
          m_testOrders(*this) {
        clock.start();
        // The core's writers, in its order, write the table's rows instead.
        m_coreWriters = m_deferredWriters;
        // Names and order stay as the core set them; only the callbacks change. Every writer not
        // named "match changes" writes image edits. With writeAll empty, a full flush also has to
        // go through writeUnit, which is how the log sees each write.
        for (DeferredWriter& writer : m_deferredWriters) {
            const bool matches = QString::fromLatin1(writer.name) == QLatin1String("match changes");
            writer.writeUnit = [this, matches] { return matches ? WriteMatchBatch() : WriteImageEdit(); };
            writer.writeAll = {};
        }
    }
    // What the core writes when it goes is its own.
    ~QueueingBackend() override { m_deferredWriters = m_coreWriters; }
    // Look-ups made through these virtual getters reach the logging stores below. While the base
    // itself is being constructed or destroyed, its own versions are called instead.
    JobReferenceStore& JobReferences() override { return m_testReferences; }
    ImageStore& Images() override { return m_testImages; }
    OrderStore& Orders() override { return m_testOrders; }

    // Sets the identity directly instead of loading it, so a test can have an open job without a
    // row in Jobs.
    void Open(const JobStore::JobIdentity& job) { Jobs().SetOpenJob(job); }

    // Units still queued. A test sets these before ScheduleFlush, and each successful write takes
    // one off.
    int matchBatches = 0;
    int imageEdits = 0;
    bool failWrites = false;
    QStringList log; // "M" or "E" per write
    // Milliseconds since construction, one entry for each entry of log.
    QList<qint64> times;
    QElapsedTimer clock;

    // Barcode look-ups: answer the keys they are given.
    QString subjectKey, imageKey, orderKey;
    // Every find and select call in the order it came, which shows both the look-up order and
    // where it stopped.
    QStringList selected;

private:
    // The found id is "S" plus the key, so a logged "select SSUBJ2345" proves that the select got
    // the id found and not the scanned key.
    struct TestReferences : JobReferenceStore {
        explicit TestReferences(QueueingBackend& b) : JobReferenceStore(b.Context()), b(b) {}
        QString FindSubjectIdAnyJob(const QString& key) override {
            b.selected << "find subject " + key;
            return key == b.subjectKey ? "S" + key : QString();
        }
        bool SelectSubject(const QString& id) override {
            b.selected << "select " + id;
            return true;
        }
        bool SelectImage(const QString& id) override {
            b.selected << "select " + id;
            return true;
        }
        bool SelectOrder(const QString& key) override {
            b.selected << "select order " + key;
            return true;
        }
        QueueingBackend& b;
    };
    // Marks its result with "I", in the same way, to tell image ids from subject ids and from
    // plain keys.
    struct TestRecords : ImageRecords {
        explicit TestRecords(QueueingBackend& b) : ImageRecords(b.Context(), b), b(b) {}
        QString FindImageKeyInAnyJob(const QString& key) override {
            b.selected << "find image " + key;
            return key == b.imageKey ? "I" + key : QString();
        }
        QueueingBackend& b;
    };
    // The image look-up goes through Records(), so the store has to return its own logging records
    // there.
    struct TestImages : ImageStore {
        explicit TestImages(QueueingBackend& b) : ImageStore(b.Context(), b), records(b) {}
        ImageRecords& Records() override { return records; }
        TestRecords records;
    };
    struct TestOrders : OrderStore {
        explicit TestOrders(QueueingBackend& b) : OrderStore(b.Context()), b(b) {}
        // Orders are only tested for existence; no id comes back, so the select that follows is
        // given the scanned key itself.
        bool OrderExists(const QString& key) override {
            b.selected << "find order " + key;
            return key == b.orderKey;
        }
        QueueingBackend& b;
    };

    // Returns whether more match batches are left. With two queued, the first call writes and
    // returns true, the second writes and returns false; an empty queue returns false without
    // writing. The count drops only after Write returned, so a failed write stays queued.
    bool WriteMatchBatch() {
        if (matchBatches == 0)
            return false;
        Write("M");
        return --matchBatches > 0;
    }
    bool WriteImageEdit() {
        if (imageEdits == 0)
            return false;
        Write("E");
        return --imageEdits > 0;
    }
    // The failure comes before the insert and the log entry follows it, so log and times hold only
    // writes that the server accepted.
    void Write(const char* what) {
        if (failWrites)
            throw CMyException(E_FAIL, QStringLiteral("disk full"));
        auto insert = Statements().Prepare("INSERT INTO Writes (What) VALUES (?)");
        insert->BindValue(0, sql::Value::FromText(QString::fromLatin1(what)));
        insert->Execute();
        log << what;
        times << clock.elapsed();
    }

    // The core's own writers, put back by the destructor. The callbacks set in the constructor
    // capture this object, and the base destructor runs when its derived part is already gone.
    std::vector<DeferredWriter> m_coreWriters;
    TestReferences m_testReferences;
    TestImages m_testImages;
    TestOrders m_testOrders;
};

// Runs the event loop until the condition holds or the time is up.
template <class Condition>
bool RunEventsUntil(Condition done, int timeoutMs = testsupport::kWaitMs) {
    QElapsedTimer clock;
    clock.start();
    // Timers fire only while events are processed, so the loop keeps processing in slices of up to
    // 5 ms. With a condition that is never true it serves as a fixed wait.
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asked once more, so that a condition met by the very last slice still counts.
    return done();
}

class SqlBackendDb : public SqlCoreDb {
protected:
    // The table has to exist before a QueueingBackend writes its first row. The base fixture has
    // already connected at this point.
    SqlBackendDb() { connection->Execute("CREATE TABLE Writes (Id INT AUTO_INCREMENT PRIMARY KEY, What CHAR(1))"); }

    // Counts rows on the server, as a check that does not rely on the back-end's own log.
    int Written() { return connection->Execute("SELECT COUNT(*) FROM Writes")->GetScalar(true).ToInt(); }
};

TEST_F(SqlBackendDb, TheCoreStatesTheOrderOfItsDeferredWritersAndStateResets) {
    // Match changes are written before image edits (the writes below show
    // it); a job-state reset drops the auxiliary binding before any store's
    // caches, then goes through the stores in the order they are built.
    CTheDocumentSQL backend(connection, nullptr);
    // This uses the plain back-end, whose writers are not replaced. QueueingBackend finds the
    // match writer by this very name, so a renamed writer would have to be renamed there too.
    EXPECT_EQ(backend.DeferredWriterNames(), (QStringList{"match changes", "image edits"}));
    EXPECT_EQ(backend.StateResetNames(),
              (QStringList{"auxiliary binding", "details", "folders", "families", "subjects", "job", "aspect ratios",
                           "composites", "group pages", "images", "image resources", "orders", "queues"}));
}

TEST_F(SqlBackendDb, DeferredWritesDrainOneUnitPerTickAfterAQuietSpell) {
    QueueingBackend backend(connection);
    backend.matchBatches = 2;
    backend.imageEdits = 3;

    backend.ScheduleFlush();
    // No event runs meanwhile, so however long a loaded machine makes the
    // pause, the first wait cannot end before the second change comes.
    QThread::msleep(20);
    backend.ScheduleFlush(); // a second change within 100 ms restarts the wait
    // Taken after the second ScheduleFlush has returned, so the interval measured from here is a
    // little shorter than the real wait. The check below therefore asks for 90 ms, not 100.
    const qint64 scheduled = backend.clock.elapsed();
    EXPECT_TRUE(backend.HasDeferredWrites());
    EXPECT_EQ(Written(), 0);

    // The count is of back-ends that still have something to write, not of single writes, and it
    // is shared by all back-ends.
    ASSERT_TRUE(RunEventsUntil([] { return CTheDocumentSQL::DeferredWriteCount() == 0; }));
    EXPECT_EQ(backend.log, QStringList({"M", "M", "E", "E", "E"})); // matches before edits
    EXPECT_EQ(Written(), 5);
    ASSERT_EQ(backend.times.size(), 5);
    EXPECT_GE(backend.times[0] - scheduled, 90);
    // One unit per tick: {M}, {M, E}, {E}, {E}; the tick that writes the last
    // match batch goes on to the first edit.
    for (int i : {1, 3, 4})
        EXPECT_GE(backend.times[i] - backend.times[i - 1], 8) << "write " << i;
    EXPECT_FALSE(backend.HasDeferredWrites());
}

TEST_F(SqlBackendDb, FlushingWritesEverythingAtOnceAndCancellingWritesNothing) {
    QueueingBackend backend(connection);
    backend.matchBatches = 3;
    backend.imageEdits = 10;
    backend.ScheduleFlush();
    // No event loop runs before the checks, so all 3 + 10 rows must be written within this call.
    backend.FlushDeferredWrites();
    EXPECT_EQ(Written(), 13);
    EXPECT_FALSE(backend.HasDeferredWrites());

    backend.imageEdits = 2;
    backend.ScheduleFlush();
    // Cancelling only drops the schedule. The test's counter still stands at 2, and these are the
    // two edits that closing the job writes later: 13 + 2 = 15.
    backend.CancelDeferredWrites();
    // Longer than the 100 ms quiet spell, so a timer that was still armed would have written by
    // now.
    RunEventsUntil([] { return false; }, 150);
    EXPECT_EQ(Written(), 13);

    // Closing the job writes what is queued.
    backend.Open({});
    backend.ScheduleFlush();
    EXPECT_TRUE(backend.Jobs().CloseJob());
    EXPECT_EQ(Written(), 15);
    EXPECT_FALSE(backend.HasDeferredWrites());
}

TEST_F(SqlBackendDb, ABackendLeavesTheDeferredWriteSetWhenDestroyedOrWhenItsWritesFail) {
    auto doomed = std::make_unique<QueueingBackend>(connection);
    doomed->imageEdits = 4;
    doomed->ScheduleFlush();
    QueueingBackend survivor(connection);
    survivor.imageEdits = 2;
    survivor.ScheduleFlush();
    // Two back-ends are waiting, although six edits are queued between them.
    ASSERT_EQ(CTheDocumentSQL::DeferredWriteCount(), 2);

    doomed.reset();
    EXPECT_EQ(CTheDocumentSQL::DeferredWriteCount(), 1);
    // The timer still serves the survivor and never reaches the destroyed one.
    ASSERT_TRUE(RunEventsUntil([] { return CTheDocumentSQL::DeferredWriteCount() == 0; }));
    EXPECT_EQ(survivor.log, QStringList({"E", "E"}));

    // A failing write is reported once, not every tick.
    ScopedReportCapture reports;
    survivor.imageEdits = 3;
    survivor.failWrites = true;
    // The back-end had left the set after its last edit, so it has to enter again.
    survivor.ScheduleFlush();
    ASSERT_TRUE(RunEventsUntil([] { return CTheDocumentSQL::DeferredWriteCount() == 0; }));
    // Leaves time for further ticks. A back-end still in the set would fail again and add a second
    // report.
    RunEventsUntil([] { return false; }, 50);
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_TRUE(reports.Reports().front().text.contains("disk full"));
}

// Scanned keys arrive as program events. A back-end listens only if it was given a document, so
// one without an owner, such as worker, never reacts.
TEST_F(SqlBackendDb, OnlyADocumentsBackendAnswersScannedKeys) {
    ASSERT_TRUE(sql::InitLibrary());
    auto& ui = dynamic_cast<sql::MySql&>(*sql::GetConnection());
    ASSERT_TRUE(ui.Connect("127.0.0.1", testdb::Port(), testdb::User(), testdb::Password(), db.Name()));

    CTheDocument document(std::make_shared<TestBackend>(nullptr, 0));
    // Only differences are compared, since other objects may already be listening.
    const int sinksBefore = ProgramEventSource().SinkCount();
    QueueingBackend worker(connection);
    EXPECT_EQ(ProgramEventSource().SinkCount(), sinksBefore);
    {
        QueueingBackend owned(connection, &document);
        EXPECT_EQ(ProgramEventSource().SinkCount(), sinksBefore + 1);
        owned.subjectKey = "SUBJ2345";
        owned.imageKey = "IMG23456";
        owned.orderKey = "ORD23456";

        // The look-up tries subjects, then images, then orders, and stops at the first hit.
        // "IMG23456" misses as a subject, is found as an image and is selected by its id;
        // "NOTHING2" passes through all three and selects nothing.
        const struct {
            const char* key;
            QStringList calls;
        } cases[] = {
                {"SUBJ2345", {"find subject SUBJ2345", "select SSUBJ2345"}},
                {"IMG23456", {"find subject IMG23456", "find image IMG23456", "select IIMG23456"}},
                {"ORD23456",
                 {"find subject ORD23456", "find image ORD23456", "find order ORD23456", "select order ORD23456"}},
                {"NOTHING2", {"find subject NOTHING2", "find image NOTHING2", "find order NOTHING2"}},
        };
        for (const auto& c : cases) {
            owned.selected.clear();
            BCKeyEvent event(QString::fromLatin1(c.key));
            ProgramEventSource().Fire(event);
            EXPECT_EQ(owned.selected, c.calls) << c.key;
        }
        // An event that is not a key event must not start a look-up.
        BCEvent other;
        owned.selected.clear();
        ProgramEventSource().Fire(other);
        EXPECT_TRUE(owned.selected.isEmpty());
    }
    EXPECT_EQ(ProgramEventSource().SinkCount(), sinksBefore);
    EXPECT_TRUE(worker.selected.isEmpty());
    // This connection is not the fixture's but the one sql::GetConnection() hands out. It has to
    // be closed again because CatalogueAndFactory expects it to be down at first.
    ui.Close();
}

TEST_F(SqlCoreDb, InfoFieldsOfTheOpenJob) {
    ASSERT_TRUE(sql::CreateJobSchema(*connection));
    connection->Execute("INSERT INTO Seasons VALUES (3,'S26','Spring 2026')");
    connection->Execute("INSERT INTO Accounts VALUES (4,'NH','North High')");
    // Description is left out and so is NULL; the field "offer" must then answer with an empty
    // text.
    connection->Execute("INSERT INTO Offers (OfferID,OfferKey,Code) VALUES (6,'OFFER6','STD')");

    QueueingBackend backend(connection);
    EXPECT_EQ(backend.Jobs().GetJobName(), QString());
    EXPECT_EQ(backend.Jobs().GetJobPathName(), QString());
    // The ids are job 11, account 4, no workspace, season 3 and offer 6; they match the rows
    // inserted above. Then come the job's name and its file name.
    backend.Open({11, 4, 0, 3, 6, "Spring/East: Day 1", "K7M2P9QX"});

    // The marker keeps an unknown field apart from a known one whose text is empty.
    auto field = [&backend](const char* name) {
        VARIANT value;
        if (!backend.GetFileField(QString::fromLatin1(name), value, 0))
            return QStringLiteral("<not answered>");
        return value.bstrVal;
    };
    const struct {
        const char* field;
        const char* text;
    } cases[] = {
            {"season", "Spring 2026"},
            {"SeasonCode", "S26"},
            {"account", "North High"},
            {"accountcode", "NH"},
            {"workspace", ""}, // the job has no workspace
            {"offercode", "STD"},
            {"offer", ""}, // NULL description
            {"jobname", "Spring/East: Day 1"},
            {"filename", "K7M2P9QX"},
            {"pathfilename", "SQL:Spring/East: Day 1:K7M2P9QX"},
            {"nosuchfield", "<not answered>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(field(c.field), QString::fromUtf8(c.text)) << c.field;
    VARIANT holder;
    // The same field that answers for index 0 is refused for index 1.
    EXPECT_FALSE(backend.GetFileField("season", holder, 1));

    // Read once per job.
    connection->Execute("UPDATE Seasons SET Description='Renamed' WHERE SeasonID=3");
    EXPECT_EQ(field("season"), QStringLiteral("Spring 2026"));
    // Opening a job drops the texts read before, even when it is the same job with the same
    // values.
    backend.Open({11, 4, 0, 3, 6, "Spring/East: Day 1", "K7M2P9QX"});
    EXPECT_EQ(field("season"), QStringLiteral("Renamed"));

    // Path patterns read the same fields and stay inside their folder.
    EXPECT_EQ(backend.Jobs().GetJobFileName(), QStringLiteral("Spring_East_ Day 1"));
    // The account is filled in, "/" and ":" in the job name become "_", and the workspace has no
    // value. Its token is removed, the slash before it stays, and the path counts as incomplete.
    const ExpandedPath path = backend.Jobs().ExpandPathPattern("/jobs/@<account>/@+/@<workspace>");
    EXPECT_EQ(path.Text, QStringLiteral("/jobs/North High/Spring_East_ Day 1/"));
    EXPECT_FALSE(path.Complete);
}

TEST_F(SqlCoreDb, CatalogueAndFactory) {
    ASSERT_TRUE(sql::CreateJobSchema(*connection));
    QueueingBackend backend(connection);
    CDesigns* designs = backend.PackSets().GetDesigns();
    ASSERT_NE(designs, nullptr);
    // Callers may keep the pointer: a second call returns the same catalogue, which is why the
    // pack added through it is found below.
    EXPECT_EQ(backend.PackSets().GetDesigns(), designs); // kept
    designs->GetPacks()->AddPack({"/t/Basic.qjt", "Basic", "", "", "", "", ""});
    // Pack names are matched without regard to case.
    EXPECT_TRUE(backend.PackSets().HasPack("BASIC"));
    EXPECT_FALSE(backend.PackSets().HasPack("Deluxe"));
    // An empty layout name counts as present, so a caller without a layout is not told that one is
    // missing.
    EXPECT_TRUE(backend.PackSets().HasPlateLayout(QString()));
    EXPECT_EQ(backend.Images().GetDefaultImageType(), -1);
    EXPECT_THROW(CTheDocumentSQL(nullptr, nullptr), CMyException);

    // The document's kind 1 is this back-end on the UI thread's connection,
    // once that connection is up.
    CTheDocumentSQL::RegisterBackendFactory();
    ASSERT_TRUE(sql::InitLibrary());
    auto& ui = dynamic_cast<sql::MySql&>(*sql::GetConnection());
    CTheDocument document(std::make_shared<TestBackend>(nullptr, 0));
    // The factory is registered but the connection is still closed, so the switch is refused.
    EXPECT_FALSE(document.SwitchBackendKind(1));
    ASSERT_TRUE(ui.Connect("127.0.0.1", testdb::Port(), testdb::User(), testdb::Password(), db.Name()));
    EXPECT_TRUE(document.SwitchBackendKind(1));
    EXPECT_NE(dynamic_cast<CTheDocumentSQL*>(document.GetBackend().get()), nullptr);
    // Takes the document off the SQL back-end before its connection is closed. The factory is
    // registered for the whole program, so it is removed as well and later tests start without
    // kind 1.
    document.SetBackend(std::make_shared<TestBackend>(nullptr, 0));
    CTheDocument::SetBackendFactory(1, nullptr);
    ui.Close();
}

} // namespace
