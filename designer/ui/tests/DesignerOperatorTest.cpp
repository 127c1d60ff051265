// The designer screen as the operator works it: the toolbar buttons of the
// display switches and of every arrange command, the cut-marks and
// compound-layouts commands with their dialogs, Save, Save as, Close and
// compact and the version commands (the files read back by `gsf list`),
// and the tools bar's angle and nudge edits.
#include "OleTools.h"
#include "designer/CanvasEvents.h"
#include "designer/DesignDialogs.h"
#include "designer/DesignerSettings.h"
#include "designer/ui/DesignCommands.h"
#include "designer/ui/DesignFrame.h"
#include "designer/ui/DesignImageView.h"
#include "designer/ui/DesignToolsDlg.h"
#include "designer/ui/dialogs/DesignCompoundLayoutsDlg.h"
#include "designer/ui/dialogs/DesignCutMarksDlg.h"
#include "base/CommandTable.h"
#include "base/errors/OperatorQuestion.h"
#include "base/ui/ModalDialog.h"
#include "imaging/design/BarcodesFills.h"
#include "imaging/design/Holders.h"
#include "templates/DesignHeader.h"
#include "templates/DesignKinds.h"
#include "templates/DesignTemplate.h"
#include "templates/TemplateFileDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using pmvImage::TPmvFrame;

