// The SQLite driver on real database files in a temporary folder.
#include "base/sql/Sqlite.h"

#include "base/errors/ErrorReport.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Gives each test its own folder with a new store.auxiliary in it. m_db is declared after m_dir
// and is therefore destroyed first, which closes the file before the folder is removed. Errors
// raised by a test are collected in m_reports, where their number and text can be checked.
class SqliteTest : public testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests use m_db without checking
    // it.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_db = sql::Sqlite::Create(PathOf("store.auxiliary"));
        ASSERT_TRUE(m_db);
    }

    QString PathOf(const QString& name) const { return m_dir.filePath(name); }

    // A result reads rows only while its statement lives.
    static sql::Value Scalar(sql::Server& db, const QByteArray& query) {
        auto statement = db.Prepare(query);
        return statement->Execute()->GetScalar(true);
    }
    sql::Value Scalar(const QByteArray& query) { return Scalar(*m_db, query); }
    // The table name is pasted into the query as it stands. A table that does not exist makes this
    // throw, which PrepareTakesOnlyTheFirstStatement relies on.
    int Count(const QByteArray& table) { return Scalar("SELECT COUNT(*) FROM " + table).ToInt(); }

    QTemporaryDir m_dir;
    std::unique_ptr<sql::Sqlite> m_db;
    ScopedReportCapture m_reports;
};

TEST_F(SqliteTest, OpenNeedsAnExistingFileAndCreateMakesOneWithItsPragmas) {
    const QString missing = PathOf("missing.auxiliary");
    QString failure;
    // Without the file, Open returns null and puts the reason into failure; 14 is SQLITE_CANTOPEN.
    // The next check makes sure that the attempt left no empty file behind.
    EXPECT_FALSE(sql::Sqlite::Open(missing, false, &failure));
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_TRUE(failure.startsWith("Sqlite Error (14): ")) << failure.toStdString();

    auto created = sql::Sqlite::Create(missing);
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->IsSqlite());
    EXPECT_TRUE(QFile::exists(missing));
    EXPECT_EQ(Scalar(*created, "PRAGMA journal_mode").ToQString(), "memory");

    // The journal stays in memory: no file appears beside the store.
    created->Execute("CREATE TABLE t (x INTEGER)");
    created->Begin();
    created->Execute("INSERT INTO t VALUES (1)");
    // This has to be checked between the write and Commit, because a journal on disk would exist
    // only while the transaction is open.
    EXPECT_FALSE(QFile::exists(missing + "-journal"));
    created->Commit();

    auto readOnly = sql::Sqlite::Open(missing, true);
    ASSERT_TRUE(readOnly);
    EXPECT_EQ(Scalar(*readOnly, "SELECT x FROM t").ToInt(), 1);
    EXPECT_THROW(readOnly->Execute("INSERT INTO t VALUES (2)"), sql::Sqlite::Error);
    // The one report comes from the refused INSERT. The failed Open above gave its message to the
    // caller and reported nothing.
    EXPECT_EQ(m_reports.Count(), 1);
}

// A value as it is bound, and the type and text it has when read back. The types often differ
// because SQLite stores only integers, reals, text, blobs and NULL.
struct RoundTrip {
    const char* name;
    sql::Value bound;
    sql::Value::Type readType;
    QByteArray readAnsi; // ToAnsi of the value read back
};

