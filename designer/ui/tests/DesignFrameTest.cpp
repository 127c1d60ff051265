// The designer screen offscreen: New through the new-template runner, the
// save prompt's three answers, and the exit veto.
#include "base/errors/ErrorReport.h"
#include "base/errors/OperatorQuestion.h"
#include "base/options/ProfileSection.h"
#include "base/ProgramEvents.h"
#include "designer/CanvasEvents.h"
#include "designer/DesignDialogs.h"
#include "designer/ui/DesignCommands.h"
#include "designer/ui/DesignFrame.h"
#include "designer/ui/DesignImageView.h"
#include "designer/ui/DesignOptionsDlg.h"
#include "designer/DesignerSettings.h"
#include "base/ui/ModalDialog.h"
#include "designer/ui/DesignToolsDlg.h"
#include "imaging/design/BarcodesFills.h"

#include <QLineEdit>
#include <QSpinBox>
#include "templates/DesignHeader.h"
#include "templates/DesignTemplate.h"
#include "templates/TemplateFileDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTimer>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// The frame is built before SetUp and destroyed after TearDown, so the new-template runner is in
// place just while the test body runs. The runner answers with the order header kind, which lets
// New finish without a dialog.
class DesignFrameTest : public testing::Test {
protected:
    void SetUp() override {
        DesignDialogs::Instance().SetNewTemplateDialog([](QWidget*) { return DesignKindOrderHeader; });
    }
    // The runner lives in a shared instance, so an empty one is put back for the tests that
    // follow.
    void TearDown() override { DesignDialogs::Instance().SetNewTemplateDialog({}); }
    CDesignFrame frame;
};

TEST_F(DesignFrameTest, NewMakesATemplateOfTheChosenKind) {
    CommandTable& commands = *frame.GetScreenCommands();
    // With no template yet, Save and Printable are both disabled; New has to turn Printable on and
    // check it.
    EXPECT_FALSE(commands.Query(ID_DESIGN_SAVE).enabled);
    EXPECT_FALSE(commands.Query(ID_DESIGN_PRINTABLE).enabled);
    EXPECT_TRUE(commands.Execute(ID_DESIGN_NEW));
    ASSERT_TRUE(frame.EditedTemplate());
    EXPECT_EQ(frame.EditedTemplate()->GetKind(), DesignKindOrderHeader);
    EXPECT_TRUE(frame.View()->Canvas().Image()) << "the view shows the new page";
    EXPECT_TRUE(commands.Query(ID_DESIGN_PRINTABLE).checked);
    EXPECT_FALSE(commands.Query(ID_DESIGN_CLOSE_COMPACT).enabled) << "made by New";
}

TEST_F(DesignFrameTest, CancelInTheSavePromptKeepsTheTemplateAndVetoesExit) {
    frame.GetScreenCommands()->Execute(ID_DESIGN_NEW);
    CDesignTemplate* first = frame.EditedTemplate();
    // Marks the template as changed, which is what makes New and exit ask about saving.
    first->SetModified();
    {
        ScopedThreeWayAnswer cancel(AnswerCancel);
        frame.GetScreenCommands()->Execute(ID_DESIGN_NEW);
        EXPECT_EQ(frame.EditedTemplate(), first);
        // Exit is asked for by firing the event: a listener that objects sets veto, and the test
        // reads it back from the same object.
        ExitingEvent exiting;
        ProgramEventSource().Fire(exiting);
        EXPECT_TRUE(exiting.veto);
        // One question came from New and one from the exit event; Cancel answered both.
        EXPECT_EQ(cancel.Questions().size(), 2);
    }
    {
        // The template is still the changed one, as Cancel kept it, so the prompt comes up again
        // and now gets No.
        ScopedThreeWayAnswer no(AnswerNo);
        ExitingEvent exiting;
        ProgramEventSource().Fire(exiting);
        EXPECT_FALSE(exiting.veto);
        frame.GetScreenCommands()->Execute(ID_DESIGN_NEW);
        EXPECT_NE(frame.EditedTemplate(), first) << "No drops the changes";
    }
}

TEST_F(DesignFrameTest, OpeningAFileThatIsNoTemplateReportsItAndKeepsTheTemplate) {
    frame.GetScreenCommands()->Execute(ID_DESIGN_NEW);
    CDesignTemplate* first = frame.EditedTemplate();
    QTemporaryDir dir;
    const QString notes = dir.filePath(QStringLiteral("notes.oht"));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a template\n");
    // Closed before Open runs, so the text is on disk when the command reads the file.
    file.close();
    // Stands in for the file dialog: it hands back the path and returns true, as if the operator
    // had chosen the file. The former runner is kept to be put back.
    const TemplateFileDialogRunner previous =
            SetTemplateFileDialog([notes](const TemplateFileRequest&, QString& chosen, int&) {
                chosen = notes;
                return true;
            });
    ScopedReportCapture reports;
    frame.GetScreenCommands()->Execute(ID_DESIGN_OPEN);
    // Put back before the ASSERT below, which would leave the test on failure with this runner
    // still installed.
    SetTemplateFileDialog(previous);
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_EQ(reports.Reports().front().text, QStringLiteral("Cannot open template file!"));
    EXPECT_EQ(frame.EditedTemplate(), first);
}

