// Order-item identification beside its lower bound, timed in the same
// iterations: loading a job's 2,000 items with identify data (exact names,
// swapped names, with folder and id, unknown) over 2,000 subjects in 40
// folders, then the suggestion pass over every row through the model
// (LoadIdentifyRows, SuggestEntity over the document's candidate search),
// against the same LIKE statements (the same columns, conditions and order)
// in the same sequence with the same bound patterns, each prepared once and
// streamed through Connector/C (mysql_stmt_execute, mysql_stmt_fetch),
// stopping after two rows as UniqueCandidate does. Both sides are checked
// first to give the same suggestions.
// And one character typed into the dialog's "&Last name" field (offscreen)
// until the found list shows its first row, against one execution of the
// search's statement and its first row.
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "document/TheDocument.h"
#include "document/sql/StoreSql.h"
#include "orders/identify/IdentifyRow.h"
#include "orders/identify/IdentifySuggestions.h"
#include "orders/ui/identify/OrdersItemsIdentifyDlg.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <mysql.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Fills a database with one job, its folders, subjects and order items, then runs two benchmarks
// in the document opened on it. The two have no arguments of their own, so the port, connection,
// job and document pass through the globals below, which main's start callback must set before a
// benchmark runs. In the first, SuggestOurs and PlainSearches::Run each return one entry per row
// in the same order, so the vectors can be compared directly. The second drives a real dialog
// through its event loop. Each benchmark compares its two sides before its timed loop and skips
// itself with an error if they differ.
const int kSubjects = BenchSize(2000, 200);
const char* const kDatabase = "quenvar_bench_identify";
const char* const kJobKey = "BENCHIDF";

unsigned g_port = 0;
// Held as the concrete MySql type because RawStatement needs its Handle(), the plain MYSQL
// pointer, while the rest uses it as an sql::Server.
std::shared_ptr<sql::MySql> g_connection;
std::shared_ptr<BenchBackend> g_backend;
CTheDocument* g_document = nullptr;
int g_job = 0;

void PrepareData() {
    g_connection = MakeBenchDatabase(g_port, kDatabase, false);
    sql::Server& c = *g_connection;
    // The name and ID columns are added before anything fills or selects them, and the Fields rows
    // then list the same three names.
    c.Execute("ALTER TABLE SubjectDetails ADD LastName VARCHAR(64) NULL, ADD FirstName VARCHAR(64) NULL, "
              "ADD ID VARCHAR(32) NULL");
    c.Execute("INSERT INTO Fields (FieldSet,Name,Type,Special) VALUES (3,'LastName',0,3),(3,'FirstName',0,2),"
              "(3,'ID',0,6)");
    g_job = AddBenchJob(c, kJobKey);
    const QByteArray job = QByteArray::number(g_job);
    c.Execute("INSERT INTO Folders (JobID,FolderKey,Name) SELECT " + job +
              ",CONCAT('F',seq),CONCAT('Class ',seq) FROM seq_0_to_39");
    // Folders are dealt out in turn: subject 0 gets the first folder, subject 39 the last, subject
    // 40 the first again. Adding seq%40 to the smallest FolderID needs the 40 folder ids to be
    // consecutive.
    c.Execute("INSERT INTO Subjects (JobID,FolderID,SubjectKey) SELECT " + job +
              ",(SELECT MIN(FolderID) FROM Folders)+seq%40,CONCAT('K',seq) FROM seq_0_to_" +
              QByteArray::number(kSubjects - 1));
    // Names are built from the SubjectID itself, so a later statement can work out a subject's
    // names from its id without a lookup: subject 17 is Last17, First17, ID17.
    c.Execute("INSERT INTO SubjectDetails (SubjectID,LastName,FirstName,ID) SELECT SubjectID,CONCAT('Last',"
              "SubjectID),CONCAT('First',SubjectID),CONCAT('ID',SubjectID) FROM Subjects");
    // One order per 20 items; item n names subject n in one of four ways.
    c.Execute("INSERT INTO Orders (OrderKey,Source,JobID,OrderCreated) SELECT CONCAT('BO',seq),1," + job +
              ",'2026-06-01 10:00:00' FROM seq_0_to_" + QByteArray::number(kSubjects / 20 - 1));
    // Item seq goes to order seq DIV 20, so items 0 to 19 share the first order and, with 2,000
    // items, 1980 to 1999 the hundredth. This matches the kSubjects / 20 orders above only while
    // kSubjects is a multiple of 20.
    c.Execute("INSERT INTO OrderItems (OrderID,OrderItemKey,Copies) SELECT (SELECT MIN(OrderID) FROM Orders)+"
              "seq DIV 20,CONCAT('BI',seq),1 FROM seq_0_to_" +
              QByteArray::number(kSubjects - 1));
    c.Execute("INSERT INTO OrderItemIdentifyStatus (OrderItemID,Status) SELECT OrderItemID,0 FROM OrderItems");
    // n is the item's position from 0 and s the subject at the same position. n%4 picks the kind:
    // 0 gives the names as stored, 1 swaps them, 2 adds ID and folder name, 3 a last name no
    // subject has. With subject ids from 1, item n=5 has s=6 and 5%4=1, so it asks for last name
    // First6 and first name Last6.
    c.Execute("INSERT INTO OrderItemIdentifySubjects (OrderItemID,Lastname,Firstname,ID,Folder) SELECT "
              "i.OrderItemID,CASE n%4 WHEN 1 THEN CONCAT('First',s) WHEN 3 THEN CONCAT('Nobody',s) ELSE "
              "CONCAT('Last',s) END,CASE n%4 WHEN 1 THEN CONCAT('Last',s) ELSE CONCAT('First',s) END,"
              "IF(n%4=2,CONCAT('ID',s),NULL),IF(n%4=2,(SELECT Name FROM Folders f INNER JOIN Subjects USING "
              "(FolderID) WHERE SubjectID=s),NULL) FROM (SELECT OrderItemID,OrderItemID-(SELECT MIN(OrderItemID) "
              "FROM OrderItems) AS n,OrderItemID-(SELECT MIN(OrderItemID) FROM OrderItems)+(SELECT MIN(SubjectID) "
              "FROM Subjects) AS s FROM OrderItems) AS i");
}

