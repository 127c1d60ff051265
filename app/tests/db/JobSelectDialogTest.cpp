// The job selection dialog on the real server: its lists in the three
// modes, the searches, and the questions OK may ask.
#include "app/tests/db/WorkstationFixture.h"
#include "app/ui/SqlJobSelectDlg.h"
#include "base/errors/ErrorReport.h"
#include "base/sql/MySqlHost.h"
#include "controls/lists/PickList.h"
#include "tests/support/PrivateServer.h"
#include "tests/support/WaitFor.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

// Runs the job selection dialog in its new-job, open and properties modes on a seeded scratch
// database. Request() supplies the connection and the mode, the dialog's constructor fills the
// drop-down lists, and a change of the job name starts a search that WaitForRows waits out. Tests
// then call OnOK() directly, with a scoped object answering any question it asks, and read the
// outcome from result() and Result(). Filters outlive a dialog, so SetUp makes the class forget
// them.
class JobSelectDb : public WorkstationFixture {
protected:
    void SetUp() override {
        SetUpOn(m_db.Name());
        // SetUpOn can fail an ASSERT and still return here, so the connection must not be used
        // before this check.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_folder.isValid());
        sql::Server& db = *sql::GetConnection();
        db.Execute("INSERT INTO Seasons (SeasonID,Description) VALUES (1,'Fall'),(2,'Spring')");
        db.Execute("INSERT INTO Workspaces (WorkspaceID,Description) VALUES (1,'Studio')");
        db.Execute("INSERT INTO Accounts (AccountID,Description) VALUES (1,'North School')");
        // The two entries of type -1 are the ones a new job lists; "Group" with type -2 must stay
        // out. "Small" is marked as the default and is expected to be preselected.
        db.Execute("INSERT INTO SubSamples (SubSampleID,Type,Description,IsDefault) VALUES "
                   "(1,-1,'Small',1),(2,-1,'Large',0),(3,-2,'Group',1)");
        // Offer A has no season and is listed without one being chosen. Offer B belongs to season
        // 2 and appears once that season is selected.
        db.Execute("INSERT INTO Offers (OfferID,OfferKey,Description) VALUES (1,'OA','Offer A')");
        db.Execute("INSERT INTO Offers (OfferID,SeasonID,OfferKey,Description) VALUES (2,2,'OB','Offer B')");
        // The paths are bound because the temporary folder's name is known only at run time. Its
        // sequence number 0 puts it before "/srv/last", which the tests expect as the last entry.
        auto paths = db.Prepare("INSERT INTO Paths (Type,Path,Sequence) VALUES (0,?,?)", 2);
        const QString first = m_folder.path();
        const QString last = QStringLiteral("/srv/last");
        const QString* texts[] = {&first, &last};
        for (int i = 0; i < 2; ++i) {
            paths->BindValue(0, sql::Value::FromText(*texts[i]));
            paths->BindValue(1, sql::Value(i));
            paths->Execute();
        }
        // Season 2 and job 1 are both called "Spring". Job 1 is the one job in that season, so
        // choosing it narrows the open list to a single row; Smithers has no season at all.
        db.Execute("INSERT INTO Jobs (JobID,JobKey,Name,SeasonID) VALUES (1,'SPR1','Spring',2),(2,'SMI1','Smith',1),"
                   "(3,'SMT1','Smithers',NULL)");
        // The inactive "Smithy" also begins with "Smi", so it would show up if the active filter
        // were lost.
        db.Execute("INSERT INTO Jobs (JobID,JobKey,Name,IsActive) VALUES (4,'GONE','Smithy',0)");
        // A season chosen in one test would otherwise narrow the lists of the next.
        CSqlJobSelectDlg::ForgetRememberedFilters();
    }

