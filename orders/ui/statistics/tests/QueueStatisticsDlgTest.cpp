// The statistics dialog on pack pages: the radios from the options first,
// recalculation and the stored options at each change, the "[none]" row.
#include "orders/ui/statistics/QueueStatisticsDlg.h"

#include "base/options/Options.h"
#include "base/ui/ModalDialog.h"
#include "controls/grid/GridCtrl.h"
#include "document/queues/QueueStatisticsDialog.h"
#include "pages/pack/tests/db/PackFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Supplies queued pack pages with known counts and puts the two radio options back afterwards,
// since the dialog writes to the program-wide options.
class StatisticsDialogDb : public PackFixture {
protected:
    void SetUp() override {
        PackFixture::SetUp();
        saved = {GetOptions().GroupBy, GetOptions().All};
        // One layout serves the groupings under test: its name, its size code S35 and its size of
        // 3.5 by 5 each become a row text, while the price code is left unset.
        SavePack(QStringLiteral("Small"), 3.5, 5, {{QStringLiteral("hole"), {}, {}, {}}},
                 [](CDesignTemplate& design) { design.SizeCode = QStringLiteral("S35"); });
        Scan();
        // Two pages of 2 and 3 copies fall into the same group, so the rows read 5/5/0: 2 + 3 = 5
        // in total, all 5 unprinted, none held.
        for (int copies : {2, 3}) {
            QueuePageRecord record;
            record.PageType = QueuePagePack;
            record.Layout = QStringLiteral("Small");
            record.Copies = copies;
            record.Object = {ObjectKindSubject, QStringLiteral("500")};
            backend->Queues().AddQueuePage(record);
        }
    }
    void TearDown() override {
        GetOptions().GroupBy = saved.first;
        GetOptions().All = saved.second;
        PackFixture::TearDown();
    }

    // Gives each row below the header as "text total/unprinted/held", for example "S35 5/5/0".
    static QStringList Rows(CQueueStatisticsDlg& dialog) {
        QStringList rows;
        CGridCtrl* grid = dialog.Grid();
        for (int row = 1; row < grid->GetRowCount(); ++row)
            rows << grid->GetItemText(row, 1) + " " + grid->GetItemText(row, 2) + "/" + grid->GetItemText(row, 3) +
                            "/" + grid->GetItemText(row, 4);
        return rows;
    }

    // The GroupBy option first, then All, as they stood before the test.
    std::pair<int, bool> saved;
};

// The options are set before the dialog is built because its constructor reads them; no radio is
// clicked, so the row comes from the first count.
TEST_F(StatisticsDialogDb, OpensOnTheStoredGroupingAndCountsByIt) {
    GetOptions().GroupBy = 2;
    GetOptions().All = true;
    CQueueStatisticsDlg dialog(document, QString());
    EXPECT_TRUE(dialog.GroupByRadio(2)->isChecked());
    EXPECT_TRUE(dialog.QueuesRadio(1)->isChecked());
    EXPECT_EQ(Rows(dialog), QStringList({"S35 5/5/0"}));
}

TEST_F(StatisticsDialogDb, EachRadioRecalculatesAndStoresItsOption) {
    GetOptions().GroupBy = 0;
    GetOptions().All = false;
    CQueueStatisticsDlg dialog(document, QString());
    EXPECT_EQ(Rows(dialog), QStringList({"Small layout 5/5/0"}));
    dialog.GroupByRadio(1)->click(); // no price code
    EXPECT_EQ(GetOptions().GroupBy, 1);
    EXPECT_EQ(Rows(dialog), QStringList({"[none] 5/5/0"}));
    dialog.GroupByRadio(3)->click();
    EXPECT_EQ(Rows(dialog), QStringList({"3.5x5 5/5/0"}));
    // The pages counted are the same under either queue choice, so the option changes while the
    // row does not.
    dialog.QueuesRadio(1)->click();
    EXPECT_TRUE(GetOptions().All);
    EXPECT_EQ(Rows(dialog), QStringList({"3.5x5 5/5/0"}));
}

TEST_F(StatisticsDialogDb, InstalledAsTheDocumentsDialog) {
    InstallQueueStatisticsDialog();
    // Offscreen the modal run is refused and counts as cancelled: it returns.
    RunQueueStatisticsDialog(document, QString(), nullptr);
    // The default outlives this test, so it is taken out again.
    SetDefaultQueueStatisticsDialog(nullptr);
}

// Export ... as the operator uses it: the button, the file dialog, the
// file read back; the folder is remembered for the next export.
TEST_F(StatisticsDialogDb, TheExportButtonWritesEachRowToTheChosenFile) {
    GetOptions().GroupBy = 0;
    GetOptions().All = false;
    QTemporaryDir folder;
    const QString savedFolder = GetOptions().ExportPath;
    GetOptions().ExportPath = folder.path() + QLatin1Char('/');
    CQueueStatisticsDlg dialog(document, QString());
    // Shown so that the simulated mouse click goes to a visible button.
    dialog.show();
    ScopedAnsweredModalDialogs answered;
    QString title;
    // Queued before the click, because the click does not return until the file dialog closes; the
    // timer fires inside that dialog's own event loop. If no file dialog is active, title stays
    // empty and the check on it fails.
    QTimer::singleShot(0, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!files)
            return;
        title = files->windowTitle();
        // Chosen without an extension so that the default suffix has to supply "week.txt".
        files->selectFile(QStringLiteral("week"));
        // QFileDialog::accept is protected; the call through QDialog is public and, being virtual,
        // still runs the file dialog's version.
        static_cast<QDialog*>(files)->accept(); // as the Save button does
    });
    QPushButton* exportButton = nullptr;
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QLatin1String("&Export ..."))
            exportButton = button;
    ASSERT_NE(exportButton, nullptr);
    QTest::mouseClick(exportButton, Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral("Text file to export queue statistics"));

    QFile file(folder.filePath(QStringLiteral("week.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the default extension is added";
    const QString group = dialog.Grid()->GetItemText(1, 1);
    // The file starts with the UTF-8 byte order mark, then has one line per group: the quoted
    // text, total, unprinted and held, separated by commas and ended by CR LF.
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF\"") + group.toUtf8() + "\",5,5,0\r\n");
    EXPECT_EQ(GetOptions().ExportPath, QDir(folder.path()).absolutePath() + QLatin1Char('/'));
    // TearDown restores GroupBy and All only, so the export folder is put back here.
    GetOptions().ExportPath = savedFolder;
}

} // namespace
