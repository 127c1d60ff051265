// The template report on a catalogue of real template files, driven as an
// operator would: switches, search, export and double click.
#include "templates/ui/DesignsReportDialog.h"

#include "base/errors/ErrorReport.h"
#include "base/SearchLists.h"
#include "templates/DesignKinds.h"
#include "templates/Designs.h"
#include "templates/ui/DialogHooks.h"
#include "tests/support/WaitFor.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The two folders hold five templates, written fresh for each test, so counts such as four
// template rows or one duplicate id follow from the list in SetUp. A template added there changes
// the numbers in several tests.
class DesignsReportDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The quotes and the comma in the description are there for the export test, where they
        // force the CSV writer to quote the cell and double its inner quotes.
        Write("a/Classic.plt", DesignKindPackLayout, "Say \"hi\", then smile", "K1");
        Write("a/Classic.qjt", DesignKindGroup, "", "K1"); // same name, another kind: no duplicate
        Write("a/Package.qjt", DesignKindPackage);         // counted, no row
        // Matches a/Classic.plt in kind and in name apart from case, which makes the one duplicate
        // id. With Wallet.plt these layouts also share the key K1, which makes the one duplicate
        // key.
        Write("b/CLASSIC.plt", DesignKindPackLayout, "", "K1");
        Write("b/Wallet.plt", DesignKindPackLayout, "", "K1");
        // The files must exist and the folders must be set before the catalogue is filled from
        // them.
        SearchLists::SetJobFolders(SearchKind::Templates, {dir.filePath("a"), dir.filePath("b")});
        designs.UseStandardFolders();
    }
    // The search folders and the file chooser outlive a test. A chooser left in place would hold
    // references to locals of a test that has ended.
    void TearDown() override {
        SearchLists::SetJobFolders(SearchKind::Templates, {});
        SetFileChooser({});
    }

    void Write(const QString& relative, std::int32_t kind, const QString& description = {}, const QString& key = {}) {
        // The temporary folder starts empty, so a and b come into being with the first file
        // written to each.
        QDir().mkpath(QFileInfo(dir.filePath(relative)).path());
        auto design = NewDesignTemplate(kind);
        design->Description = description;
        design->Key = key;
        design->SaveFileTo(dir.filePath(relative));
    }

    // The assertion leaves only this helper: after a timeout the test is marked as failed, but its
    // remaining lines still run.
    static void FinishFiltering(const CDesignsReportDlg& dialog) {
        ASSERT_TRUE(testsupport::WaitFor([&dialog] { return !dialog.IsFiltering(); }));
    }

    // The visible rows' cells, as the grid shows them.
    static QList<QStringList> VisibleRows(const CDesignsReportDlg& dialog) {
        QList<QStringList> rows;
        const QTableWidget* grid = dialog.Grid();
        for (int row = 0; row < grid->rowCount(); ++row) {
            // Filtering hides rows and does not remove them, so row numbers taken before a search
            // stay valid during it.
            if (grid->isRowHidden(row))
                continue;
            QStringList cells;
            for (int column = 0; column < CDesignsReportDlg::ColumnCount; ++column)
                cells << grid->item(row, column)->text();
            rows << cells;
        }
        return rows;
    }

    // The file read back with python3's csv module.
    static QList<QStringList> ReadCsv(const QString& path) {
        QProcess python;
        // The utf-8-sig codec drops the byte order mark, and newline='' leaves the line ends to
        // the csv module. JSON carries the cells back, so commas, quotes and line breaks inside a
        // cell survive the trip through standard output.
        python.start("python3", {"-c",
                                 "import csv, json, sys\n"
                                 "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f))))\n",
                                 path});
        EXPECT_TRUE(python.waitForFinished(testsupport::kWaitMs));
        // Output that is not a JSON array, as after a failed script, gives an empty list, which
        // then differs from the expected rows.
        const QJsonArray lines = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        QList<QStringList> rows;
        for (const QJsonValue& line : lines) {
            QStringList cells;
            for (const QJsonValue& cell : line.toArray())
                cells << cell.toString();
            rows << cells;
        }
        return rows;
    }

    // The tests use the result as a grid row too, which holds because the grid shows the report's
    // rows one to one and in the same order. It is -1 when no row has the path, and then there is
    // no grid item to read.
    int RowOf(const CDesignsReportDlg& dialog, const QString& path) const {
        for (int row = 0; row < dialog.Report().Rows().size(); ++row) {
            if (dialog.Report().Rows()[row].path == path)
                return row;
        }
        return -1;
    }

    QTemporaryDir dir;
    CTemplateDesigns designs;
};