    JobSelectRequest Request(int mode) const {
        JobSelectRequest request;
        request.title = QStringLiteral("Job");
        // A plain pointer, so the connection has to outlive the dialog built from this request.
        request.database = sql::GetConnection().get();
        request.mode = mode;
        return request;
    }
    static void WaitForRows(const SqlSearchDialog& dialog) {
        EXPECT_TRUE(testsupport::WaitFor([&dialog] { return !dialog.IsSearching(); })) << "the search did not end";
    }
    static QStringList Entries(const QComboBox& list) {
        QStringList entries;
        for (int i = 0; i < list.count(); ++i)
            entries << list.itemText(i);
        return entries;
    }
    // The Setup button and its text are there in every mode, never shown.
    static void ExpectHiddenSetup(const CSqlJobSelectDlg& dialog) {
        for (const int id : {CSqlJobSelectDlg::IDC_SETUP, CSqlJobSelectDlg::IDC_SETUP_TEXT}) {
            // The controls carry their numeric id as object name.
            const QWidget* control = dialog.findChild<QWidget*>(QString::number(id));
            ASSERT_NE(control, nullptr) << id;
            // isHidden() and not !isVisible(): the dialogs checked here are never shown, so none
            // of their controls would be visible, while isHidden() tells which were hidden on
            // purpose.
            EXPECT_TRUE(control->isHidden()) << id;
        }
        EXPECT_EQ(dialog.findChild<QPushButton*>(QString::number(CSqlJobSelectDlg::IDC_SETUP))->text(), "Setup");
    }
    static QStringList Rows(const CPickList& list) {
        QStringList rows;
        for (int i = 0; i < list.GetCount(); ++i)
            rows << list.GetItemText(i);
        return rows;
    }

    testdb::ScratchDatabase m_db{QStringLiteral("jobselect")};
    QTemporaryDir m_folder;
};

TEST_F(JobSelectDb, ANewJobListsTheIndividualSubSamplesOffersAndPaths) {
    CSqlJobSelectDlg dialog(Request(JobSelectRequest::NewJob));
    QComboBox* subSamples = dialog.List(CSqlJobSelectDlg::IDC_SUBSAMPLE);
    // Listed by description and not in the order of insertion, where "Small" came first.
    EXPECT_EQ(Entries(*subSamples), QStringList({"Large", "Small"}));
    EXPECT_EQ(subSamples->currentText(), "Small"); // the default
    EXPECT_EQ(Entries(*dialog.List(CSqlJobSelectDlg::IDC_OFFER)), QStringList({"[none]", "Offer A"}));
    QComboBox* paths = dialog.List(CSqlJobSelectDlg::IDC_AUXILIARY_PATH);
    EXPECT_EQ(Entries(*paths), QStringList({m_folder.path(), "/srv/last"}));
    EXPECT_EQ(paths->currentText(), "/srv/last"); // nothing matches: the last
    EXPECT_EQ(Entries(*dialog.List(CSqlJobSelectDlg::IDC_SEASON)), QStringList({"[none]", "Fall", "Spring"}));
    ExpectHiddenSetup(dialog);

    // A season brings its offers.
    dialog.List(CSqlJobSelectDlg::IDC_SEASON)->setCurrentIndex(2);
    // Index 2 is "Spring", season 2. Its Offer B joins the list, and Offer A stays because it has
    // no season.
    EXPECT_EQ(Entries(*dialog.List(CSqlJobSelectDlg::IDC_OFFER)), QStringList({"[none]", "Offer A", "Offer B"}));
}

TEST_F(JobSelectDb, AFailingSubSampleListLeavesOffersAndPathsFilled) {
    // With the table away, the query for this one list fails while the constructor runs. The name
    // is put back straight after, before anything is checked.
    sql::GetConnection()->Execute("RENAME TABLE SubSamples TO SubSamplesAway");
    ScopedReportCapture reports;
    CSqlJobSelectDlg dialog(Request(JobSelectRequest::NewJob));
    sql::GetConnection()->Execute("RENAME TABLE SubSamplesAway TO SubSamples");
    EXPECT_EQ(reports.Count(), 1);
    EXPECT_EQ(dialog.List(CSqlJobSelectDlg::IDC_SUBSAMPLE)->count(), 0);
    // "[none]" and Offer A, the same entries as without the failure.
    EXPECT_EQ(dialog.List(CSqlJobSelectDlg::IDC_OFFER)->count(), 2);
    EXPECT_EQ(dialog.List(CSqlJobSelectDlg::IDC_AUXILIARY_PATH)->count(), 2);
}

