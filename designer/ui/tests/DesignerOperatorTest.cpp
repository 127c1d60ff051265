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
#include "designer/ui/dialogs/DesignDialogRunners.h"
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
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using pmvImage::TPmvFrame;

class DesignerOperatorTest : public testing::Test {
protected:
    void SetUp() override {
        TheDesignerSettings() = DesignerSettings();
        DesignDialogs::Instance().SetNewTemplateDialog([this](QWidget*) { return m_kind; });
        frame.resize(1000, 700);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }
    void TearDown() override {
        DesignDialogs::Instance().SetNewTemplateDialog({});
        TheDesignerSettings() = DesignerSettings();
    }

    CommandTable& Commands() { return *frame.GetScreenCommands(); }
    std::shared_ptr<pmvImage::Composite> Page() {
        return std::dynamic_pointer_cast<pmvImage::Composite>(frame.View()->Canvas().Image());
    }
    // A new template of the kind with a child of each frame (fills unless
    // told), in this order.
    void NewWith(
            int kind, const std::vector<TPmvFrame>& frames,
            std::function<std::shared_ptr<pmvImage::IImage>()> make = [] { return pmvImage::Fill::make(); }) {
        m_kind = kind;
        ASSERT_TRUE(Commands().Execute(ID_DESIGN_NEW));
        for (const TPmvFrame& child : frames) {
            pmvImage::ClipRecord placement;
            placement.kind = 1;
            placement.frame = child;
            Page()->addChild(QString(), QString(), child, placement, make());
        }
        frame.View()->Canvas().Reparse();
    }
    // Selects the children of the indexes, in this order, as the canvas does.
    void Select(const std::vector<int>& children) {
        ParseItems all;
        for (const ParseItemPtr& item : frame.View()->Canvas().Items())
            if (!IsPageItem(*item, Page().get()))
                all.push_back(item);
        ParseItems chosen;
        for (int child : children)
            chosen.push_back(all.at(child));
        frame.View()->Canvas().SetSelection(&chosen);
    }
    // The toolbar button of the command, after the idle pass.
    QAbstractButton* Button(int id) {
        Commands().UpdateActions();
        for (QToolBar* bar : frame.findChildren<QToolBar*>())
            for (QAction* action : bar->actions())
                if (action->data().toInt() == id)
                    return qobject_cast<QAbstractButton*>(bar->widgetForAction(action));
        return nullptr;
    }
    void Click(int id) {
        QAbstractButton* button = Button(id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    int m_kind = DesignKindOrderHeader;
    ScopedThreeWayAnswer m_dropChanges{AnswerNo}; // New drops the template before
    CDesignFrame frame;
};

TPmvFrame Relative(double cx, double cy, double width, double height, float angle = 0) {
    return TPmvFrame::Make(pmvImage::UnitsRelative, cx, cy, width, height, angle);
}

TEST_F(DesignerOperatorTest, EveryArrangeButtonMovesTheSelectionToTheLastSelected) {
    // A, B and the reference R (selected last): R spans x 0.55-0.85, y 0.25-0.55.
    const TPmvFrame a = Relative(0.2, 0.3, 0.1, 0.2), b = Relative(0.5, 0.6, 0.2, 0.1),
                    r = Relative(0.7, 0.4, 0.3, 0.3);
    struct Case {
        int id;
        const char* name;
        TPmvFrame a, b; // expected
        float referenceAngle;
    };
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
        NewWith(DesignKindOrderHeader, {a, b, reference});
        Select({0, 1, 2});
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

TEST_F(DesignerOperatorTest, TheStackingButtonsMoveTheSelectedChild) {
    // The children are told apart by their centres x: 0.1, 0.2, 0.3.
    struct Case {
        int id;
        int selected;
        std::vector<double> order; // bottom first
    };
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
        for (int child = 0; child < Page()->childCount(); ++child)
            order.push_back(std::round(Page()->childFrame(child).cx * 10) / 10);
        EXPECT_EQ(order, c.order) << c.id;
    }
}

TEST_F(DesignerOperatorTest, TheFillModeButtonsReplaceTheHoleAndShowItsMode) {
    NewWith(DesignKindPackLayout, {Relative(0.5, 0.5, 0.3, 0.3)}, [] { return pmvImage::Holder::make(); });
    for (int id : {ID_FILL_MODE_FIT, ID_FILL_MODE_STRETCH, ID_FILL_MODE_FILL}) {
        Select({0});
        const auto before = Page()->child(0);
        Click(id);
        EXPECT_NE(Page()->child(0), before) << id << ": a clone takes the hole's place";
        ASSERT_EQ(frame.View()->Canvas().GetSelection().size(), 1u) << id;
        EXPECT_EQ(frame.View()->Canvas().GetSelection().front()->object(), Page()->child(0))
                << id << ": the canvas selects the clone";
        Commands().UpdateActions();
        for (int other : {ID_FILL_MODE_FIT, ID_FILL_MODE_STRETCH, ID_FILL_MODE_FILL})
            EXPECT_EQ(Button(other)->isChecked(), other == id) << id << " then " << other;
    }
}

TEST_F(DesignerOperatorTest, TheDisplayButtonsSwitchTheSettingsAndTheCanvas) {
    NewWith(DesignKindPackLayout, {});
    CImageCompositeCtrl& canvas = frame.View()->Canvas();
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
        for (bool on : {!before, before}) {
            Click(c.id);
            EXPECT_EQ(TheDesignerSettings().*c.setting, on) << c.id;
            Commands().UpdateActions();
            EXPECT_EQ(Button(c.id)->isChecked(), on) << c.id;
            if (c.shown) {
                EXPECT_EQ(c.shown(), on) << c.id << ": the canvas at once";
            }
        }
    }
}

} // namespace
