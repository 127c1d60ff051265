// The Orders screen's commands on the engine's fixture: their rules, the
// confirmations, removing orders once each, editing images of one job, and
// the commands that go to the tools bar, the sort and export dialogs and
// the identification.
#include "orders/ui/screen/QuenvarFrame.h"

#include "base/CommandTable.h"
#include "base/errors/ErrorReport.h"
#include "base/errors/OperatorQuestion.h"
#include "document/TheDocument.h"
#include "orders/engine/QuenvarEvents.h"
#include "orders/ui/screen/QuenvarQueueView.h"
#include "orders/ui/screen/OrdersScreenCommands.h"
#include "orders/ui/screen/tests/ScreenFixture.h"
#include "base/ui/ModalDialog.h"
#include "document/job/references/JobSelectDialog.h"
#include "orders/engine/QuenvarSettings.h"
#include "orders/ui/tools/QuenvarSortDlg.h"
#include "orders/ui/tools/QuenvarToolsDlg.h"
#include "templates/Designs.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QCheckBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Puts a shown frame on a started engine with all jobs in view. The recorder notes the key of
// every removing event in order of arrival, so a test can check both which orders went and in what
// sequence.
class FrameCommandsTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        frame = std::make_unique<CQuenvarFrame>(document, *engine);
        frame->resize(1000, 700);
        frame->Show();
        engine->Start();
        engine->SetAllJobs();
        engine->Advise(&removals);
        // EventAs gives null for other event types, so just the removals are noted.
        removals.onEvent = [this](Event* event) {
            if (auto* removing = EventAs<QuenvarRemovingEvent>(event))
                removed << removing->orderKey;
        };
    }
    // The recorder is taken off the engine first, and the frame, which was built on the engine,
    // goes before the base fixture is torn down.
    void TearDown() override {
        engine->Unadvise(&removals);
        frame.reset();
        ScreenFixture::TearDown();
    }
    // Asks the document's command table rather than the frame, which is how another screen would
    // reach these commands.
    bool Enabled(int id) { return document.Commands().Query(id).enabled; }

    std::unique_ptr<CQuenvarFrame> frame;
    EventRecorder removals;
    QStringList removed;
};

TEST_F(FrameCommandsTest, SelectionCommandsNeedASelection) {
    const QList<int> ids = {ID_ORDERS_REMOVE, ID_ORDERS_RESEND_DIGITAL, ID_ORDERS_NOTES_READ,
                            ID_ORDERS_RETOUCHING_COMPLETED, ID_ORDERS_EDIT_IMAGE};
    // The first argument takes order keys and the second item keys; both empty means nothing is
    // selected.
    engine->SetSelection({}, {});
    for (int id : ids)
        EXPECT_FALSE(Enabled(id)) << id;
    // Refresh and sort work on the whole queue, so an empty selection leaves them enabled.
    EXPECT_TRUE(Enabled(ID_ORDERS_REFRESH));
    EXPECT_TRUE(Enabled(ID_ORDERS_SORT));
    // Without a tools bar the job commands have nowhere to go.
    for (int id : {ID_ORDERS_OPEN_JOB, ID_ORDERS_CLOSE_JOB, ID_ORDERS_IDENTIFY})
        EXPECT_FALSE(Enabled(id)) << id;
    // Item 15 belongs to order 5, whose notes the queue tests show as unread. Selecting the item
    // alone enables removal and image editing, but not the notes command.
    engine->SetSelection({}, {"15"});
    EXPECT_TRUE(Enabled(ID_ORDERS_REMOVE));
    EXPECT_TRUE(Enabled(ID_ORDERS_EDIT_IMAGE));
    EXPECT_FALSE(Enabled(ID_ORDERS_NOTES_READ));

    // Hidden, the screen still answers its commands with its own rules
    // (another screen's keys reach them).
    frame->Hide();
    EXPECT_TRUE(Enabled(ID_ORDERS_REMOVE));
    EXPECT_FALSE(Enabled(ID_ORDERS_NOTES_READ));
    // Dropping the frame early is fine for TearDown, whose reset then finds an empty pointer.
    frame.reset();
    EXPECT_FALSE(document.Commands().Contains(ID_ORDERS_REMOVE)) << "they go with the frame";
}