QDateTime Utc(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

TEST_F(SqliteTest, TypedValuesRoundTrip) {
    // Currency text must not follow the user's locale.
    const QLocale previous;
    // Under this locale a currency would be written with a comma. It stays in force until every
    // case has been bound and inserted, and is then put back for the other tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // The length is given because the first byte is zero, and without it the array would end up
    // empty.
    const QByteArray blobBytes("\x00\x01\xff", 3);
    // The unsigned 4294967295 has all 32 bits set and reads back as -1. A currency counts
    // ten-thousandths, so 125000 becomes "12.5000" and -100 becomes "-0.0100", with four decimals
    // kept. A decimal is bound as NULL.
    const std::vector<RoundTrip> cases = {
            {"Int8", sql::Value::FromInt8(-5), sql::Value::Int32, "-5"},
            {"UInt8", sql::Value::FromUInt8(200), sql::Value::Int32, "200"},
            {"Int16", sql::Value(short(-300)), sql::Value::Int32, "-300"},
            {"UInt16", sql::Value::FromUInt16(60000), sql::Value::Int32, "60000"},
            {"Int32", sql::Value(-2147483647 - 1), sql::Value::Int32, "-2147483648"},
            {"UInt32 as signed", sql::Value(4294967295u), sql::Value::Int32, "-1"},
            {"Float", sql::Value(0.5f), sql::Value::Double, "0.5"},
            {"Double", sql::Value(2.25), sql::Value::Double, "2.25"},
            {"Bool", sql::Value::FromBool(true), sql::Value::Int32, "1"},
            {"Text", sql::Value::FromText(QString::fromUtf8("Zoë Ødegård 😀")), sql::Value::Text, "Zoë Ødegård 😀"},
            {"Empty text", sql::Value::FromText(QString()), sql::Value::Text, ""},
            {"DateTime", sql::Value::FromDateTime(Utc(2024, 3, 5, 14, 7, 9)), sql::Value::Text, "2024-03-05T14:07:09Z"},
            {"Date", sql::Value(QDate(2024, 3, 5)), sql::Value::Text, "2024-03-05"},
            {"Time", sql::Value(QTime(14, 7, 9)), sql::Value::Text, "14:07:09"},
            {"Currency", sql::Value::FromCurrency(CY{125000}), sql::Value::Text, "12.5000"},
            {"Negative currency", sql::Value::FromCurrency(CY{-100}), sql::Value::Text, "-0.0100"},
            {"Blob", sql::Value::FromBlob(blobBytes), sql::Value::Blob, blobBytes},
            {"Decimal stays NULL", sql::Value(sql::ToDecimal(1.5)), sql::Value::Null, ""},
            {"Null", sql::Value(), sql::Value::Null, ""},
    };

    // Column v has no declared type, so SQLite applies no conversion and keeps each value in the
    // form it was bound. With a numeric type, the text "12.5000" would turn into a number.
    m_db->Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v)");
    auto insert = m_db->Prepare("INSERT INTO t (id, v) VALUES (?, ?)", 2);
    // The index serves as id, so ORDER BY id returns the rows in the order of the cases. One
    // prepared statement serves all rows, with both parameters bound anew each time.
    for (size_t i = 0; i < cases.size(); ++i) {
        insert->BindValue(0, sql::Value(int(i)));
        insert->BindValue(1, cases[i].bound);
        EXPECT_EQ(insert->Execute()->RowsAffected(), 1) << cases[i].name;
    }
    QLocale::setDefault(previous);

    auto select = m_db->Prepare("SELECT v FROM t ORDER BY id");
    auto rows = select->Execute();
    for (const RoundTrip& c : cases) {
        ASSERT_TRUE(rows->Next()) << c.name;
        // Starting from a text shows that Get really overwrites the variable, also for the rows
        // that hold NULL.
        sql::Value read = sql::Value::FromText("not written");
        EXPECT_TRUE(rows->Get(0, &read)) << c.name; // true for NULL too
        EXPECT_EQ(read.GetType(), c.readType) << c.name;
        EXPECT_EQ(read.ToAnsi(), c.readAnsi) << c.name;
    }
    EXPECT_FALSE(rows->Next());

    // No 64-bit value type: a wide integer keeps its low 32 bits.
    EXPECT_EQ(Scalar("SELECT 5000000000").ToInt(), 705032704);
}

// Bind keeps the address of a variable and not its value, so each variable must live until the
// last Execute that uses it. Changing number and text between executions is enough to insert
// another row.
TEST_F(SqliteTest, ReferenceBindingsAreReadAtEveryExecution) {
    m_db->Execute("CREATE TABLE t (n INTEGER, s TEXT)");
    std::int32_t number = 1;
    sql::EncodedText text(sql::CP_UTF8, "one");
    auto insert = m_db->Prepare("INSERT INTO t VALUES (?, ?)");
    insert->Bind(0, &number);
    insert->Bind(1, &text);
    insert->Execute();
    number = 2;
    text.SetWide("two");
    insert->Execute();
    insert->Bind(1, &text, false); // NULL whatever the variable holds
    number = 3;
    insert->Execute();

    auto select = m_db->Prepare("SELECT n, s FROM t ORDER BY n");
    auto rows = select->Execute();
    QStringList seen;
    sql::Value n, s;
    while (rows->Next()) {
        rows->Get(0, &n);
        rows->Get(1, &s);
        // NULL is told apart by its type, since as text it could not be distinguished from an
        // empty string.
        seen << QString::number(n.ToInt()) + "=" + (s.GetType() == sql::Value::Null ? "NULL" : s.ToQString());
    }
    EXPECT_EQ(seen, QStringList({"1=one", "2=two", "3=NULL"}));
}