TEST_F(DesignFrameTest, ChangedOptionsShowOnTheCanvasAtOnce) {
    TheDesignerSettings() = DesignerSettings();
    TheDesignerSettings().ShowGrid = true;
    frame.resize(900, 600);
    frame.show();
    frame.GetScreenCommands()->Execute(ID_DESIGN_NEW);
    // A copy, not a reference, since the grid is computed anew when the options change and the old
    // spacing is needed for the comparison.
    const GridAxis before = frame.View()->Canvas().Grid().across;
    ASSERT_GT(before.majorPixels, 0);
    ScopedAnsweredModalDialogs answered;
    // Queued before the command, because Execute does not return until the dialog is closed. The
    // zero timer fires in the dialog's own event loop, fills in the fields and accepts it. If
    // another widget is the active modal one, the lambda does nothing.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CDesignOptionsDlg*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The controls are found by object name, which is their number as text. Automatic spacing
        // is switched off so that the 3 centimetres entered next take effect.
        dialog->findChild<QCheckBox*>(QStringLiteral("3283"))->setChecked(false);
        dialog->findChild<QLineEdit*>(QStringLiteral("3284"))->setText(QStringLiteral("3"));
        dialog->findChild<QComboBox*>(QStringLiteral("3285"))->setCurrentIndex(GridAbsoluteInCentimetres);
        dialog->accept();
    });
    EXPECT_TRUE(frame.GetScreenCommands()->Execute(ID_DESIGN_OPTIONS));
    // Automatic is the default, so false here proves that the timer reached the dialog and its
    // values were stored.
    EXPECT_FALSE(TheDesignerSettings().GridAbsoluteAuto) << "the dialog was answered";
    EXPECT_NE(frame.View()->Canvas().Grid().across.majorUnits, before.majorUnits);
    // This fixture does not restore the settings itself, so the test does.
    TheDesignerSettings() = DesignerSettings();
}

TEST(DesignFrameBarsTest, TheBarsComeBackWhereTheyWereLeft) {
    {
        // The inner block ends the first frame's life before the second is made, so the bar's
        // place has to come back from what was stored, not from a live window.
        CDesignFrame first;
        auto* layout = first.findChild<QToolBar*>(QStringLiteral("Layout"));
        ASSERT_TRUE(layout);
        first.addToolBar(Qt::BottomToolBarArea, layout);
    }
    CDesignFrame second;
    auto* layout = second.findChild<QToolBar*>(QStringLiteral("Layout"));
    ASSERT_TRUE(layout);
    EXPECT_EQ(second.toolBarArea(layout), Qt::BottomToolBarArea);
    // The stored bytes must equal the state of the restored window, which covers the whole bar
    // arrangement and not just the one bar that was moved.
    EXPECT_EQ(ProfileSection(QStringLiteral("Design Frame\\Bars\\")).Bytes(QStringLiteral("State")),
              second.saveState());
}

} // namespace

namespace {

// The tools bar on a new order header with one fill in relative units.
TEST(DesignToolsDlgTest, AppliesInTheFramesUnitsAndReportsABadField) {
    DesignDialogs::Instance().SetNewTemplateDialog([](QWidget*) { return DesignKindOrderHeader; });
    CDesignFrame frame;
    frame.resize(900, 600);
    frame.show();
    frame.GetScreenCommands()->Execute(ID_DESIGN_NEW);
    // Needed for New only; there is no fixture here whose TearDown would clear it.
    DesignDialogs::Instance().SetNewTemplateDialog({});
    auto page = std::dynamic_pointer_cast<pmvImage::Composite>(frame.View()->Canvas().Image());
    ASSERT_TRUE(page);
    // Centre 0.5, 0.5, size 0.2 by 0.2 and a rotation of 0.75 of a turn, in fractions of the page.
    const auto frame2 = pmvImage::TPmvFrame::Make(pmvImage::UnitsRelative, 0.5, 0.5, 0.2, 0.2, 0.75);
    page->addChild(QString(), QString(), frame2, pmvImage::ClipRecord(), pmvImage::Fill::make());
    // Brings the canvas items up to date with the added fill before the loop below looks for it.
    frame.View()->Canvas().Reparse();
    ParseItems one;
    for (const ParseItemPtr& item : frame.View()->Canvas().Items())
        if (!IsPageItem(*item, page.get()))
            one.push_back(item);
    ASSERT_EQ(one.size(), 1u);
    // The selection is announced on the design directly, without touching the canvas; the tools
    // bar has to follow the event and go to object mode.
    ImageCtlSelectionChange selected(one);
    frame.GetDesign()->FireEvent(selected);

    CDesignToolsDlg& tools = *frame.ToolsBar();
    ASSERT_EQ(tools.CurrentMode(), CDesignToolsDlg::ModeObject);
    // The field shows the left edge, not the centre: 0.5 - 0.2 / 2 = 0.4. The angle is 0.75 * 360
    // = 270 degrees, shown as -90.
    EXPECT_EQ(tools.Field(0)->text(), "0.4");
    EXPECT_EQ(tools.Angle()->value(), -90);
    tools.Field(0)->setText("0.1");
    tools.Apply();
    const pmvImage::TPmvFrame applied = page->childFrame(0);
    EXPECT_EQ(applied.units, pmvImage::UnitsRelative) << "the frame's units are kept";
    // A left edge of 0.1 plus half the width of 0.2 puts the centre at 0.2.
    EXPECT_DOUBLE_EQ(applied.cx, 0.2);
    EXPECT_FLOAT_EQ(applied.rotation, 0.75f);

    ScopedReportCapture capture;
    // Text that is no number must give one report and leave the frame from the first Apply as it
    // was.
    tools.Field(0)->setText("abc");
    tools.Apply();
    EXPECT_EQ(capture.Count(), 1);
    EXPECT_DOUBLE_EQ(page->childFrame(0).cx, 0.2) << "nothing applied";
}

} // namespace