TEST_F(FrameCommandsTest, RemoveAsksOnceAndRemovesEachOrderOnceInKeyOrder) {
    // Order 5 is chosen three times over: by its own key and through its items 15 and 16. Item 19
    // adds order 6 and is listed first, so the expected "5", "6" shows both that duplicates
    // collapse and that the order of selection does not count.
    engine->SetSelection({"5"}, {"19", "15", "16"});
    {
        // The inner scope ends the No answer before the Yes answer below is installed.
        ScopedQuestionAnswer no(false);
        frame->OnRemoveOrders();
        EXPECT_EQ(no.Questions(), QStringList{"Are you really sure you want to remove selected order(s)?"});
    }
    EXPECT_TRUE(removed.isEmpty());
    // Both orders are still in the tree after the No, so the second run starts from the same
    // state.
    EXPECT_EQ(engine->GetOrderKeys().size(), 2);
    ScopedQuestionAnswer yes(true);
    frame->OnRemoveOrders();
    EXPECT_EQ(removed, QStringList({"5", "6"}));
    EXPECT_EQ(yes.Questions().size(), 1);
}

TEST_F(FrameCommandsTest, EditImageRefusesItemsOfTwoJobs) {
    QList<QStringList> edits;
    const ImageEditor previous = SetImageEditor([&edits](CTheDocument&, const QStringList& ids) { edits << ids; });
    ScopedReportCapture reports;
    // Item 15 is in order 5 and item 19 in order 6, which belong to different jobs.
    engine->SetSelection({}, {"15", "19"});
    frame->OnEditImage();
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_EQ(reports.Reports().at(0).text, QStringLiteral("You can only edit images from a single job at a time"));
    // The refusal comes before the editor is called, so the recorder stays empty.
    EXPECT_TRUE(edits.isEmpty());
    SetImageEditor(previous);
}

// Items of one job: the editor starts once, with each image of their
// image and retouching products once.
TEST_F(FrameCommandsTest, EditImageOverOneJobStartsTheEditorOnceWithTheUnionOfImages) {
    Exec("INSERT INTO Products (ProductID,ProductKey,Code,Description,Type) VALUES (24,'PR24','IMG','Image',4),"
         "(25,'PR25','RT','Retouch',5)");
    Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID,Paid,OrderDate) VALUES (8,'O8',2,{J},1,CURDATE())");
    Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,Copies) VALUES (80,8,'I80',500,1),"
         "(81,8,'I81',500,1)");
    // Item 80 carries both the image and the retouching product, item 81 the image product alone.
    Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies,Status) VALUES "
         "(800,80,24,1,1),(801,80,25,1,1),(810,81,24,1,1)");
    // Image 751 hangs on components 800 and 810, one in each item, and 750 on the retouching
    // component 801. Three rows must therefore give two ids.
    Exec("INSERT INTO OrderComponentImages (OrderComponentID,Sequence,ImageID) VALUES (800,1,751),(801,1,750),"
         "(810,1,751)");
    RegisterTemplateCatalogue();
    engine->ShowToday(); // image products are never in the unprinted view
    // The order was inserted after the engine started, so this makes sure the tree has picked it
    // up before the selection relies on it.
    ASSERT_EQ(engine->GetItemOrderKey("81"), "8");
    QList<QStringList> edits;
    QStringList jobs;
    const ImageEditor previous = SetImageEditor([&](CTheDocument& job, const QStringList& ids) {
        jobs << job.GetJobKey();
        // Sorted because the test checks which images arrive, not their sequence.
        QStringList sorted = ids;
        sorted.sort();
        edits << sorted;
    });
    engine->SetSelection({}, {"80", "81"});
    frame->OnEditImage();
    // The recorder refers to locals of this test, so the previous editor goes back before the
    // ASSERT below can return early.
    SetImageEditor(previous);
    // The outer list has a single entry, which also proves that the editor ran once for the two
    // items.
    EXPECT_EQ(edits, QList<QStringList>{QStringList({"750", "751"})});
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.at(0), Text("SELECT JobKey FROM Jobs WHERE JobID=" + QByteArray::number(jobId)));
}