TEST_F(SqliteTest, ResultsWithoutTheirStatementReadNoRows) {
    m_db->Execute("CREATE TABLE t (x INTEGER)");
    // The number of changed rows can still be read from the result, although its statement is
    // already gone.
    EXPECT_EQ(m_db->Execute("INSERT INTO t VALUES (1)")->RowsAffected(), 1);
    m_db->Execute("INSERT INTO t VALUES (2)");

    // Execute finalizes its statement: the result knows only IsValid.
    auto executed = m_db->Execute("SELECT x FROM t");
    EXPECT_TRUE(executed->IsValid());
    EXPECT_EQ(executed->ColumnCount(), 0);
    EXPECT_FALSE(executed->Next());
    sql::Value v;
    EXPECT_FALSE(executed->Get(0, &v));

    // Executing again, or destroying the statement, ends the older result.
    auto statement = m_db->Prepare("SELECT x FROM t ORDER BY x");
    auto first = statement->Execute();
    ASSERT_TRUE(first->Next());
    // Both results share one statement, so this run restarts it and first loses its place, even
    // though it had a row left to read.
    auto second = statement->Execute();
    EXPECT_FALSE(first->Next());
    ASSERT_TRUE(second->Next());
    // The result object outlives the statement here. It must notice that and answer as if it were
    // empty, not step a finalized statement.
    statement.reset();
    EXPECT_FALSE(second->Next());
    EXPECT_EQ(second->ColumnCount(), 0);

    // A finished statement is not run again by further calls of Next.
    auto insert = m_db->Prepare("INSERT INTO t VALUES (3)");
    auto inserted = insert->Execute();
    // An INSERT yields no columns, so its result is not valid even though it succeeded.
    EXPECT_FALSE(inserted->IsValid());
    EXPECT_FALSE(inserted->Next());
    EXPECT_FALSE(inserted->Next());
    // Rows 1, 2 and 3. In SQLite, stepping a finished statement starts it over, so a Next that did
    // so would have inserted 3 again.
    EXPECT_EQ(Count("t"), 3);
}

TEST_F(SqliteTest, PrepareTakesOnlyTheFirstStatement) {
    m_db->Execute("CREATE TABLE a (x INTEGER); CREATE TABLE b (x INTEGER)");
    // A count of 0 shows that table a exists. The text after the first semicolon was ignored, so
    // counting b throws.
    EXPECT_EQ(Count("a"), 0);
    EXPECT_THROW(Count("b"), sql::Sqlite::Error);

    // A text without any statement runs nothing.
    auto nothing = m_db->Execute("  -- no statement");
    EXPECT_FALSE(nothing->IsValid());
    EXPECT_EQ(nothing->RowsAffected(), 0);
    EXPECT_FALSE(nothing->Next());
}

TEST_F(SqliteTest, TransactionsNestWithSavepoints) {
    m_db->Execute("CREATE TABLE t (x INTEGER)");
    m_db->Begin();
    m_db->Execute("INSERT INTO t VALUES (1)");
    {
        // The outer Begin made the depth 1, and this object raises it to 2 with a savepoint inside
        // the same transaction.
        sql::Transaction inner(*m_db);
        EXPECT_EQ(m_db->TransactionDepth(), 2);
        m_db->Execute("INSERT INTO t VALUES (2)");
        // leaves scope without Commit: rolled back to its savepoint
    }
    {
        sql::Transaction inner(*m_db);
        m_db->Execute("INSERT INTO t VALUES (3)");
        inner.Commit();
    }
    m_db->Commit();
    EXPECT_EQ(m_db->TransactionDepth(), 0);
    // Row 2 went with its savepoint, while 1 and 3 were kept by the outer Commit. The subquery
    // sorts the rows before they are joined.
    EXPECT_EQ(Scalar("SELECT group_concat(x) FROM (SELECT x FROM t ORDER BY x)").ToQString(), "1,3");

    m_db->Begin();
    m_db->Execute("INSERT INTO t VALUES (4)");
    m_db->Rollback();
    // Rows 1 and 3 remain, since Rollback at depth 1 takes back the whole transaction with row 4.
    // Undoing work is no error, so nothing was reported.
    EXPECT_EQ(Count("t"), 2);
    EXPECT_EQ(m_reports.Count(), 0);
}

