// Every command of the main window when the database fails under it: the
// server stopped, or the open job deleted by another workstation. Each
// command reports what went wrong or does its work; none ends the program.
#include "app/tests/db/WorkstationFixture.h"
#include "app/MainFrame.h"
#include "app/PrintCommands.h"
#include "app/ui/SqlFindDialogs.h"
#include "controls/lists/PickList.h"
#include "app/ToolsMenu.h"
#include "app/Registrations.h"
#include "base/options/Options.h"
#include "base/errors/ErrorReport.h"
#include "base/errors/OperatorQuestion.h"
#include "base/sql/MySql.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "base/ProgramEvents.h"
#include "delivery/DigitalDeliveryQueueModel.h"
#include "delivery/DigitalDeliveryTask.h"
#include "delivery/QuenvarDigitalDelivery.h"
#include "base/ui/ModalDialog.h"
#include "document/TheDocument.h"
#include "document/images/ImageSelection.h"
#include "document/job/shell/FileCommands.h"
#include "document/job/references/JobSelectDialog.h"
#include "document/job/shell/RecentFileList.h"
#include "document/queues/QueueStatisticsDialog.h"
#include "document/schema/JobDatabase.h"
#include "document/schema/JobSchema.h"
#include "document/backend/TheDocumentSQL.h"
#include "orders/portal/RefreshWarning.h"
#include "orders/ui/screen/OrdersScreenCommands.h"
#include "tests/support/PrivateServer.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>

namespace {

// Drives the real menus of a WorkstationFrame over a MySQL database and checks the error reports,
// the document and the stored rows afterwards. The fixture answers the job and subject dialogs
// itself and captures reports, so that failures can be counted. Each test first opens the job
// through OpenSpring, then makes the frame, disturbs the server or the job where that is its
// subject, and chooses one item through Choose or the whole menu through ChooseEveryItem. Both
// refresh the actions with UpdateActions before triggering, because enabled states follow the
// document only when asked. Reports made while setting up are cleared where a test counts them.
void Choose(WorkstationFrame& frame, CTheDocument& document, int command);

// The dialog runners and the options are program-wide, so whatever SetUp or a test changes there
// outlives the fixture unless TearDown puts it back.
class MainWindowCommandsDb : public WorkstationFixture {
protected:
    void SetUp() override {
        WorkstationFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so this check keeps
        // the rest from running on a half-made workstation.
        if (HasFatalFailure())
            return;
        // Must come before OpenSpring: this fixture never calls SetBackend on m_document, so the
        // "SQL:" reference has to find its back-end through the registered factory.
        CTheDocumentSQL::RegisterBackendFactory();
        // The job dialogs choose the job "Spring"; the subject look-up a key.
        m_previousJobDialog = SetJobSelectDialog([this](const JobSelectRequest& request, JobSelectResult& result) {
            ++m_jobDialogs;
            result.name = QStringLiteral("Spring");
            // Only opening names a stored job by its key. In the other modes the key stays as the
            // caller passed it in.
            if (request.mode == JobSelectRequest::OpenJob)
                result.jobKey = QStringLiteral("SPRING23");
            return true;
        });
        m_previousFindDialog = SetFindSubjectDialog([](QWidget*, sql::Server&, QString& id) {
            id = QStringLiteral("1");
            return true;
        });
    }

    void TearDown() override {
        // Goes back to the value read when the fixture was constructed, whatever the commands did
        // to the option meanwhile.
        GetOptions().YxoPortalEnableRefresh = m_backgroundRefresh;
        // The dialog installed by SetUp captures this fixture, so it has to leave the program-wide
        // slot before the fixture is destroyed.
        SetJobSelectDialog(m_previousJobDialog);
        SetFindSubjectDialog(m_previousFindDialog);
        WorkstationFixture::TearDown();
    }

    // Opens the database on the host (the test server when empty; making
    // the database when new) with the job "Spring" in it, open in the
    // document.
    void OpenSpring(const QString& database, const QString& host = QString()) {
        ASSERT_TRUE(OpenWorkstationDatabase(database, host));
        // The reference opened next is built from this row, "SQL:" then Name then JobKey. Tests
        // compare against the same text, so a new key or name has to change in each of these
        // places.
        sql::GetConnection()->Execute("INSERT INTO Jobs (JobKey,Name) VALUES ('SPRING23','Spring')");
        ASSERT_TRUE(m_document.OpenDocumentFile(QStringLiteral("SQL:Spring:SPRING23")));
    }