// Ours: the rows loaded and suggested through the model.
std::vector<ObjectRef> SuggestOurs() {
    // A row without a suggestion still adds its entry, so position i here and in
    // PlainSearches::Run is the same item.
    std::vector<ObjectRef> suggestions;
    for (const IdentifyRow& row : LoadIdentifyRows(*g_document)) {
        suggestions.push_back(SuggestEntity(*row.supplied, [](const COrderItemIdentifiyObject& search) {
            return g_document->FindIdentifyCandidates(search);
        }));
    }
    return suggestions;
}

// One raw statement of the bound, prepared once per shape and closed with it.
struct RawStatement {
    MYSQL_STMT* handle = nullptr;
    // Without a handle there is no statement to ask for an error text, hence the fixed message for
    // that case below.
    explicit RawStatement(const QByteArray& text) : handle(mysql_stmt_init(g_connection->Handle())) {
        if (!handle || mysql_stmt_prepare(handle, text.constData(), static_cast<unsigned long>(text.size())) != 0)
            throw std::runtime_error(handle ? mysql_stmt_error(handle) : "out of memory");
    }
    ~RawStatement() { mysql_stmt_close(handle); }
    // A copy would close the same handle a second time in its destructor.
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;
};

// The bound: the subject search's statement for the fields a search fills,
// prepared once per shape and streamed through Connector/C.
struct PlainSearches {
    // Keyed by the whole SQL text, which varies only with the fields that are filled. Four fields
    // give at most 15 shapes, so thousands of searches share a few prepared statements.
    std::map<QByteArray, std::unique_ptr<RawStatement>> statements;
    std::vector<std::unique_ptr<COrderItemIdentifiyObject>> supplied; // read once, outside the timing