TEST_F(SqliteTest, StatementErrorsAreShownOnceAndThrown) {
    try {
        m_db->Execute("SELEKT 1");
        // FAIL leaves the test at once, so the checks below run only after the expected exception.
        FAIL() << "no error";
    } catch (const sql::Sqlite::Error& e) {
        EXPECT_EQ(e.Code(), 1);
        EXPECT_EQ(std::string(e.what()), "Sqlite Error (1): near \"SELEKT\": syntax error");
    }
    // Counted before the next failure below, which would add a report of its own.
    ASSERT_EQ(m_reports.Count(), 1);
    EXPECT_EQ(m_reports.Reports().front().text.toStdString(), "Sqlite Error (1): near \"SELEKT\": syntax error");

    // A failing step keeps the statement and its bindings.
    m_db->Execute("CREATE TABLE t (x INTEGER NOT NULL)");
    auto insert = m_db->Prepare("INSERT INTO t VALUES (?)");
    // Nothing is bound yet, and SQLite treats an unbound parameter as NULL, which the NOT NULL
    // column refuses. The same statement then succeeds with 7, so the table ends with one row.
    EXPECT_THROW(insert->Execute(), sql::Sqlite::Error);
    insert->BindValue(0, sql::Value(7));
    insert->Execute();
    EXPECT_EQ(Count("t"), 1);
}

TEST_F(SqliteTest, LockedFileGivesAClearError) {
    m_db->Execute("CREATE TABLE t (x INTEGER)");
    // A second connection to the same file is needed, because a connection is not blocked by its
    // own lock.
    auto other = sql::Sqlite::Open(PathOf("store.auxiliary"), false);
    ASSERT_TRUE(other);
    other->Execute("BEGIN EXCLUSIVE");
    try {
        m_db->Execute("INSERT INTO t VALUES (1)");
        FAIL() << "no error";
    } catch (const sql::Sqlite::Error& e) {
        // 5 is SQLITE_BUSY. Once the other connection rolls back, the same INSERT works on m_db,
        // and the count of 1 shows that the refused attempt left no row.
        EXPECT_EQ(e.Code(), 5);
        EXPECT_EQ(std::string(e.what()), "Sqlite Error (5): database is locked");
    }
    other->Execute("ROLLBACK");
    m_db->Execute("INSERT INTO t VALUES (1)");
    EXPECT_EQ(Count("t"), 1);
}

TEST_F(SqliteTest, CorruptFileGivesAClearError) {
    const QString path = PathOf("corrupt.auxiliary");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // These bytes lack the header that starts every SQLite database. SQLite reads a file only when
    // it first needs it, so Open has to access the content to give error 26 (SQLITE_NOTADB) here
    // and not at the first query.
    file.write(QByteArray(4096, 'x'));
    file.close();

    QString failure;
    EXPECT_FALSE(sql::Sqlite::Open(path, false, &failure));
    EXPECT_EQ(failure, "Sqlite Error (26): file is not a database");
    EXPECT_EQ(QFile(path).size(), 4096); // left as it was
}

TEST_F(SqliteTest, ErrorOnAWorkerThreadIsShownOnTheGuiThread) {
    std::atomic<bool> shownOnGuiThread{false};
    std::atomic<int> shown{0};
    // The handler refers to local variables, so the previous one must be back in place before this
    // test returns. The flag and counter are atomic because the handler might run on either
    // thread.
    const ErrorReporter::Handler previous = ErrorReporter::SetHandler([&](const ErrorReport&) {
        shownOnGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        ++shown;
    });
    const QString path = PathOf("store.auxiliary");
    bool thrown = false;
    // The worker opens its own connection to the file. The plain bool thrown can be read after
    // join, which orders the two threads.
    std::thread worker([&] {
        auto db = sql::Sqlite::Open(path, false);
        try {
            db->Execute("SELEKT 1");
        } catch (const sql::Sqlite::Error&) {
            thrown = true;
        }
    });
    worker.join(); // the worker never waits for the box
    EXPECT_TRUE(thrown);
    // The report arrives through the event loop of this thread, so events must be processed before
    // it shows. The limit of 100 rounds makes a lost report fail the test instead of hanging it.
    for (int i = 0; i < 100 && shown == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ErrorReporter::SetHandler(previous);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(shownOnGuiThread);
}

} // namespace