    // Chooses every menu item of the window as the operator would, each
    // while its update rule enables it: those that need the open job first,
    // then Close, the job dialogs and Exit. The reports each item made, by
    // command; a disabled item has none.
    std::map<int, int> ChooseEveryItem(WorkstationFrame& frame) {
        // The order carries meaning. ID_FILE_DELETE can leave the job closed, so the items that
        // need an open job stand before it. ID_APP_EXIT is last, because the tests expect the
        // window to be hidden once the loop is done.
        static const int order[] = {ID_LOOKUP_SUBJECT,
                                    ID_JOB_TEMPLATE_REPORT,
                                    ID_EDIT_ASPECT_RATIOS,
                                    ID_EDIT_MULTI_LAYOUTS,
                                    ID_QUEUE_STATISTICS,
                                    ID_SQL_PROPERTIES,
                                    ID_FILE_DELETE,
                                    ID_FILE_CLOSE,
                                    ID_FILE_NEW,
                                    ID_FILE_OPEN,
                                    ID_PRINT,
                                    ID_BACKGROUND_PRINTING,
                                    ID_FILE_PRINT_SETUP,
                                    ID_OPTIONS,
                                    ID_COLOR_MANAGEMENT,
                                    ID_EDIT_IMAGE,
                                    ID_ORDERS_RETOUCHING_COMPLETED,
                                    ID_ORDERS_NOTES_READ,
                                    ID_ORDERS_RESEND_DIGITAL,
                                    ID_ORDERS_REMOVE,
                                    ID_ORDERS_REFRESH,
                                    ID_ORDERS_SORT,
                                    ID_ORDERS_IDENTIFY,
                                    ID_ORDERS_CLOSE_JOB,
                                    ID_ORDERS_OPEN_JOB,
                                    ID_REFRESH_IN_BACKGROUND,
                                    ID_HELP_TEMPLATE_REPORT,
                                    ID_SHOW_ORDERS,
                                    ID_APP_EXIT};
        // The about box waits for a key; the other screens replace the menus.
        // The recent files are chosen by a test of their own.
        static const std::set<int> notChosen = {ID_APP_ABOUT,      ID_SHOW_DELIVERY,      ID_SHOW_DESIGNER,
                                                ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + 1, ID_FILE_MRU_FILE1 + 2,
                                                ID_FILE_MRU_LAST};
        // Keyed by the command number held in the action's data. Separators and entries that
        // merely open a submenu carry no command of their own and are left out.
        std::map<int, QAction*> items;
        for (QAction* action : frame.menuBar()->findChildren<QAction*>()) {
            if (!action->isSeparator() && !action->menu())
                items[action->data().toInt()] = action;
        }
        // Guards against a menu item being added unnoticed: the 29 ids in the order plus the set
        // left out must account for the whole menu. A new item with its own id makes the sizes
        // differ until it is put in one of the two lists.
        EXPECT_EQ(items.size(), std::size(order) + notChosen.size()) << "a menu item the test does not choose";
        std::map<int, int> reports;
        for (int id : order) {
            // For an id without a menu item, operator[] adds a null entry, which the next check
            // skips. The count above was taken earlier, so it is not disturbed.
            QAction* action = items[id];
            if (!action)
                continue;
            // Repeated for each item, because the one before may have closed or opened the job and
            // the enabled states would otherwise be out of date.
            m_document.Commands().UpdateActions();
            // A skipped item gets no key in the result. Callers can so tell "was not enabled" (no
            // key) from "ran without a report" (key with 0).
            if (!action->isEnabled())
                continue;
            // The capture keeps growing over the loop, so an item's share is the difference: 3
            // reports before and 4 after give 1.
            const int before = m_reports.Count();
            action->trigger();
            reports[id] = m_reports.Count() - before;
        }
        return reports;
    }

