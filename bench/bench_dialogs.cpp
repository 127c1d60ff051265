// The find subject dialog beside the plain way of doing the same work, timed
// in the same iterations: from typing "S" into the name field to the last of
// 10,000 matching subjects listed (the rows read one per timer tick, each
// row's text built and added to the pick list), against the dialog's own
// SELECT prepared once and stepped on the raw Connector/C API
// (mysql_stmt_execute, mysql_stmt_fetch) building the same row texts. Both
// sides are checked first to make the same texts. "first_row_ms" is the
// dialog's time from the keystroke to its first listed row.
#include "app/ui/SqlFindDialogs.h"
#include "base/sql/MySql.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "controls/lists/PickList.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <mysql.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

const int kSubjects = BenchSize(10000, 1000);
const char* const kDatabase = "quenvar_bench_dialogs";

std::shared_ptr<sql::MySql> g_connection;

void PrepareData(unsigned port) {
    g_connection = MakeBenchDatabase(port, kDatabase, false);
    sql::MySql& c = *g_connection;
    c.Execute("INSERT INTO Jobs (JobID,JobKey,Name) VALUES (1,'BENCH','Bench job')");
    c.Execute("INSERT INTO Folders (FolderID,JobID,Name) VALUES (1,1,'Class 4B')");
    c.Execute("INSERT INTO Fields (FieldSet,Name,Type,Special) VALUES (1,'LastName',0,3),(1,'FirstName',0,2),"
              "(1,'ID',0,6)");
    c.Execute("ALTER TABLE SubjectDetails ADD LastName VARCHAR(64) NULL, ADD FirstName VARCHAR(64) NULL, "
              "ADD ID VARCHAR(64) NULL");
    c.Execute("INSERT INTO Subjects (JobID,FolderID,SubjectKey) SELECT 1,1,CONCAT('K',seq) FROM seq_1_to_" +
              QByteArray::number(kSubjects));
    c.Execute("INSERT INTO SubjectDetails (SubjectID,LastName,FirstName,ID) SELECT SubjectID,"
              "CONCAT('Smith ',(SubjectID*7919)%" +
              QByteArray::number(kSubjects) + "),CONCAT('First-',SubjectID),CONCAT('ID',SubjectID) FROM Subjects");
}

QStringList ListedRows(const CPickList& list) {
    QStringList rows;
    for (int i = 0; i < list.GetCount(); ++i)
        rows << list.GetItemText(i);
    return rows;
}

// Types the text into the dialog's name field and reads every row; the time
// of the first row goes to firstRow.
void TypeAndList(CSqlFindItemDlg& dialog, const QString& text, double* firstRow = nullptr) {
    const auto start = std::chrono::steady_clock::now();
    dialog.Field(CSqlFindItemDlg::ByName)->setText(text);
    bool seen = false;
    while (dialog.IsSearching()) {
        QCoreApplication::processEvents();
        if (!seen && dialog.List()->GetCount() > 0) {
            seen = true;
            if (firstRow)
                *firstRow = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
}

struct TextColumn {
    char buffer[256];
    unsigned long length = 0;
    my_bool isNull = 0;
    QString Text() const { return isNull ? QString() : QString::fromUtf8(buffer, static_cast<int>(length)); }
};

// The same rows through Connector/C, with the texts the dialog lists.
QStringList SelectBound(MYSQL_STMT* statement) {
    char pattern[] = "S%";
    unsigned long patternLength = 2;
    MYSQL_BIND parameter[1] = {};
    parameter[0].buffer_type = MYSQL_TYPE_STRING;
    parameter[0].buffer = pattern;
    parameter[0].buffer_length = patternLength;
    parameter[0].length = &patternLength;
    if (mysql_stmt_bind_param(statement, parameter) != 0 || mysql_stmt_execute(statement) != 0)
        throw std::runtime_error(mysql_stmt_error(statement));
    std::int32_t kind = 0, id = 0;
    TextColumn texts[6]; // key, three details, folder, job
    MYSQL_BIND columns[8] = {};
    columns[0].buffer_type = MYSQL_TYPE_LONG;
    columns[0].buffer = &kind;
    columns[1].buffer_type = MYSQL_TYPE_LONG;
    columns[1].buffer = &id;
    for (int i = 0; i < 6; ++i) {
        MYSQL_BIND& bind = columns[i + 2];
        bind.buffer_type = MYSQL_TYPE_STRING;
        bind.buffer = texts[i].buffer;
        bind.buffer_length = sizeof texts[i].buffer;
        bind.length = &texts[i].length;
        bind.is_null = &texts[i].isNull;
    }
    mysql_stmt_bind_result(statement, columns);
    QStringList rows;
    const QString comma = QStringLiteral(", ");
    while (mysql_stmt_fetch(statement) == 0) {
        QString text = texts[1].Text() + comma + texts[2].Text() + comma + texts[3].Text();
        text += QStringLiteral(" (") + texts[4].Text() + QStringLiteral(") ") + texts[5].Text();
        if (!texts[0].isNull)
            text += QStringLiteral("  ") + texts[0].Text();
        rows << text;
    }
    mysql_stmt_free_result(statement);
    return rows;
}

void BM_FindSubjectVsConnectorC(benchmark::State& state) {
    CSqlFindItemDlg dialog(nullptr, *g_connection);
    const QByteArray sql = dialog.Statement(CSqlFindItemDlg::ByName);
    MYSQL_STMT* raw = mysql_stmt_init(g_connection->Handle());
    if (mysql_stmt_prepare(raw, sql.constData(), sql.size()) != 0) {
        state.SkipWithError(mysql_stmt_error(raw));
        mysql_stmt_close(raw);
        return;
    }
    TypeAndList(dialog, QStringLiteral("S"));
    const QStringList ours = ListedRows(*dialog.List());
    if (ours.size() != kSubjects || ours != SelectBound(raw)) {
        state.SkipWithError("the two sides listed different rows");
        mysql_stmt_close(raw);
        return;
    }
    std::vector<double> firstRows;
    {
        SideBySide pair(state);
        for (auto _ : state) {
            TypeAndList(dialog, QString()); // an empty name empties the list, untimed
            double firstRow = 0;
            pair.Ours([&] { TypeAndList(dialog, QStringLiteral("S"), &firstRow); });
            firstRows.push_back(firstRow);
            pair.Bound([&] { benchmark::DoNotOptimize(SelectBound(raw)); });
        }
    }
    std::nth_element(firstRows.begin(), firstRows.begin() + firstRows.size() / 2, firstRows.end());
    state.counters["first_row_ms"] = firstRows[firstRows.size() / 2] * 1e3;
    mysql_stmt_close(raw);
    state.SetItemsProcessed(state.iterations() * kSubjects);
}

BENCHMARK(BM_FindSubjectVsConnectorC)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                PrepareData(port);
                benchmark::RunSpecifiedBenchmarks();
                benchmark::Shutdown();
            },
            [] { g_connection.reset(); });
}