TEST_F(JobSelectDb, AnExistingNameAsksAndNoKeepsTheDialog) {
    CSqlJobSelectDlg dialog(Request(JobSelectRequest::NewJob));
    dialog.JobName()->setText(QStringLiteral("Spring"));
    WaitForRows(dialog);
    {
        // The block ends this answer before the next one is set up, so the two never overlap.
        ScopedQuestionAnswer no(false);
        dialog.OnOK();
        ASSERT_EQ(no.Questions().size(), 1);
        EXPECT_TRUE(no.Questions().first().startsWith("A job with this name already exists."));
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.JobName()->text(), "Spring");
    }
    ScopedQuestionAnswer yes(true);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Result().name, "Spring");
    // Small, the preselected default. Offer and season are 0 because "[none]" is selected, which
    // differs from the -1 given when nothing is selected.
    EXPECT_EQ(dialog.Result().subSampleId, 1);
    EXPECT_EQ(dialog.Result().offerId, 0);
    EXPECT_EQ(dialog.Result().seasonId, 0);
}

TEST_F(JobSelectDb, AnExistingAuxiliaryFileAsksBeforeItIsOverwritten) {
    // An empty file is enough, as its existence is what brings up the question. The name is the
    // job name typed below plus ".auxiliary".
    QFile existing(m_folder.filePath(QStringLiteral("Autumn.auxiliary")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    JobSelectRequest request = Request(JobSelectRequest::NewJob);
    // Preselects the temporary folder. Without it the dialog would take the last path,
    // "/srv/last", and not find the file.
    request.auxiliaryFolder = m_folder.path();
    CSqlJobSelectDlg dialog(request);
    EXPECT_EQ(dialog.List(CSqlJobSelectDlg::IDC_AUXILIARY_PATH)->currentText(), m_folder.path());
    dialog.AuxiliaryBox()->setChecked(true);
    dialog.JobName()->setText(QStringLiteral("Autumn"));
    EXPECT_EQ(dialog.AuxiliaryName()->text(), "Autumn"); // follows the job name
    WaitForRows(dialog);
    {
        ScopedQuestionAnswer no(false);
        dialog.OnOK();
        // No job is called "Autumn", so the question about the job name does not come up and the
        // file's is the only one.
        ASSERT_EQ(no.Questions().size(), 1);
        EXPECT_TRUE(no.Questions().first().startsWith("An auxiliary file with this path/name already exists."));
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    ScopedQuestionAnswer yes(true);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.Result().auxiliaryFile);
    EXPECT_EQ(dialog.Result().auxiliaryFolder, m_folder.path());
    EXPECT_TRUE(dialog.Result().replaceExisting);

    // An empty file name keeps OK disabled.
    dialog.AuxiliaryName()->clear();
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
}

TEST_F(JobSelectDb, OpeningListsActiveJobsAndASingleHitSelectsItself) {
    CSqlJobSelectDlg dialog(Request(JobSelectRequest::OpenJob));
    ExpectHiddenSetup(dialog);
    WaitForRows(dialog);
    // An empty name lists the active jobs in order of name. With three rows nothing is selected,
    // so OK stays disabled.
    EXPECT_EQ(Rows(*dialog.JobList()), QStringList({"Smith", "Smithers", "Spring"}));
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    dialog.JobName()->setText(QStringLiteral("Smi"));
    WaitForRows(dialog);
    EXPECT_EQ(Rows(*dialog.JobList()), QStringList({"Smith", "Smithers"}));
    dialog.JobName()->setText(QStringLiteral("Sp"));
    WaitForRows(dialog);
    EXPECT_EQ(dialog.JobList()->GetCurSel(), 0);
    EXPECT_TRUE(dialog.OkButton()->isEnabled());

    // A season narrows the list, and is remembered for the next open.
    dialog.List(CSqlJobSelectDlg::IDC_SEASON)->setCurrentIndex(2); // Spring
    // Emptying the name leaves the season as the only filter, and one job belongs to season 2. OK
    // then accepts that row without a click.
    dialog.JobName()->setText(QString());
    WaitForRows(dialog);
    EXPECT_EQ(Rows(*dialog.JobList()), QStringList({"Spring"}));
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Result().name, "Spring");
    EXPECT_EQ(dialog.Result().jobKey, "SPR1");
    EXPECT_EQ(dialog.Result().jobId, 1);
    // A second dialog, built from a fresh request, so the season can only come from what the first
    // one left behind.
    CSqlJobSelectDlg next(Request(JobSelectRequest::OpenJob));
    EXPECT_EQ(next.List(CSqlJobSelectDlg::IDC_SEASON)->currentText(), "Spring");
}

// The pixels of the list's first row that are darker than its background,
// as the screen shows them (the window's backing store), not as a fresh
// paint would draw them.
int InkOnFirstRow(CSqlJobSelectDlg& dialog) {
    // Pending paints must run first, or the grabbed picture would show the list as it was before
    // the last search.
    QCoreApplication::processEvents();
    const QImage shown = dialog.windowHandle()->screen()->grabWindow(dialog.winId()).toImage();
    // The picture starts at the dialog's corner while the row's rectangle is relative to the list,
    // so its corner is mapped first.
    const QRect row(dialog.JobList()->mapTo(&dialog, dialog.JobList()->GetItemRect(0).topLeft()),
                    dialog.JobList()->GetItemRect(0).size());
    int ink = 0;
    // Counts pixels on the dark side of middle grey: black text has a grey value of 0 and counts,
    // a white background has 255 and does not.
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x)
            ink += qGray(shown.pixel(x, y)) < 128 ? 1 : 0;
    return ink;
}