// Each test drives a real frame by clicking toolbar buttons or executing command ids, then reads
// the outcome from the page model, the canvas, the settings or the saved files. The settings and
// the dialog runners outlive a test, so SetUp and TearDown both put the settings back to their
// defaults.
class DesignerOperatorTest : public testing::Test {
protected:
    // The frame is a member and so is already built when this runs: its constructor saw the
    // settings as the test before left them.
    void SetUp() override {
        TheDesignerSettings() = DesignerSettings();
        // New asks this runner instead of opening its dialog, and m_kind is read at the moment of
        // the call. The lambda holds this fixture's address, so TearDown must take it out before
        // the fixture goes.
        DesignDialogs::Instance().SetNewTemplateDialog([this](QWidget*) { return m_kind; });
        frame.resize(1000, 700);
        frame.show();
        // The tests click real toolbar buttons, so the window has to be on screen before they
        // begin.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }
    void TearDown() override {
        DesignDialogs::Instance().SetNewTemplateDialog({});
        TheDesignerSettings() = DesignerSettings();
    }

    CommandTable& Commands() { return *frame.GetScreenCommands(); }
    // The page is looked up afresh at each call, because New, Open and the version commands change
    // the image on the canvas. It is null when the canvas shows no composite, and the callers do
    // not check.
    std::shared_ptr<pmvImage::Composite> Page() {
        return std::dynamic_pointer_cast<pmvImage::Composite>(frame.View()->Canvas().Image());
    }
    // A new template of the kind with a child of each frame (fills unless
    // told), in this order.
    void NewWith(
            int kind, const std::vector<TPmvFrame>& frames,
            std::function<std::shared_ptr<pmvImage::IImage>()> make = [] { return pmvImage::Fill::make(); }) {
        // Set before New runs, since the dialog runner reads it during the command. From the
        // second call on in a test, New also asks about the changed template, which m_dropChanges
        // answers with No.
        m_kind = kind;
        ASSERT_TRUE(Commands().Execute(ID_DESIGN_NEW));
        for (const TPmvFrame& child : frames) {
            pmvImage::ClipRecord placement;
            placement.kind = 1;
            placement.frame = child;
            // The frame goes both to the child and into its placement record. make() is called
            // once for each child, so no two children share an object.
            Page()->addChild(QString(), QString(), child, placement, make());
        }
        // The children went straight into the model, past the commands, so the canvas has to
        // rebuild its items before Select can find them.
        frame.View()->Canvas().Reparse();
    }
    // Selects the children of the indexes, in this order, as the canvas does.
    void Select(const std::vector<int>& children) {
        // An index counts the canvas items with the page's own item left out. An index beyond the
        // last makes at() throw.
        ParseItems all;
        for (const ParseItemPtr& item : frame.View()->Canvas().Items())
            if (!IsPageItem(*item, Page().get()))
                all.push_back(item);
        ParseItems chosen;
        // The order given is kept, because the arrange commands take the last selected object as
        // their reference.
        for (int child : children)
            chosen.push_back(all.at(child));
        frame.View()->Canvas().SetSelection(&chosen);
    }
    // The toolbar button of the command, after the idle pass.
    QAbstractButton* Button(int id) {
        // Brings the enabled and checked states up to date first, so callers may read them from
        // the button. An action without data counts as id 0 and matches no command asked for here.
        // The result is null when no toolbar carries the command.
        Commands().UpdateActions();
        for (QToolBar* bar : frame.findChildren<QToolBar*>())
            for (QAction* action : bar->actions())
                if (action->data().toInt() == id)
                    return qobject_cast<QAbstractButton*>(bar->widgetForAction(action));
        return nullptr;
    }
    // The command has run by the time this returns. A failed ASSERT leaves only this helper, not
    // the test that called it.
    void Click(int id) {
        QAbstractButton* button = Button(id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The kind that the New dialog's runner gives back; NewWith sets it.
    int m_kind = DesignKindOrderHeader;
    ScopedThreeWayAnswer m_dropChanges{AnswerNo}; // New drops the template before
    // Declared last and so destroyed first, while the answer to the question about changes and
    // m_kind still exist.
    CDesignFrame frame;
};

// Centre and size are fractions of the page, and the angle is in whole turns: 0.125 is 45 degrees.
TPmvFrame Relative(double cx, double cy, double width, double height, float angle = 0) {
    return TPmvFrame::Make(pmvImage::UnitsRelative, cx, cy, width, height, angle);
}

// The reference R must keep its place while A and B take on its edge, centre, size or angle, and
// the whole move must count as a single undo step.
TEST_F(DesignerOperatorTest, EveryArrangeButtonMovesTheSelectionToTheLastSelected) {
    // A, B and the reference R (selected last): R spans x 0.55-0.85, y 0.25-0.55.
    const TPmvFrame a = Relative(0.2, 0.3, 0.1, 0.2), b = Relative(0.5, 0.6, 0.2, 0.1),
                    r = Relative(0.7, 0.4, 0.3, 0.3);
    // The expected frames of A and B after the command. referenceAngle is given to R beforehand
    // and differs from 0 only for the same-angle case.
    struct Case {
        int id;
        const char* name;
        TPmvFrame a, b; // expected
        float referenceAngle;
    };
    // Expected centres follow from R's edges. Left: R begins at 0.55, so A, 0.1 wide, is centred
    // at 0.55 + 0.05 = 0.6 and B, 0.2 wide, at 0.65. Same width: A begins at 0.2 - 0.05 = 0.15 and
    // grows to 0.3, which puts its centre at 0.3. The vertical centre command changes only x, the
    // horizontal one only y.
    const Case cases[] = {
            {ID_ALIGN_LEFT, "left", Relative(0.6, 0.3, 0.1, 0.2), Relative(0.65, 0.6, 0.2, 0.1), 0},
            {ID_ALIGN_RIGHT, "right", Relative(0.8, 0.3, 0.1, 0.2), Relative(0.75, 0.6, 0.2, 0.1), 0},
            {ID_ALIGN_TOP, "top", Relative(0.2, 0.35, 0.1, 0.2), Relative(0.5, 0.3, 0.2, 0.1), 0},
            {ID_ALIGN_BOTTOM, "bottom", Relative(0.2, 0.45, 0.1, 0.2), Relative(0.5, 0.5, 0.2, 0.1), 0},
            {ID_ALIGN_CENTRE_VERTICAL, "centred vertically", Relative(0.7, 0.3, 0.1, 0.2), Relative(0.7, 0.6, 0.2, 0.1),
             0},
            {ID_ALIGN_CENTRE_HORIZONTAL, "centred horizontally", Relative(0.2, 0.4, 0.1, 0.2),
             Relative(0.5, 0.4, 0.2, 0.1), 0},
            // The unrotated left and top edges stay put.
            {ID_SAME_WIDTH, "same width", Relative(0.3, 0.3, 0.3, 0.2), Relative(0.55, 0.6, 0.3, 0.1), 0},
            {ID_SAME_HEIGHT, "same height", Relative(0.2, 0.35, 0.1, 0.3), Relative(0.5, 0.7, 0.2, 0.3), 0},
            {ID_SAME_SIZE, "same size", Relative(0.3, 0.35, 0.3, 0.3), Relative(0.55, 0.7, 0.3, 0.3), 0},
            {ID_SAME_ANGLE, "same angle", Relative(0.2, 0.3, 0.1, 0.2, 0.125f), Relative(0.5, 0.6, 0.2, 0.1, 0.125f),
             0.125f},
    };
    for (const Case& c : cases) {
        TPmvFrame reference = r;
        reference.rotation = c.referenceAngle;
        // A fresh template for each case, so that one command's moves do not carry over into the
        // next.
        NewWith(DesignKindOrderHeader, {a, b, reference});
        Select({0, 1, 2});
        // Counted after the template is filled and the selection made, so the difference below is
        // the click's alone.
        const int steps = frame.View()->UndoRing().UndoSteps();
        Click(c.id);
        for (int child : {0, 1}) {
            const TPmvFrame expected = child == 0 ? c.a : c.b;
            const TPmvFrame moved = Page()->childFrame(child);
            EXPECT_NEAR(moved.cx, expected.cx, 1e-6) << c.name << " child " << child;
            EXPECT_NEAR(moved.cy, expected.cy, 1e-6) << c.name << " child " << child;
            EXPECT_NEAR(moved.width, expected.width, 1e-6) << c.name << " child " << child;
            EXPECT_NEAR(moved.height, expected.height, 1e-6) << c.name << " child " << child;
            EXPECT_FLOAT_EQ(moved.rotation, expected.rotation) << c.name << " child " << child;
        }
        EXPECT_NEAR(Page()->childFrame(2).cx, 0.7, 1e-9) << c.name << ": the reference stays";
        EXPECT_EQ(frame.View()->UndoRing().UndoSteps(), steps + 1) << c.name << ": one undo step";
    }
}

// Child 0 is the bottom of the stack, and a stacking command changes a child's index but not its
// place on the page, so the centres serve as names.
TEST_F(DesignerOperatorTest, TheStackingButtonsMoveTheSelectedChild) {
    // The children are told apart by their centres x: 0.1, 0.2, 0.3.
    struct Case {
        int id;
        int selected;
        std::vector<double> order; // bottom first
    };
    // Up and Down pass one neighbour: child 0 going up gives 0.2, 0.1, 0.3. To top and To bottom
    // pass all the others: child 0 going to the top gives 0.2, 0.3, 0.1.
    const Case cases[] = {{ID_ORDER_UP, 0, {0.2, 0.1, 0.3}},
                          {ID_ORDER_DOWN, 2, {0.1, 0.3, 0.2}},
                          {ID_ORDER_TO_TOP, 0, {0.2, 0.3, 0.1}},
                          {ID_ORDER_TO_BOTTOM, 2, {0.3, 0.1, 0.2}}};
    for (const Case& c : cases) {
        NewWith(DesignKindOrderHeader,
                {Relative(0.1, 0.5, 0.05, 0.05), Relative(0.2, 0.5, 0.05, 0.05), Relative(0.3, 0.5, 0.05, 0.05)});
        Select({c.selected});
        Click(c.id);
        std::vector<double> order;
        // Rounded to one decimal, so that the vectors can be compared exactly with the literals in
        // the table.
        for (int child = 0; child < Page()->childCount(); ++child)
            order.push_back(std::round(Page()->childFrame(child).cx * 10) / 10);
        EXPECT_EQ(order, c.order) << c.id;
    }
}

// A mode is not set on the hole itself: the command puts a changed clone in its place, and the
// selection has to follow to the clone or the next command would work on an object no longer on
// the page.
TEST_F(DesignerOperatorTest, TheFillModeButtonsReplaceTheHoleAndShowItsMode) {
    NewWith(DesignKindPackLayout, {Relative(0.5, 0.5, 0.3, 0.3)}, [] { return pmvImage::Holder::make(); });
    for (int id : {ID_FILL_MODE_FIT, ID_FILL_MODE_STRETCH, ID_FILL_MODE_FILL}) {
        // The click before replaced child 0, so the selection is made again from the canvas's
        // present items.
        Select({0});
        const auto before = Page()->child(0);
        Click(id);
        EXPECT_NE(Page()->child(0), before) << id << ": a clone takes the hole's place";
        ASSERT_EQ(frame.View()->Canvas().GetSelection().size(), 1u) << id;
        EXPECT_EQ(frame.View()->Canvas().GetSelection().front()->object(), Page()->child(0))
                << id << ": the canvas selects the clone";
        // The buttons' checks follow the selected hole's mode at the idle pass. Just one of the
        // three may be checked.
        Commands().UpdateActions();
        for (int other : {ID_FILL_MODE_FIT, ID_FILL_MODE_STRETCH, ID_FILL_MODE_FILL})
            EXPECT_EQ(Button(other)->isChecked(), other == id) << id << " then " << other;
    }
}

TEST_F(DesignerOperatorTest, TheDisplayButtonsSwitchTheSettingsAndTheCanvas) {
    NewWith(DesignKindPackLayout, {});
    CImageCompositeCtrl& canvas = frame.View()->Canvas();
    // The pointer to member lets one loop read a different setting for each button. An empty shown
    // function means that the canvas is not asked.
    struct Case {
        int id;
        bool DesignerSettings::*setting;
        std::function<bool()> shown; // what the canvas shows; none for cut marks
    };
    const Case cases[] = {
            {ID_SHOW_RULERS, &DesignerSettings::ShowRulers, [&canvas] { return canvas.Layout().rulersShown; }},
            {ID_SHOW_CUT_MARKS, &DesignerSettings::ShowCutMarks, {}},
            {ID_SHOW_GRID, &DesignerSettings::ShowGrid, [&canvas] { return canvas.GridShown(); }},
            {ID_SNAP_TO_GRID, &DesignerSettings::SnapToGrid, [&canvas] { return canvas.SnapOn(); }}};
    for (const Case& c : cases) {
        const bool before = TheDesignerSettings().*c.setting;
        // First away from the starting value and then back to it, so both directions are tried and
        // the setting ends as it began.
        for (bool on : {!before, before}) {
            Click(c.id);
            // Read straight after the click, before the idle pass: the command itself changes the
            // setting, and the pass only brings the button into line.
            EXPECT_EQ(TheDesignerSettings().*c.setting, on) << c.id;
            Commands().UpdateActions();
            EXPECT_EQ(Button(c.id)->isChecked(), on) << c.id;
            if (c.shown) {
                EXPECT_EQ(c.shown(), on) << c.id << ": the canvas at once";
            }
        }
    }
}

// The template file as `gsf list` names its entries.
QStringList Entries(const QString& path) {
    QStringList names = oletest::gsfListNames(path);
    // Sorted, so that two listings compare equal whatever the order of the entries. Only names are
    // compared, not what the entries hold.
    names.sort();
    return names;
}

// One template is taken through its whole life, and each stage starts from the file and the
// version state that the stage before left, so the order of the blocks matters.
TEST_F(DesignerOperatorTest, SaveSaveAsVersionsAndCloseAndCompactWriteTheFiles) {
    QTemporaryDir dir;
    // One answer for each dialog expected, used up from the front. A further dialog would find the
    // list empty.
    QStringList chosen = {dir.filePath(QStringLiteral("first.oht")), dir.filePath(QStringLiteral("second.oht"))};
    int asked = 0;
    // The runner stands in for the file dialog of Save, Save as and Open alike, and counts how
    // often it is asked.
    const TemplateFileDialogRunner previous =
            SetTemplateFileDialog([&](const TemplateFileRequest&, QString& path, int&) {
                ++asked;
                path = chosen.takeFirst();
                return true;
            });
    ScopedQuestionAnswer createFiles(true);
    NewWith(DesignKindPackLayout, {Relative(0.5, 0.5, 0.2, 0.2)});
    // This reference holds until another template is opened; after Open the test asks the frame
    // again.
    CDesignTemplate& design = *frame.EditedTemplate();
    const QString first = dir.filePath(QStringLiteral("first.oht"));
    // The entry of a second version image. A template with only its printable version has I00000
    // and not this one.
    const QString versionImage = QStringLiteral("@Images/I00001");

    // Save of a new template asks for its file, then saves in place.
    Click(ID_DESIGN_SAVE);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(design.GetSourcePath(), first);
    const QStringList plain = Entries(first);
    EXPECT_TRUE(plain.contains(QStringLiteral("@Images/I00000"))) << plain.join(' ').toStdString();
    EXPECT_FALSE(plain.contains(versionImage));

    // Each version command, saved and read back.
    struct Step {
        int id;
        const char* name;
        bool secondImage; // the file holds a second version image after it
    };
    // The steps build on each other. Each version added is taken away again before the next, so
    // the second image comes and goes: by the discard command, or by the same id once more for the
    // customer version. The last step leaves a print queue version in place for the checks that
    // follow.
    const Step steps[] = {{ID_DESIGN_PREVIEW_FIRST, "make print queue version", true},
                          {ID_DESIGN_PREVIEW_FIRST + 1, "discard print queue version", false},
                          {ID_DESIGN_PREVIEW_FIRST + 7, "customer version on", true},
                          {ID_DESIGN_PREVIEW_FIRST + 7, "customer version off", false},
                          {ID_DESIGN_PREVIEW_FIRST + 11, "customize version on", true},
                          {ID_DESIGN_PREVIEW_FIRST + 9, "discard customize version", false},
                          {ID_DESIGN_PREVIEW_FIRST + 3, "print queue version on", true}};
    for (const Step& step : steps) {
        EXPECT_TRUE(Commands().Execute(step.id)) << step.name;
        // Saved after each step, because the entries are read from the file and not from the
        // template in memory.
        Click(ID_DESIGN_SAVE);
        EXPECT_EQ(Entries(first).contains(versionImage), step.secondImage) << step.name;
    }
    EXPECT_EQ(asked, 1) << "every later save in place";

    // Opening the print queue version shows it, and back to the printable one.
    EXPECT_TRUE(Commands().Execute(ID_DESIGN_PREVIEW_FIRST + 2));
    Commands().UpdateActions();
    EXPECT_TRUE(Commands().Query(ID_DESIGN_PREVIEW_FIRST + 2).checked);
    // The canvas must show the template's own version image, not merely have the command checked.
    EXPECT_EQ(frame.View()->Canvas().Image(), design.GetVersionImage(VersionPreview, false));
    // The print queue version may depend on the orientation.
    const QStringList unsplit = Entries(first);
    // Split comes first: Vertical can be chosen only while the version has an image for each
    // orientation, and merging disables it again below.
    EXPECT_TRUE(Commands().Execute(ID_DESIGN_SPLIT_ORIENTATIONS));
    EXPECT_TRUE(Commands().Execute(ID_DESIGN_VERTICAL));
    EXPECT_TRUE(Commands().Query(ID_DESIGN_VERTICAL).checked);
    EXPECT_FALSE(Commands().Query(ID_DESIGN_HORIZONTAL).checked);
    Click(ID_DESIGN_SAVE);
    EXPECT_GT(Entries(first).size(), unsplit.size()) << "a version image for each orientation";
    EXPECT_TRUE(Commands().Execute(ID_DESIGN_MERGE_ORIENTATIONS));
    EXPECT_FALSE(Commands().Query(ID_DESIGN_VERTICAL).enabled);
    EXPECT_TRUE(Commands().Execute(ID_DESIGN_PRINTABLE));
    EXPECT_TRUE(Commands().Query(ID_DESIGN_PRINTABLE).checked);
    EXPECT_EQ(frame.View()->Canvas().Image(), design.GetVersionImage(VersionDefault, false));
    // Saved once more, so that the listing taken next describes the template as Save as will write
    // it.
    Click(ID_DESIGN_SAVE);
    const QStringList saved = Entries(first);

    // Save as writes the other file and edits it from then on.
    EXPECT_TRUE(Commands().Execute(ID_DESIGN_SAVE_AS));
    // The second dialog of the test, which takes second.oht from the list.
    EXPECT_EQ(asked, 2);
    const QString second = dir.filePath(QStringLiteral("second.oht"));
    EXPECT_EQ(design.GetSourcePath(), second);
    EXPECT_EQ(Entries(second), saved);
    EXPECT_EQ(Entries(first), saved) << "the first file stays as it was saved";

    // Close and compact, on a template opened from its file: no template
    // edited, the file whole, nothing left over.
    EXPECT_FALSE(Commands().Query(ID_DESIGN_CLOSE_COMPACT).enabled) << "made by New";
    // Both earlier answers are used up, so the list is filled again for the dialog of Open.
    chosen = QStringList{second};
    EXPECT_TRUE(Commands().Execute(ID_DESIGN_OPEN));
    ASSERT_NE(frame.EditedTemplate(), nullptr);
    EXPECT_EQ(frame.EditedTemplate()->GetSourcePath(), second);
    Commands().UpdateActions();
    ASSERT_TRUE(Commands().Query(ID_DESIGN_CLOSE_COMPACT).enabled);
    EXPECT_TRUE(Commands().Execute(ID_DESIGN_CLOSE_COMPACT));
    EXPECT_EQ(frame.EditedTemplate(), nullptr);
    // Compacting may rewrite the file but must keep the same entries.
    EXPECT_EQ(Entries(second), saved);
    // The folder listing comes sorted by name, and a leftover temporary file would show up as a
    // third entry.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"first.oht", "second.oht"}));
    // The runner refers to this test's local variables, so the earlier one goes back before they
    // are gone.
    SetTemplateFileDialog(previous);
}

// The view's Cut marks and Compound layouts commands with the program's
// dialogs, answered as the operator would.
TEST_F(DesignerOperatorTest, CutMarksAndCompoundLayoutsOpenTheirDialogsOverTheView) {
    DesignDialogs& dialogs = DesignDialogs::Instance();
    dialogs.SetTemplateDialog(TemplateDialogKind::CutMarks, RunCutMarksDialog);
    // The runner has to return a bool, so the dialog's call is wrapped and reported as done.
    dialogs.SetTemplateDialog(TemplateDialogKind::CompoundLayout, [](QWidget* parent, CDesignTemplate&) {
        RunCompoundLayoutsDialog(parent);
        return true;
    });
    TheDesignerSettings().ShowCutMarks = true;
    NewWith(DesignKindPackLayout, {});
    ScopedAnsweredModalDialogs answered;
    QStringList opened;
    // Call this before the command. Execute does not return until the modal dialog closes, so the
    // answer waits on a zero timer that fires inside the dialog's own event loop. The action is
    // captured by copy because it runs after this call has returned.
    const auto answer = [&opened](std::function<void(QDialog&)> act) {
        QTimer::singleShot(0, [&opened, act] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The class names gathered here prove at the end which dialogs opened and in what
            // order. If none was open, nothing is added and that check fails.
            opened << dialog->metaObject()->className();
            act(*dialog);
        });
    };

    EXPECT_TRUE(frame.View()->Canvas().CutLines().hard.empty());
    answer([](QDialog& dialog) {
        // The controls are found by their object names, which are numbers written as text.
        dialog.findChild<QPushButton*>(QStringLiteral("3196"))->click(); // New
        auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("3195"));
        // New appends its row at the end, so the last row is the one to fill in. The 2 typed here
        // must come back as the mark's Offset once the dialog is accepted.
        grid->item(grid->rowCount() - 1, 0)->setText(QStringLiteral("2"));
        dialog.accept();
    });
    EXPECT_TRUE(Commands().Execute(ID_CUT_MARKS));
    // An ASSERT, since the next line reads the first mark.
    ASSERT_EQ(frame.EditedTemplate()->GetCutMarks().marks.size(), 1);
    EXPECT_EQ(frame.EditedTemplate()->GetCutMarks().marks[0].Offset, 2);
    EXPECT_EQ(frame.View()->Canvas().CutLines().hard.size(), 1u) << "the canvas shows the new hard mark";

    answer([](QDialog& dialog) { dialog.reject(); });
    EXPECT_TRUE(Commands().Execute(ID_EDIT_COMPOUND_LAYOUTS));
    EXPECT_EQ(opened, QStringList({"CDesignCutMarksDlg", "CDesignCompoundLayoutsDlg"}));
    // TearDown clears only the New dialog's runner, so these two are taken out here.
    dialogs.SetTemplateDialog(TemplateDialogKind::CutMarks, {});
    dialogs.SetTemplateDialog(TemplateDialogKind::CompoundLayout, {});
}

// The tools bar: an angle typed turns the object at once; a nudge step
// typed is what the arrow keys move by.
TEST_F(DesignerOperatorTest, TheToolsBarsAngleTurnsAndItsNudgeStepMoves) {
    // An object in the page's own units (inches), whose nudge steps the
    // canvas uses.
    NewWith(DesignKindOrderHeader, {});
    const pmvImage::MeasuredSize page = Page()->size();
    // The object below is placed in inches and the nudge is expected in inches, so the rest of the
    // test depends on the page's unit.
    ASSERT_EQ(page.units, pmvImage::UnitsInch);
    const TPmvFrame object = TPmvFrame::Make(pmvImage::UnitsInch, page.width / 2, page.height / 2, 1, 0.5);
    pmvImage::ClipRecord placement;
    placement.kind = 1;
    placement.frame = object;
    Page()->addChild(QString(), QString(), object, placement, pmvImage::Fill::make());
    frame.View()->Canvas().Reparse();
    Select({0});
    // The selection was made from code, so its change event is fired by hand through the design.
    // The tools bar has to be in object mode before its angle field can act on the object.
    ImageCtlSelectionChange selected(frame.View()->Canvas().GetSelection());
    frame.GetDesign()->FireEvent(selected);
    CDesignToolsDlg& tools = *frame.ToolsBar();
    ASSERT_EQ(tools.CurrentMode(), CDesignToolsDlg::ModeObject);

    QSpinBox* angle = tools.Angle();
    angle->setFocus();
    // Selects the old value, so that the typed digits replace it and are not added to it.
    angle->selectAll();
    QTest::keyClicks(angle, QStringLiteral("90"));
    // 90 degrees is 90 / 360 = 0.25 of a turn. No Enter is pressed and the focus stays in the
    // field.
    EXPECT_NEAR(Page()->childFrame(0).rotation, 0.25f, 1e-6) << "applied at each change";
    EXPECT_NEAR(Page()->childFrame(0).cx, object.cx, 1e-9) << "only the angle";

    QLineEdit* nudgeX = tools.NudgeField(0);
    nudgeX->selectAll();
    QTest::keyClicks(nudgeX, QStringLiteral("0.05"));
    EXPECT_DOUBLE_EQ(TheDesignerSettings().NudgeAbsoluteX, 0.05) << "stored without Apply";
    EXPECT_EQ(TheDesignerSettings().NudgeAbsoluteUnits, NudgeInInches);
    CImageCompositeCtrl& canvas = frame.View()->Canvas();
    canvas.setFocus();
    // Read after the typing, so the difference is the work of the one arrow key: 0.05 inch to the
    // right, the step just typed.
    const double before = Page()->childFrame(0).cx;
    QTest::keyClick(&canvas, Qt::Key_Right);
    EXPECT_NEAR(Page()->childFrame(0).cx - before, 0.05, 1e-6);
}

} // namespace