    // Returns the subject only if exactly one row matches. No filled field, no match and two or
    // more matches all give an empty ObjectRef, which Run takes as a sign to try the next search.
    ObjectRef Unique(const COrderItemIdentifiySubject& s) {
        // The order here sets the order of the conditions in the text, and with it the order in
        // which patterns are bound to the placeholders.
        const std::pair<const QString*, const char*> fields[] = {{&s.Lastname, "details.`LastName`"},
                                                                 {&s.Firstname, "details.`FirstName`"},
                                                                 {&s.ID, "details.`ID`"},
                                                                 {&s.Folder, "Folders.Name"}};
        // The columns of the model's search: the id and the four texts its
        // candidates show, though a suggestion reads only the id.
        QByteArray text = "SELECT SubjectID,details.`LastName`,details.`FirstName`,details.`ID`,Folders.Name FROM "
                          "SubjectDetails AS details LEFT JOIN Subjects USING (SubjectID) LEFT JOIN Folders ON "
                          "Subjects.FolderID=Folders.FolderID WHERE Subjects.JobID=?";
        // The bind structures keep pointers into these two arrays, so both must stay in place and
        // unchanged until the statement has been executed.
        QByteArray patterns[4];
        unsigned long lengths[4] = {};
        int count = 0;
        for (const auto& field : fields) {
            // An empty field adds neither condition nor pattern, so count stays equal to the
            // number of LIKE placeholders. With only last name and ID filled, count is 2 and the
            // ID pattern is patterns[1].
            if (field.first->isEmpty())
                continue;
            text += QByteArray(" AND ") + field.second + " LIKE ? ESCAPE '!'";
            patterns[count] = storesql::LiteralPrefixPattern(*field.first).toUtf8();
            lengths[count] = static_cast<unsigned long>(patterns[count].size());
            ++count;
        }
        // With no condition left, the statement would match every subject of the job, so an empty
        // search ends here with no suggestion.
        if (count == 0)
            return {};
        text += " ORDER BY details.`LastName`,details.`FirstName`,details.`ID`,Folders.Name,SubjectID";
        // The lookup creates an empty entry for a new shape, and the reference lets the next lines
        // fill it in place.
        auto& statement = statements[text];
        if (!statement)
            statement = std::make_unique<RawStatement>(text);
        MYSQL_STMT* raw = statement->handle;

        // MYSQL_TYPE_LONG reads four bytes whatever the platform's long is, so the value is held
        // in a 32-bit integer.
        std::int32_t job = g_job;
        // Room for the job id and four patterns. The zeroed members count as "not NULL", and
        // entries past the last placeholder are not read.
        MYSQL_BIND parameters[5] = {};
        parameters[0].buffer_type = MYSQL_TYPE_LONG;
        parameters[0].buffer = &job;
        for (int i = 0; i < count; ++i) {
            MYSQL_BIND& bind = parameters[i + 1];
            bind.buffer_type = MYSQL_TYPE_STRING;
            bind.buffer = patterns[i].data();
            bind.buffer_length = lengths[i];
            bind.length = &lengths[i];
        }
        if (mysql_stmt_bind_param(raw, parameters) != 0 || mysql_stmt_execute(raw) != 0)
            throw std::runtime_error(mysql_stmt_error(raw));
        std::int64_t id = 0;
        my_bool isNull[5] = {};
        char texts[4][256];
        unsigned long textLengths[4] = {};
        MYSQL_BIND column[5] = {};
        column[0].buffer_type = MYSQL_TYPE_LONGLONG;
        column[0].buffer = &id;
        column[0].is_null = &isNull[0];
        for (int i = 0; i < 4; ++i) {
            MYSQL_BIND& bind = column[i + 1];
            bind.buffer_type = MYSQL_TYPE_STRING;
            bind.buffer = texts[i];
            bind.buffer_length = sizeof texts[i];
            bind.length = &textLengths[i];
            bind.is_null = &isNull[i + 1];
        }
        // The result buffers are locals of this call, so they have to be bound again each time
        // even though the statement is reused.
        if (mysql_stmt_bind_result(raw, column) != 0)
            throw std::runtime_error(mysql_stmt_error(raw));
        // Two rows at most: a second one makes the candidate ambiguous.
        int rows = 0;
        std::int64_t first = 0;
        bool firstNull = true;
        // The row count is tested before the fetch, so a third row is never asked for.
        for (int fetched = 0; rows < 2 && (fetched = mysql_stmt_fetch(raw)) != MYSQL_NO_DATA;) {
            // Only 1 means an error. MYSQL_DATA_TRUNCATED, for a text longer than its 256-byte
            // buffer, still counts as a row, and the id is whole.
            if (fetched == 1)
                throw std::runtime_error(mysql_stmt_error(raw));
            // The next fetch overwrites id, so the first row's value is put aside now.
            if (rows++ == 0) {
                first = id;
                firstNull = isNull[0] != 0;
            }
        }
        // The result is not stored on the client, and rows may be left after stopping at two. They
        // must be discarded before the connection can take another statement.
        mysql_stmt_free_result(raw);
        if (rows != 1 || firstNull)
            return {};
        return {ObjectKindSubject, QString::number(first)};
    }

    std::vector<ObjectRef> Run() {
        std::vector<ObjectRef> suggestions;
        for (const auto& object : supplied) {
            ObjectRef found;
            // Searches are tried in the order SuggestionSearches gives, and the first with a
            // unique subject wins. An unknown name goes through all of them and leaves found
            // empty.
            for (const auto& search : SuggestionSearches(*object)) {
                found = Unique(static_cast<const COrderItemIdentifiySubject&>(*search));
                if (!found.key.isEmpty())
                    break;
            }
            suggestions.push_back(found);
        }
        return suggestions;
    }
};