    CTheDocument m_document{1};
    // Read at construction, ahead of SetUp and of any command that could change the option.
    bool m_backgroundRefresh = GetOptions().YxoPortalEnableRefresh;
    ScopedReportCapture m_reports;
    ScopedQuestionAnswer m_yes{true}; // deleting asks first
    // Counts the calls of the job dialog installed by SetUp. With the server stopped it must stay
    // 0, which shows that the commands gave up before asking the operator.
    int m_jobDialogs = 0;
    JobSelectDialogRunner m_previousJobDialog;
    FindObjectDialogRunner m_previousFindDialog;
};

// Uses a server of its own, since stopping the one the scratch databases live on would take it
// from the other tests.
TEST_F(MainWindowCommandsDb, EveryCommandReportsWhenTheServerHasStopped) {
    testdb::PrivateServer server;
    ASSERT_TRUE(server.Start());
    OpenSpring(QStringLiteral("stopping"), server.Host());
    // The window is made and shown while the server still answers, so that only the commands meet
    // the failure.
    WorkstationFrame frame(m_document);
    frame.show();
    server.Stop();

    const std::map<int, int> reports = ChooseEveryItem(frame);
    // Every command that needs the server said so, once, in plain words;
    // none escaped. Closing the job needs nothing of it, and a failed
    // deletion has closed it.
    for (int id : {int(ID_LOOKUP_SUBJECT), int(ID_JOB_TEMPLATE_REPORT), int(ID_EDIT_ASPECT_RATIOS),
                   int(ID_EDIT_MULTI_LAYOUTS), int(ID_FILE_DELETE), int(ID_FILE_NEW), int(ID_FILE_OPEN)}) {
        // Has to be fatal, as the next line reads the entry with at(), which throws for a missing
        // key.
        ASSERT_TRUE(reports.count(id)) << id << " was not enabled";
        EXPECT_EQ(reports.at(id), 1) << id;
    }
    EXPECT_EQ(reports.at(ID_APP_EXIT), 0);
    EXPECT_EQ(m_jobDialogs, 0) << "no job dialog opens on a server that does not answer";
    EXPECT_FALSE(frame.isVisible());
    int unreachable = 0;
    // Looks at the wording of each captured report: at least one must carry the plain sentence
    // about the server, and none may show SQL text or the driver's error prefix to the operator.
    for (const ErrorReport& report : m_reports.Reports()) {
        unreachable += report.text.contains(QLatin1String("The database server cannot be reached: ")) ? 1 : 0;
        for (const char* technical : {"MySQL Error", "SELECT", "Statement"})
            EXPECT_FALSE(report.text.contains(QLatin1String(technical))) << report.text.toStdString();
    }
    EXPECT_GT(unreachable, 0);
}

// The server stops while an order waits in the delivery queue with
// "Process queue" on: the idle passes say so once, without a box, however
// many come, and File > Exit closes the window.
TEST_F(MainWindowCommandsDb, WhileTheServerIsAwayTheIdlePassesShowNoBoxAndTheWindowCloses) {
    testdb::PrivateServer server;
    ASSERT_TRUE(server.Start());
    OpenSpring(QStringLiteral("awaydelivery"), server.Host());
    sql::Server& connection = *sql::GetConnection();
    // The rows build one chain, parents first: product 30, order 80, its item 800, a component
    // joining that item to the product, and the queue entry for order 80. JobID is looked up by
    // key because OpenSpring inserted the job without giving a number.
    for (const char* statement :
         {"INSERT INTO Products (ProductID,ProductKey,Code,Description,Type) VALUES (30,'PR30','DL','Download',1)",
          "INSERT INTO Orders (OrderID,OrderKey,Source,JobID) SELECT 80,'12+34',2,JobID FROM Jobs WHERE "
          "JobKey='SPRING23'",
          "INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,JobID,Copies) SELECT 800,80,'I800',JobID,1 FROM "
          "Jobs WHERE JobKey='SPRING23'",
          "INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies,DigitalDPI) VALUES "
          "(5,800,30,1,300)",
          "INSERT INTO DigitalDeliveryQueue (OrderID,Sequence) VALUES (80,1)"})
        connection.Execute(statement);
    QStringList warnings;
    // The first function of the hook collects the message in the list instead of showing it; the
    // second does nothing.
    const RefreshWarningHook previousWarning = SetRefreshWarningHook(
            {[&warnings](const QString& message, const QString&) { warnings << message; }, [] {}});
    // Locals are destroyed in reverse order. The frame, declared further down, goes first, then
    // the hooks are put back, and the list that the hook writes to goes last.
    const auto restoreWarning = qScopeGuard([&previousWarning] { SetRefreshWarningHook(previousWarning); });
    // No task is made: each pass that schedules reads the order again.
    const auto restoreTasks = qScopeGuard([] { TheDeliveryTaskFactory() = nullptr; });
    TheDeliveryTaskFactory() = [](const QString&, int, int) { return std::unique_ptr<CDigitalDeliveryTask>(); };

    WorkstationFrame frame(m_document);
    frame.show();
    frame.Delivery().Start();
    frame.Delivery().enable(true);
    // Fires the idle event by hand, so the test decides when a pass happens.
    const auto idlePass = [] {
        IdleTimeEvent idle;
        ProgramEventSource().Fire(idle);
    };
    // One pass with the server alive must bring the order into the model. Without a waiting order
    // the silence checked below would prove nothing.
    idlePass();
    ASSERT_NE(frame.Delivery().Model()->FindOrderRow(80), nullptr);
    // Forgets what starting up reported, so that the count below covers only the time after the
    // stop.
    m_reports.Clear();

    server.Stop();
    QElapsedTimer passes;
    passes.start();
    // Two seconds with a 10 ms sleep give at most about 200 passes. A warning for each pass would
    // therefore show clearly against the limit of one. Between passes processEvents lets posted
    // events and due timers run.
    while (passes.elapsed() < 2000) {
        idlePass();
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_EQ(m_reports.Count(), 0) << m_reports.Reports().value(0).text.toStdString();
    // No warning at all is accepted too; what is ruled out is repeating it.
    EXPECT_LE(warnings.size(), 1);
    Choose(frame, m_document, ID_APP_EXIT);
    EXPECT_FALSE(frame.isVisible());
}

TEST_F(MainWindowCommandsDb, TheFileMenuListsTheRecentJobsAndOpensThem) {
    testdb::ScratchDatabase scratch(QStringLiteral("recent"));
    OpenSpring(scratch.Name());
    ApplicationRecentFiles().Load();
    // The entry added last is listed first, so Riverside becomes number 1 and Spring number 2.
    // Riverside has no row in this database and is there only to be listed.
    for (const char* entry : {"SQL:Spring:SPRING23", "SQL:Riverside Elementary Fall 2024:RIVER24"})
        ApplicationRecentFiles().Add(QString::fromUtf8(entry));
    // Closed here so that the open job at the end can only come from the recent entry.
    m_document.CloseJob();
    WorkstationFrame frame(m_document);
    QMenu* file = frame.menuBar()->actions().first()->menu();
    ASSERT_NE(file, nullptr);
    // The menu is never popped up, so its signal is emitted by hand before the entries are read.
    emit file->aboutToShow();
    m_document.Commands().UpdateActions();
    QStringList shown;
    QAction* spring = nullptr;
    for (QAction* item : file->actions()) {
        const int id = item->data().toInt();
        // Keeps the recent-file slots that are in use: the id must lie in the range and the item
        // must be visible.
        if (id < ID_FILE_MRU_FILE1 || id > ID_FILE_MRU_LAST || !item->isVisible())
            continue;
        // The text holds a numbered mnemonic and a shortened name. "Riverside Elementary Fall
        // 2024" is expected as "Riverside ... 2024", with the key after it left whole.
        shown << item->text();
        // Takes the first match only, since older entries further down may contain the same word.
        if (!spring && item->text().contains(QLatin1String("Spring")))
            spring = item;
    }
    // The latest first; entries of earlier runs may follow.
    EXPECT_EQ(shown.mid(0, 2), QStringList({"&1 SQL:Riverside ... 2024:RIVER24", "&2 SQL:Spring:SPRING23"}));
    // Each stored entry has to be visible, so none is dropped between the list and the menu.
    EXPECT_EQ(shown.size(), ApplicationRecentFiles().Entries().size());
    ASSERT_NE(spring, nullptr);
    ASSERT_TRUE(spring->isEnabled());
    m_reports.Clear();
    spring->trigger();
    EXPECT_EQ(m_reports.Count(), 0);
    EXPECT_TRUE(m_document.IsJobOpen());
    EXPECT_EQ(m_document.Backend().Jobs().GetJobPathName(), "SQL:Spring:SPRING23");
    // Opening moves the entry from second place to first.
    EXPECT_EQ(ApplicationRecentFiles().Entries().value(0), "SQL:Spring:SPRING23") << "the job opened is the latest";
}

TEST_F(MainWindowCommandsDb, PropertiesChangeTheOpenJobsRow) {
    testdb::ScratchDatabase scratch(QStringLiteral("properties"));
    OpenSpring(scratch.Name());
    sql::Server& connection = *sql::GetConnection();
    // Provides the rows behind the ids the dialog returns below, season 2 and account 7.
    connection.Execute("INSERT INTO Seasons (SeasonID,Description) VALUES (1,'Fall'),(2,'Spring')");
    connection.Execute("INSERT INTO Accounts (AccountID,Description) VALUES (7,'North School')");
    JobSelectRequest asked;
    // Replaces the answer from SetUp for this test. TearDown still puts back the dialog that was
    // there before SetUp, so nothing is restored here.
    SetJobSelectDialog([&asked](const JobSelectRequest& request, JobSelectResult& result) {
        asked = request;
        // Starts from an empty result, so only the name, season and account are answered. The
        // workspace is not, and its column is expected to stay null.
        result = JobSelectResult();
        result.name = request.currentReference;
        result.seasonId = 2;
        result.accountId = 7;
        return true;
    });
    WorkstationFrame frame(m_document);
    m_reports.Clear();
    Choose(frame, m_document, ID_SQL_PROPERTIES);
    EXPECT_EQ(m_reports.Count(), 0);
    EXPECT_EQ(asked.mode, JobSelectRequest::Properties);
    EXPECT_EQ(asked.title, "File Properties");
    EXPECT_EQ(asked.currentReference, "Spring");
    // Reads the row from the database rather than asking the document, which shows that the change
    // was stored.
    auto row = connection.Execute("SELECT SeasonID,WorkspaceID,AccountID FROM Jobs WHERE JobKey='SPRING23'");
    ASSERT_TRUE(row->Next());
    sql::Value season, workspace, account;
    row->Get(0, &season);
    row->Get(1, &workspace);
    row->Get(2, &account);
    EXPECT_EQ(season.ToInt(), 2);
    EXPECT_TRUE(workspace.IsNull()) << "left as it was";
    EXPECT_EQ(account.ToInt(), 7);

    // Without an open job there is nothing to change.
    m_document.CloseJob();
    m_document.Commands().UpdateActions();
    EXPECT_FALSE(m_document.Commands().Query(ID_SQL_PROPERTIES).enabled);
}

TEST_F(MainWindowCommandsDb, EveryCommandRunsWhenTheJobWasDeletedElsewhere) {
    testdb::ScratchDatabase scratch(QStringLiteral("deletedjob"));
    OpenSpring(scratch.Name());
    WorkstationFrame frame(m_document);
    frame.show();
    {
        // Another workstation deletes the job.
        auto other = scratch.Connect();
        // Made without an implementation first, because the back-end needs the document's address
        // before it can be handed to it.
        CTheDocument otherDocument{std::shared_ptr<CTheDocumentImpl>()};
        auto otherBackend =
                std::make_shared<CTheDocumentSQL>(std::shared_ptr<sql::Server>(std::move(other)), &otherDocument);
        ASSERT_TRUE(otherDocument.SetBackend(otherBackend));
        ASSERT_TRUE(otherDocument.OpenDocumentFile(QStringLiteral("SQL:Spring:SPRING23")));
        // Goes through the second connection and back-end, so m_document is not told and still
        // takes its job to be open.
        otherBackend->Jobs().DeleteJob();
        // Makes the document give up its share, so that the back-end, which was given a pointer to
        // this document, is gone before the document is.
        otherDocument.SetBackend(nullptr);
    }
    m_reports.Clear();
    // Unlike the test with the stopped server, only the keys matter here: a command may report or
    // do its work, but it must have been enabled and have returned.
    const std::map<int, int> reports = ChooseEveryItem(frame);
    // Each command ran (with the job or after it was closed); none escaped.
    for (int id :
         {int(ID_LOOKUP_SUBJECT), int(ID_JOB_TEMPLATE_REPORT), int(ID_EDIT_ASPECT_RATIOS), int(ID_EDIT_MULTI_LAYOUTS),
          int(ID_FILE_DELETE), int(ID_FILE_NEW), int(ID_FILE_OPEN), int(ID_APP_EXIT)})
        EXPECT_TRUE(reports.count(id)) << id << " was not enabled";
    EXPECT_FALSE(frame.isVisible());
}

// Chooses the menu item bound to the command, as the operator would.
void Choose(WorkstationFrame& frame, CTheDocument& document, int command) {
    // Needed first, as trigger() does nothing on a disabled action. A disabled item therefore
    // passes quietly, and callers check the effect of the command.
    document.Commands().UpdateActions();
    for (QAction* action : frame.menuBar()->findChildren<QAction*>()) {
        if (action->data().toInt() == command) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no menu item for command " << command;
}

TEST_F(MainWindowCommandsDb, AFailedDeletionKeepsTheJobOpenAndSaysWhy) {
    testdb::ScratchDatabase scratch(QStringLiteral("faileddelete"));
    OpenSpring(scratch.Name());
    // Another program's table holds on to the job.
    sql::Server& connection = *sql::GetConnection();
    // The constraint names no ON DELETE action, so InnoDB refuses to delete a Jobs row while a
    // Blocker row refers to it. The column type has to match Jobs.JobID for the constraint to be
    // accepted.
    connection.Execute("CREATE TABLE Blocker (JobID INT UNSIGNED NOT NULL, FOREIGN KEY (JobID) REFERENCES Jobs "
                       "(JobID)) ENGINE=InnoDB");
    connection.Execute("INSERT INTO Blocker SELECT JobID FROM Jobs WHERE JobKey='SPRING23'");
    WorkstationFrame frame(m_document);
    m_reports.Clear();

    Choose(frame, m_document, ID_FILE_DELETE);
    // Fatal, because the next line takes the first report and needs one to be there.
    ASSERT_EQ(m_reports.Count(), 1);
    const QString message = m_reports.Reports().front().text;
    // The message is expected in two parts: what happened to the job, then a blank line and the
    // server's own reason, which mentions the foreign key.
    EXPECT_TRUE(message.startsWith("The job \"Spring\" was not deleted and stays open.\n\n")) << message.toStdString();
    EXPECT_TRUE(message.contains("foreign key")) << message.toStdString();
    EXPECT_TRUE(m_document.IsJobOpen());
    EXPECT_EQ(m_document.Backend().Jobs().GetJobPathName(), "SQL:Spring:SPRING23");
    // The job's row must still be stored as well, not just open in the document.
    EXPECT_EQ(connection.Execute("SELECT COUNT(*) FROM Jobs")->GetScalar(true).ToInt(), 1);
    connection.Execute("DROP TABLE Blocker");
}

TEST_F(MainWindowCommandsDb, LookUpSubjectRunsTheFindDialogAndNeedsAJob) {
    testdb::ScratchDatabase scratch(QStringLiteral("lookup"));
    OpenSpring(scratch.Name());
    SetFindSubjectDialog({}); // the program's own, answered below
    WorkstationFrame frame(m_document);
    m_reports.Clear();
    bool shown = false;
    {
        ScopedAnsweredModalDialogs answered;
        // Queued before the command is chosen, because Choose does not return while the dialog is
        // open. The dialog's own event loop then runs this function.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CSqlFindItemDlg*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only this function, so "shown" stays false and the check
            // after the block fails too.
            ASSERT_TRUE(dialog);
            shown = true;
            dialog->Field(CSqlFindItemDlg::ByKey)->setText(QStringLiteral("NOSUCH23"));
            // The search goes on after the text is set. An empty list means "no match" only once
            // it has finished; before that it could just mean "not yet".
            EXPECT_TRUE(testsupport::WaitFor([dialog] { return !dialog->IsSearching(); }));
            EXPECT_EQ(dialog->List()->GetCount(), 0);
            dialog->OnOK(); // nothing selected: as cancelled
        });
        Choose(frame, m_document, ID_LOOKUP_SUBJECT);
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(m_reports.Count(), 0);
    EXPECT_TRUE(m_document.IsJobOpen());

    m_document.CloseJob();
    m_document.Commands().UpdateActions();
    EXPECT_FALSE(m_document.Commands().Query(ID_LOOKUP_SUBJECT).enabled);
}

} // namespace