TEST_F(JobSelectDb, TheOpenDialogShowsTheJobsAsTheNameIsTyped) {
    CSqlJobSelectDlg dialog(Request(JobSelectRequest::OpenJob));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    WaitForRows(dialog);
    EXPECT_GE(dialog.JobList()->VisibleRows(), 6);
    QTest::keyClicks(dialog.JobName(), QStringLiteral("Sm"));
    WaitForRows(dialog);
    EXPECT_EQ(Rows(*dialog.JobList()), QStringList({"Smith", "Smithers"}));
    EXPECT_GT(InkOnFirstRow(dialog), 0) << "the rows are on the screen";
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    // The keys add to what is already there, giving "Smithe", which fits Smithers but no longer
    // Smith.
    QTest::keyClicks(dialog.JobName(), QStringLiteral("ithe"));
    WaitForRows(dialog);
    EXPECT_EQ(dialog.JobList()->GetCurSel(), 0) << "the single match is selected";
    EXPECT_GT(InkOnFirstRow(dialog), 0);
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
}

TEST_F(JobSelectDb, AStoppedServerIsSaidOnceAndTypingSearchesNoMore) {
    // A server of its own, so that stopping it leaves the fixture's connection working.
    testdb::PrivateServer server;
    ASSERT_TRUE(server.Start());
    const sql::HostPort address = sql::ParseHostPort(server.Host());
    sql::MySql connection;
    // The connection is made while the server runs, because the case under test is a server lost
    // after connecting, not a failed login.
    ASSERT_TRUE(connection.TryConnect(address.host, address.port, testdb::User(), testdb::Password(), QString()));
    server.Stop();

    ScopedReportCapture reports;
    JobSelectRequest request = Request(JobSelectRequest::OpenJob);
    request.database = &connection;
    CSqlJobSelectDlg dialog(request);
    dialog.show();
    // Three keys are typed but one report is expected: once the server is known to be lost,
    // further typing must not search again.
    QTest::keyClicks(dialog.JobName(), QStringLiteral("Spr"));
    WaitForRows(dialog);
    ASSERT_EQ(reports.Count(), 1);
    const QString text = reports.Reports().first().text;
    EXPECT_TRUE(text.startsWith(QLatin1String("The database server cannot be reached: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Make sure that the database server is running")));
    // The message is meant for the operator, so it must show no SQL, error code text, socket file
    // or server address.
    for (const char* technical : {"SELECT", "MySQL Error", ".sock", "127.0.0.1"})
        EXPECT_FALSE(text.contains(QLatin1String(technical))) << technical;
    EXPECT_TRUE(dialog.IsServerLost());

    // OK in the new-job mode is an action of its own: it asks again and
    // says so again, and creates nothing.
    request.mode = JobSelectRequest::NewJob;
    CSqlJobSelectDlg newJob(request);
    newJob.JobName()->setText(QStringLiteral("Autumn"));
    // Cleared after the second dialog is built, so that the count below covers OnOK() alone and
    // not what filling the lists reported.
    reports.Clear();
    newJob.OnOK();
    EXPECT_EQ(reports.Count(), 1);
    EXPECT_NE(newJob.result(), QDialog::Accepted);
}