// Resend forgets what was delivered of each affected order, after one
// question; No forgets nothing.
TEST_F(FrameCommandsTest, ResendAsksOnceAndForgetsTheDeliveryOfEachAffectedOrder) {
    // Order 4 is the control: it has delivery and queue rows like order 6 but is not selected, so
    // its rows have to survive.
    Exec("INSERT INTO DigitalDelivery (OrderID) VALUES (4),(5),(6)");
    Exec("INSERT INTO DigitalDeliveryComponents (OrderComponentID,Status) VALUES (34,1),(35,1),(38,1)");
    Exec("INSERT INTO DigitalDeliveryQueue (OrderID) VALUES (4),(6)");
    // Puts the three tables into one string, as deliveries, components and queue separated by
    // spaces. The ids are sorted in the query so that the comparison does not depend on row order.
    const auto left = [this] {
        return QStringLiteral("%1 %2 %3")
                .arg(Text("SELECT GROUP_CONCAT(OrderID ORDER BY OrderID) FROM DigitalDelivery"),
                     Text("SELECT GROUP_CONCAT(OrderComponentID ORDER BY OrderComponentID) FROM "
                          "DigitalDeliveryComponents"),
                     Text("SELECT GROUP_CONCAT(OrderID ORDER BY OrderID) FROM DigitalDeliveryQueue"));
    };
    // Order 5 is selected directly and order 6 through its item 19; both count as affected.
    engine->SetSelection({"5"}, {"19"});
    EXPECT_TRUE(Enabled(ID_ORDERS_RESEND_DIGITAL));
    {
        ScopedQuestionAnswer no(false);
        // Execute returns true even when the operator answers No, so the result tells nothing
        // about whether anything was resent; the tables do.
        EXPECT_TRUE(document.Commands().Execute(ID_ORDERS_RESEND_DIGITAL));
        EXPECT_EQ(no.Questions(), QStringList{"Are you really sure you want to resend digital for selected order(s)?"});
    }
    EXPECT_EQ(left(), "4,5,6 34,35,38 4,6");
    ScopedQuestionAnswer yes(true);
    EXPECT_TRUE(document.Commands().Execute(ID_ORDERS_RESEND_DIGITAL));
    EXPECT_EQ(yes.Questions().size(), 1);
    // Deliveries 4,5,6 shrink to 4, components 34,35,38 to 35, and the queue 4,6 to 4.
    EXPECT_EQ(left(), "4 35 4");
}

TEST_F(FrameCommandsTest, IdentifyRunsOverTheJobFilter) {
    QList<int> jobs;
    // The replacement runner checks that it is given this engine, with the frame as parent, and
    // notes the job instead of running an identification.
    const IdentifyRunner previous = SetIdentifyRunner([&](CQuenvar& runEngine, int job, QWidget* parent) {
        EXPECT_EQ(&runEngine, engine.get());
        EXPECT_EQ(parent, frame.get());
        jobs << job;
        return true;
    });
    EXPECT_FALSE(Enabled(ID_ORDERS_IDENTIFY));
    // This frame has no tools bar, so the job filter alone is what enables the command.
    engine->SetJobFilter(unsigned(jobId));
    EXPECT_TRUE(Enabled(ID_ORDERS_IDENTIFY));
    EXPECT_TRUE(document.Commands().Execute(ID_ORDERS_IDENTIFY));
    EXPECT_EQ(jobs, QList<int>{jobId});
    SetIdentifyRunner(previous);
}

// Export is there while the tree holds items; its file dialog and the sort
// dialog open over the frame, and each reaches its work.
TEST_F(FrameCommandsTest, ExportAndSortRunTheirDialogsOverTheFrame) {
    ASSERT_FALSE(engine->IsEmpty());
    EXPECT_TRUE(Enabled(ID_ORDERS_EXPORT));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("orders.txt"));
    ScopedAnsweredModalDialogs answered;
    QWidget* exportParent = nullptr;
    // Execute blocks while the dialog is open. The timer has to be queued beforehand, so that it
    // fires in the dialog's own event loop and can answer it from there.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        exportParent = dialog->parentWidget();
        dialog->selectFile(path);
        // QFileDialog declares accept protected, while QDialog has it public. The call is virtual,
        // so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_TRUE(document.Commands().Execute(ID_ORDERS_EXPORT));
    EXPECT_EQ(exportParent, frame.get());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().isEmpty());

    // The sort keys are shared settings that outlive this test, so they are saved here and put
    // back after the check.
    const QuenvarSortKeys saved = TheQuenvarSettings().SortKeys;
    QWidget* sortParent = nullptr;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CQuenvarSortDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        sortParent = dialog->parentWidget();
        // Index 0 is the first sort key, matching keys[0] checked below.
        dialog->Descending(0)->setChecked(true);
        dialog->accept();
    });
    EXPECT_TRUE(document.Commands().Execute(ID_ORDERS_SORT));
    EXPECT_EQ(sortParent, frame.get());
    EXPECT_FALSE(TheQuenvarSettings().SortKeys.keys[0].ascending);
    TheQuenvarSettings().SortKeys = saved;

    // A tree without items has nothing to export.
    engine->SetJobFilter(999999);
    ASSERT_TRUE(engine->IsEmpty());
    EXPECT_FALSE(Enabled(ID_ORDERS_EXPORT));
}