TEST_F(DesignsReportDialogTest, MarksDuplicateIdsWithinAKind) {
    CDesignsReportDlg dialog(designs, false, nullptr);
    const QTableWidget* grid = dialog.Grid();
    ASSERT_EQ(grid->rowCount(), 6); // two folders, four templates with a row
    // Five templates against four template rows, because the package counts here without a row.
    // The pair of Classic layouts counts as one duplicate id, not two.
    EXPECT_EQ(dialog.SummaryLabel()->text(), "Summary: 2 folders, 5 templates, 1 duplicate ids");

    const int first = RowOf(dialog, dir.filePath("a/Classic.plt"));
    const int second = RowOf(dialog, dir.filePath("b/CLASSIC.plt"));
    const int group = RowOf(dialog, dir.filePath("a/Classic.qjt"));
    ASSERT_GE(first, 0);
    // Both members of the pair carry the mark, not just the one found later.
    for (int row : {first, second}) {
        EXPECT_EQ(grid->item(row, CDesignsReportDlg::ColumnIssue)->text(), "dup/id");
        EXPECT_EQ(grid->item(row, CDesignsReportDlg::ColumnName)->background().color(), QColor(255, 230, 230));
    }
    EXPECT_EQ(grid->item(first, CDesignsReportDlg::ColumnName)->text(), "Classic.plt (Say \"hi\", then smile)");
    EXPECT_EQ(grid->item(first, CDesignsReportDlg::ColumnType)->text(), "P/layout");
    EXPECT_EQ(grid->item(group, CDesignsReportDlg::ColumnIssue)->text(), "");
    EXPECT_EQ(grid->item(group, CDesignsReportDlg::ColumnType)->text(), "G/page");
    // Equal Keys are not reported when the check is off.
    EXPECT_EQ(dialog.Report().DuplicateKeyGroups(), 0);

    // The second argument switches the key check on. Three layouts share K1 and still count as one
    // duplicate key, so the summary counts groups of files.
    CDesignsReportDlg keys(designs, true, nullptr);
    EXPECT_EQ(keys.SummaryLabel()->text(), "Summary: 2 folders, 5 templates, 1 duplicate ids, 1 duplicate keys");
    EXPECT_EQ(keys.Grid()->item(RowOf(keys, dir.filePath("b/Wallet.plt")), CDesignsReportDlg::ColumnIssue)->text(),
              "dup/key");
    // The row found in the first dialog serves here as well, since both dialogs list the same
    // unchanged catalogue.
    EXPECT_EQ(keys.Grid()->item(first, CDesignsReportDlg::ColumnIssue)->text(), "dup/id/key");
}