TEST_F(JobSelectDb, PropertiesKeepUnknownPresetsUnselectedAndPreselectTheJobsPath) {
    JobSelectRequest request = Request(JobSelectRequest::Properties);
    request.currentReference = QStringLiteral("Spring");
    request.seasonId = 99; // not in the list
    request.workspaceId = 1;
    request.auxiliaryName = QStringLiteral("Spring");
    request.auxiliaryFolder = QStringLiteral("/SRV/LAST"); // the same path in another case
    CSqlJobSelectDlg dialog(request);
    // A preset the list does not have leaves it without a selection, and the result then gives -1.
    // Falling back to "[none]" would give 0 instead.
    EXPECT_EQ(dialog.List(CSqlJobSelectDlg::IDC_SEASON)->currentIndex(), -1);
    EXPECT_EQ(dialog.List(CSqlJobSelectDlg::IDC_WORKSPACE)->currentText(), "Studio");
    EXPECT_EQ(dialog.List(CSqlJobSelectDlg::IDC_AUXILIARY_PATH)->currentText(), "/srv/last");
    EXPECT_EQ(dialog.JobName()->text(), "Spring");
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Result().seasonId, -1);
    EXPECT_EQ(dialog.Result().workspaceId, 1);
    EXPECT_EQ(dialog.Result().accountId, -1); // no preset: nothing selected
    EXPECT_EQ(dialog.Result().subSampleId, -1);
}

} // namespace

namespace {

TEST_F(JobSelectDb, TheDialogsAreNotOpenedWhereNoOneCanAnswerThem) {
    ScopedReportCapture reports;
    JobSelectRequest request = Request(JobSelectRequest::OpenJob);
    request.title = QStringLiteral("Open job");
    JobSelectResult result;
    // No ScopedAnsweredModalDialogs is in place here, so each call must return false and report
    // instead of waiting in a modal dialog.
    EXPECT_FALSE(RunJobSelectDialog(request, result));
    QString id;
    EXPECT_FALSE(RunFindSubjectDialog(nullptr, *sql::GetConnection(), id));
    EXPECT_TRUE(id.isEmpty());
    // One report for each of the two dialogs. The ASSERT guards the index below, and the first
    // report names its dialog by the request's title.
    ASSERT_EQ(reports.Reports().size(), 2);
    EXPECT_TRUE(reports.Reports()[0].text.contains(QLatin1String("\"Open job\"")));
}

} // namespace