void BM_LoadAndSuggestVsPlainLikeStatements(benchmark::State& state) {
    PlainSearches plain;
    // Each row's supplied object is cloned because the loaded rows go away when this loop ends.
    for (const IdentifyRow& row : LoadIdentifyRows(*g_document))
        plain.supplied.push_back(row.supplied->Clone());
    const std::vector<ObjectRef> ours = SuggestOurs();
    long suggested = 0;
    for (const ObjectRef& s : ours)
        suggested += s.key.isEmpty() ? 0 : 1;
    // Agreement alone is not enough: two sides that both suggest nothing would also be equal, so
    // at least one suggestion is required. The call to plain.Run() also prepares every statement
    // shape, which keeps preparing out of the timed loop.
    if (ours.size() != static_cast<size_t>(kSubjects) || suggested == 0 || ours != plain.Run()) {
        state.SkipWithError("the two sides suggest differently");
        return;
    }
    state.counters["suggested"] = static_cast<double>(suggested);
    {
        SideBySide pair(state);
        for (auto _ : state) {
            pair.Ours([&] { benchmark::DoNotOptimize(SuggestOurs()); });
            pair.Bound([&] { benchmark::DoNotOptimize(plain.Run()); });
        }
    }
    state.SetItemsProcessed(state.iterations() * kSubjects);
}

// Each iteration runs both sides, so the loop's own clock would add them together; manual time
// lets the pair report its own measurement.
BENCHMARK(BM_LoadAndSuggestVsPlainLikeStatements)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The statement the dialog's search makes for a last name alone.
const char* const kLastNameSearch =
        "SELECT SubjectID,details.`LastName`,details.`FirstName`,details.`ID`,Folders.Name FROM SubjectDetails AS "
        "details LEFT JOIN Subjects USING (SubjectID) LEFT JOIN Folders ON Subjects.FolderID=Folders.FolderID WHERE "
        "Subjects.JobID=? AND details.`LastName` LIKE ? ESCAPE '!' ORDER BY "
        "details.`LastName`,details.`FirstName`,details.`ID`,Folders.Name,SubjectID";

void BM_TypedCharacterToFirstFoundRowVsOneExecute(benchmark::State& state) {
    OrdersItemsIdentifyDlg dialog(*g_document, nullptr);
    QLineEdit* lastName = dialog.FindEdit(0);
    for (int field = 1; field < 4; ++field) // only the last name searches
        dialog.FindEdit(field)->parentWidget()->findChild<QCheckBox*>()->setChecked(false);
    QTableWidget* found = dialog.FoundTable();
    // A Qt widget takes input only if its ancestors are enabled too, so the whole chain from the
    // field up to the dialog is enabled.
    auto enableFind = [&] {
        for (QWidget* w = lastName; w && w != &dialog; w = w->parentWidget())
            w->setEnabled(true);
        found->setEnabled(true);
    };
    // Typing 7 after Last1 makes Last17. The wait ends only when a row arrives, so that text must
    // match at least one subject.
    auto typeOne = [&] {
        QTest::keyClick(lastName, Qt::Key_7);
        while (found->rowCount() == 0)
            QApplication::processEvents();
        return found->item(0, 0)->text();
    };
    auto statement = g_connection->Prepare(kLastNameSearch, 2);
    statement->BindValue(0, sql::Value(g_job));
    // The same search as the field after the key press. With subject ids 1 to 2000 it matches
    // Last17, Last170 to Last179 and Last1700 to Last1799, 111 rows, of which Last17 sorts first.
    statement->BindValue(1, sql::Value::FromText(QStringLiteral("Last17%")));
    auto plainFirst = [&] {
        auto result = statement->Execute();
        sql::Value last;
        return result->Next() && result->Get(1, &last) ? last.ToQString() : QString();
    };
    // Pending events are handled first, so that nothing left from the previous round refills the
    // table later. The table must be empty before the key press, or typeOne would return at once
    // with the old row.
    auto reset = [&] {
        QApplication::processEvents();
        lastName->setText(QStringLiteral("Last1"));
        found->setRowCount(0);
        enableFind();
    };
    reset();
    // The comma ends the last name, so a found row for Last170 does not pass for Last17.
    if (!typeOne().startsWith(plainFirst() + QLatin1Char(','))) {
        state.SkipWithError("the two sides found different first rows");
        return;
    }
    {
        SideBySide pair(state);
        for (auto _ : state) {
            // Runs outside both timed lambdas, so putting the dialog back is not counted.
            reset();
            pair.Ours([&] { benchmark::DoNotOptimize(typeOne()); });
            pair.Bound([&] { benchmark::DoNotOptimize(plainFirst()); });
        }
    }
}

BENCHMARK(BM_TypedCharacterToFirstFoundRowVsOneExecute)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                // PrepareData connects through g_port and sets g_job, so both steps come before
                // the benchmarks are run with that job.
                g_port = port;
                PrepareData();
                RunBenchmarksInDocument(g_backend, g_connection, g_job, kJobKey, g_document);
            },
            [] {
                // The backend is released before the connection it was run with.
                g_backend.reset();
                g_connection.reset();
            });
}