TEST_F(DesignsReportDialogTest, FiltersRowByRowAndExportsTheVisibleRows) {
    CDesignsReportDlg dialog(designs, false, nullptr);
    QTest::mouseClick(dialog.IssuesOnlyBox(), Qt::LeftButton);
    FinishFiltering(dialog);
    // Both folders hold a duplicate, so they stay with the two duplicates.
    EXPECT_EQ(VisibleRows(dialog).size(), 4);

    // The box is cleared first so that the search text alone decides what stays visible.
    QTest::mouseClick(dialog.IssuesOnlyBox(), Qt::LeftButton);
    QTest::keyClicks(dialog.SearchEdit(), "wal");
    EXPECT_TRUE(dialog.IsFiltering()); // one row per pass of the event loop
    FinishFiltering(dialog);
    const QList<QStringList> searched = VisibleRows(dialog);
    ASSERT_EQ(searched.size(), 3); // the folders stay visible
    // Rows run folder by folder: a, its templates, b, its templates. With both Classic names and
    // the group hidden, Wallet.plt comes third, after the two folders; "wal" finds it whatever the
    // case.
    EXPECT_EQ(searched[2][0], "Wallet.plt");

    dialog.SearchEdit()->clear(); // an empty search shows every row at once
    EXPECT_FALSE(dialog.IsFiltering());
    EXPECT_EQ(VisibleRows(dialog).size(), 6);

    const QString exported = dir.filePath("out/report.txt");
    // The export does not create folders, so the target's folder has to be there.
    QDir().mkpath(dir.filePath("out"));
    QString askedIn;
    SetFileChooser([&](const FileChoice& choice) {
        askedIn = choice.folder;
        EXPECT_TRUE(choice.save);
        return exported;
    });
    // The remembered folder is what the chooser is offered, and after the export it becomes the
    // folder of the chosen file: start goes in, out is remembered.
    SetDesignsReportPath(dir.filePath("start"));
    QTest::mouseClick(dialog.ExportButton(), Qt::LeftButton);
    EXPECT_EQ(askedIn, dir.filePath("start"));
    EXPECT_EQ(GetDesignsReportPath(), dir.filePath("out"));

    const QList<QStringList> read = ReadCsv(exported);
    EXPECT_EQ(read, VisibleRows(dialog));
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The first line is the folder row: byte order mark, three quoted cells, then an issue cell
    // that stays bare and is empty here, closed by CR LF.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF\"" + dir.filePath("a").toUtf8() + "\",\"\",\"\",\r\n"));
    EXPECT_TRUE(bytes.contains("\"Classic.plt (Say \"\"hi\"\", then smile)\",\"P/layout\",\"K1\",dup/id\r\n"));
}

TEST_F(DesignsReportDialogTest, AFileThatCannotBeWrittenIsReported) {
    CDesignsReportDlg dialog(designs, false, nullptr);
    SetFileChooser([&](const FileChoice&) { return dir.filePath("missing/folder/report.txt"); });
    // Must be in place before Export, so that the error lands in the capture where it can be
    // counted.
    ScopedReportCapture reports;
    dialog.Export();
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_TRUE(reports.Reports()[0].text.contains("could not be written")) << reports.Reports()[0].text.toStdString();
}

TEST_F(DesignsReportDialogTest, DoubleClickOnATemplateEndsWithItsPath) {
    CDesignsReportDlg dialog(designs, false, nullptr);
    dialog.SelectRow(0); // a folder: only a beep
    // A new QDialog already has the result Rejected, so this shows that the folder row did not
    // accept the dialog.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.SelectedPath().isEmpty());
    const int wallet = RowOf(dialog, dir.filePath("b/Wallet.plt"));
    // Emitting the grid's signal runs the connected handler at once, so the result can be read on
    // the next line. The key column shows that the click need not hit the name.
    emit dialog.Grid()->cellDoubleClicked(wallet, CDesignsReportDlg::ColumnKey);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.SelectedPath(), dir.filePath("b/Wallet.plt"));
}

TEST(DesignsReport, AnEmptyCatalogueHasOnlyTheSummary) {
    CTemplateDesigns empty;
    const DesignsReport report(empty, true);
    EXPECT_TRUE(report.Rows().isEmpty());
    // The key check is on, yet the summary leaves out the duplicate counts when there are none.
    EXPECT_EQ(report.Summary(), "Summary: 0 folders, 0 templates");
    EXPECT_EQ(report.ExportText({}), QByteArray("\xEF\xBB\xBF"));
}

} // namespace