// The job commands are the docked tools bar's "Specific" and "All".
TEST_F(FrameCommandsTest, JobCommandsActAsTheToolsBarsChoices) {
    auto* bar = new CQuenvarToolsDlg(*engine, frame.get(), frame->ToolsDock());
    frame->SetToolsWidget(bar);
    EXPECT_EQ(frame->ToolsBar(), bar);
    // The runner below reads this by reference: 0 makes it return false, as a cancelled dialog
    // does, and a later job id makes it accept that job.
    int answer = 0;
    const JobSelectDialogRunner previous = SetJobSelectDialog([&](const JobSelectRequest&, JobSelectResult& result) {
        result.name = QStringLiteral("Job B");
        result.jobId = answer;
        return answer != 0;
    });
    EXPECT_TRUE(Enabled(ID_ORDERS_OPEN_JOB));
    // With no job filter set there is no job to close.
    EXPECT_FALSE(Enabled(ID_ORDERS_CLOSE_JOB));
    // Cancelled, nothing changes.
    EXPECT_TRUE(document.Commands().Execute(ID_ORDERS_OPEN_JOB));
    // A filter of 0 stands for all jobs, in step with the "All" radio button.
    EXPECT_EQ(engine->GetJobFilter(), 0u);
    EXPECT_TRUE(bar->JobsRadio(CQuenvarToolsDlg::JobsAll)->isChecked());
    answer = otherJob;
    EXPECT_TRUE(document.Commands().Execute(ID_ORDERS_OPEN_JOB));
    EXPECT_EQ(engine->GetJobFilter(), unsigned(otherJob));
    EXPECT_TRUE(bar->JobsRadio(CQuenvarToolsDlg::JobsSpecific)->isChecked());
    // The other job has a single order, so the count shows that the tree was really filtered and
    // not just the radio button moved.
    EXPECT_EQ(engine->GetOrderKeys().size(), 1);
    EXPECT_TRUE(Enabled(ID_ORDERS_CLOSE_JOB));
    EXPECT_TRUE(document.Commands().Execute(ID_ORDERS_CLOSE_JOB));
    EXPECT_EQ(engine->GetJobFilter(), 0u);
    EXPECT_TRUE(bar->JobsRadio(CQuenvarToolsDlg::JobsAll)->isChecked());
    SetJobSelectDialog(previous);
}

// On a low screen the docked tools bar scrolls: its lowest controls stay
// within reach.
TEST_F(FrameCommandsTest, AToolsBarTallerThanTheDockScrolls) {
    auto* bar = new CQuenvarToolsDlg(*engine, frame.get(), frame->ToolsDock());
    frame->SetToolsWidget(bar);
    // Makes the frame too low for the bar; processing events then lets the layouts settle before
    // anything is measured.
    frame->resize(1000, 400);
    QApplication::processEvents();
    auto* scroll = frame->ToolsDock()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_EQ(scroll->widget(), bar);
    // A precondition: if the bar fitted into the viewport, the checks below would pass without any
    // scrolling.
    ASSERT_LT(scroll->viewport()->height(), bar->minimumSizeHint().height());
    EXPECT_GE(bar->height(), bar->minimumSizeHint().height()); // not squeezed
    QCheckBox* lowest = nullptr;
    // Finds the check box furthest down. Positions are mapped to the bar because boxes inside
    // different parents have coordinates that cannot be compared directly.
    for (QCheckBox* box : bar->findChildren<QCheckBox*>())
        if (!lowest || box->mapTo(bar, QPoint()).y() > lowest->mapTo(bar, QPoint()).y())
            lowest = box;
    ASSERT_NE(lowest, nullptr);
    scroll->ensureWidgetVisible(lowest);
    // Maps the bottom edge of the box, not its top, so a box cut off at the lower border would
    // fail.
    const QPoint shown = lowest->mapTo(scroll->viewport(), QPoint(0, lowest->height()));
    EXPECT_LE(shown.y(), scroll->viewport()->height());
    // The frame still hands out the bar itself, although a scroll area now sits between it and the
    // dock.
    EXPECT_EQ(frame->ToolsBar(), bar);
}

} // namespace
