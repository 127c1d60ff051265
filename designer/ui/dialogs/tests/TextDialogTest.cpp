// The text dialog offscreen on texts and curved texts made directly.
#include "controls/colour/ColourPicker.h"
#include "controls/text/TextImageCtrl.h"
#include "designer/ui/dialogs/DesignEditTextDlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cstring>

using pmvImage::TextFormat;

namespace {

std::shared_ptr<pmvImage::Text> NewText(const QString& body) {
    auto text = pmvImage::Text::make();
    text->setText(body);
    return text;
}

// The mask says which members of the format count. With only MaskBold set, applying this leaves
// the size and colour of the characters alone.
TextFormat Bold() {
    TextFormat f;
    f.mask = TextFormat::MaskBold;
    f.effects = TextFormat::Bold;
    return f;
}

// The selection is set on the image behind the dialog's back, so RefreshSelection() has to follow
// for the toolbar to catch up. Positions here are start and end, while format() and setFormat()
// take a start and a count: selecting 1 to 5 matches format(1, 4).
void Select(CDesignEditTextDlg& dialog, int start, int end) {
    dialog.TextControl()->GetImage()->setSelection(start, end);
    dialog.RefreshSelection();
}

} // namespace

TEST(TextDialog, ANewTextShowsSizeOneAndFullOpacityAndTheUpArrowGrowsIt) {
    auto text = NewText(QStringLiteral("Name"));
    CDesignEditTextDlg dialog;
    dialog.SetText(text, 0);
    Select(dialog, 0, 4);
    EXPECT_EQ(dialog.SizeText(), QStringLiteral("1.0"));
    EXPECT_EQ(dialog.OpacityText(), QStringLiteral("100%"));
    // One step adds 0.1. The new size is on the text at once, before any accept(), because the
    // dialog edits the text it was given.
    dialog.StepSizeBy(1);
    EXPECT_EQ(dialog.SizeText(), QStringLiteral("1.1"));
    EXPECT_DOUBLE_EQ(text->drawnFormat(0, 4).size, 1.1);
}

TEST(TextDialog, TheToolbarFollowsAndAppliesTheSelectionsFormat) {
    auto text = NewText(QStringLiteral("abcdef"));
    text->setFormat(0, 3, Bold());
    TextFormat red;
    red.mask = TextFormat::MaskColour;
    red.colour = 0x0000FF;
    text->setFormat(0, 2, red);
    CDesignEditTextDlg dialog;
    dialog.SetText(text, 0);

    struct Case {
        int start, end;
        CDesignEditTextDlg::ButtonState bold;
        // Characters 0 to 2 are bold and 0 to 1 red. The first selection is thus all bold and red,
        // the second all plain, and 1 to 5 mixes both: "bc" is bold and "de" is not, and only "b"
        // is red.
        bool colourShown;
    } cases[] = {
            {0, 2, CDesignEditTextDlg::Checked, true},
            {3, 6, CDesignEditTextDlg::Unchecked, true},
            {1, 5, CDesignEditTextDlg::Indeterminate, false}, // mixed colours: the button face
    };
    for (const Case& c : cases) {
        Select(dialog, c.start, c.end);
        EXPECT_EQ(dialog.State(CDesignEditTextDlg::CmdBold), c.bold) << c.start;
        EXPECT_EQ(dialog.ColourButton()->HasColour(), c.colourShown) << c.start;
    }
    // Bold on a mixed selection makes all of it bold.
    dialog.Action(CDesignEditTextDlg::CmdBold)->trigger();
    // The mask is tested as well as the effect, since the bold bit only counts where the mask
    // includes it.
    EXPECT_TRUE(text->format(1, 4).mask & TextFormat::MaskBold);
    EXPECT_TRUE(text->format(1, 4).effects & TextFormat::Bold);
    EXPECT_EQ(dialog.State(CDesignEditTextDlg::CmdBold), CDesignEditTextDlg::Checked);

    dialog.ColourButton()->Choose(0x00FF00);
    EXPECT_EQ(text->format(1, 4).colour, 0x00FF00u);
    dialog.Action(CDesignEditTextDlg::CmdAlignCentre)->trigger();
    // Alignment 1 is the centred one, as the button state on the next line confirms.
    EXPECT_EQ(text->paragraphFormat(0, 1).alignment, 1);
    EXPECT_EQ(dialog.State(CDesignEditTextDlg::CmdAlignCentre), CDesignEditTextDlg::Checked);
}

// The tool buttons show what the toolbar's state says, and a click on one
// still goes through its action.
TEST(TextDialog, TheToolButtonsShowTheSelectionsChecksAndApplyTheirOwn) {
    auto text = NewText(QStringLiteral("abcdef"));
    text->setFormat(0, 3, Bold());
    CDesignEditTextDlg dialog;
    dialog.SetText(text, 0);
    dialog.show();
    auto* toolbar = dialog.findChild<QToolBar*>(QStringLiteral("546"));
    ASSERT_NE(toolbar, nullptr);
    // QToolBar makes its own button for a plain action, and widgetForAction() finds it. The cast
    // gives null for a widget that is no button, hence the check on Bold before the buttons are
    // used.
    const auto button = [&](CDesignEditTextDlg::Command command) {
        return qobject_cast<QAbstractButton*>(toolbar->widgetForAction(dialog.Action(command)));
    };
    ASSERT_NE(button(CDesignEditTextDlg::CmdBold), nullptr);

    // Bold alternates between on and off from case to case, so a button that kept its last state
    // would be caught. The mixed selection 1 to 5 counts as unchecked. The last case leaves "def"
    // selected and plain, which the clicks below start from.
    const struct {
        int start, end;
        bool bold;
    } cases[] = {{0, 2, true}, {1, 5, false}, {0, 3, true}, {3, 6, false}};
    for (const auto& c : cases) {
        Select(dialog, c.start, c.end);
        for (auto command :
             {CDesignEditTextDlg::CmdBold, CDesignEditTextDlg::CmdItalic, CDesignEditTextDlg::CmdAlignLeft}) {
            const bool checked = dialog.State(command) == CDesignEditTextDlg::Checked;
            EXPECT_EQ(dialog.Action(command)->isChecked(), checked) << c.start << " " << command;
            EXPECT_EQ(button(command)->isChecked(), checked) << c.start << " " << command;
        }
        EXPECT_EQ(button(CDesignEditTextDlg::CmdBold)->isChecked(), c.bold) << c.start;
        EXPECT_EQ(button(CDesignEditTextDlg::CmdBold)->text(), QStringLiteral("B"));
    }

    // The first click makes "def" bold and the second takes it away again, so the button must
    // toggle on the state of the selection.
    QTest::mouseClick(button(CDesignEditTextDlg::CmdBold), Qt::LeftButton);
    EXPECT_TRUE(text->format(3, 3).effects & TextFormat::Bold);
    EXPECT_EQ(dialog.State(CDesignEditTextDlg::CmdBold), CDesignEditTextDlg::Checked);
    EXPECT_TRUE(button(CDesignEditTextDlg::CmdBold)->isChecked());
    QTest::mouseClick(button(CDesignEditTextDlg::CmdBold), Qt::LeftButton);
    EXPECT_FALSE(text->format(3, 3).effects & TextFormat::Bold);
    EXPECT_FALSE(button(CDesignEditTextDlg::CmdBold)->isChecked());
}

// What the size edit shows follows the text's size reference, not only the
// size, though the selection stays put.
TEST(TextDialog, TheSizeShownFollowsAChangedSizeReference) {
    auto text = NewText(QStringLiteral("abcd"));
    CDesignEditTextDlg dialog;
    dialog.SetText(text, 0);
    Select(dialog, 0, 4);
    EXPECT_EQ(dialog.SizeText(), QStringLiteral("1.0"));
    // A local copy: changes to it reach the text only through setLayout().
    pmvImage::TextLayoutSettings layout = text->layout();
    layout.sizeReference.units = 4;
    layout.sizeReference.length = 25.4;
    text->setLayout(layout);
    // The selection is the same as before, so the refresh must notice the new reference by itself.
    // The size stays 1.0 and is shown multiplied by the reference length: 1.0 times 25.4 in
    // millimetres, later 1.0 times 2 in inches.
    dialog.RefreshSelection();
    EXPECT_EQ(dialog.SizeText(), QStringLiteral("25.4mm"));
    layout.sizeReference.units = 3;
    layout.sizeReference.length = 2;
    text->setLayout(layout);
    dialog.RefreshSelection();
    EXPECT_EQ(dialog.SizeText(), QStringLiteral("2\""));
}

TEST(TextDialog, TypedSizesAreReadInTheShownUnitAndSmallOnesIgnored) {
    auto text = NewText(QStringLiteral("abcd"));
    pmvImage::TextLayoutSettings layout = text->layout();
    layout.sizeReference.units = 4;
    layout.sizeReference.length = 25.4;
    text->setLayout(layout);
    CDesignEditTextDlg dialog;
    dialog.SetText(text, 0);
    Select(dialog, 0, 4);
    EXPECT_EQ(dialog.SizeText(), QStringLiteral("25.4mm"));
    dialog.SizeEdit()->setText(QString());
    // Typed key by key, so the unfinished "0", "0." and "0.0" pass through the edit too. None of
    // them, nor 0.05 mm itself, may change the size from 1.0.
    QTest::keyClicks(dialog.SizeEdit(), QStringLiteral("0.05"));
    EXPECT_DOUBLE_EQ(text->drawnFormat(0, 4).size, 1.0);
    dialog.SizeEdit()->setText(QString());
    QTest::keyClicks(dialog.SizeEdit(), QStringLiteral("12mm"));
    // The text stores the size relative to the reference length, so 12 mm becomes 12 / 25.4, about
    // 0.47. The typed unit is accepted along with the number.
    EXPECT_DOUBLE_EQ(text->drawnFormat(0, 4).size, 12 / 25.4);
}

TEST(TextDialog, AFittedTextDisablesTheSizeOnlyWhenAllIsSelected) {
    auto text = NewText(QStringLiteral("abcd"));
    pmvImage::TextLayoutSettings layout = text->layout();
    layout.fitToFrame = true;
    text->setLayout(layout);
    CDesignEditTextDlg dialog;
    dialog.SetText(text, 0);
    Select(dialog, 0, 4);
    EXPECT_FALSE(dialog.IsSizeEnabled());
    // Leaves out the first and last characters. A part of a fitted text can still be given a size
    // of its own, so the edit is enabled again.
    Select(dialog, 1, 3);
    EXPECT_TRUE(dialog.IsSizeEnabled());
}

TEST(TextDialog, AnEmptiedTextGetsSizeOneAndTheScaleComesBackOnOkAndCancel) {
    auto text = NewText(QStringLiteral("abc"));
    TextFormat big;
    big.mask = TextFormat::MaskSize;
    big.size = 3;
    // A count of -1 reaches to the end of the text. Size 3 differs from the default, so the 1.0
    // expected after the deletion cannot be a leftover.
    text->setFormat(0, -1, big);
    pmvImage::TextLayoutSettings layout = text->layout();
    layout.scale = 0.5;
    text->setLayout(layout);
    {
        CDesignEditTextDlg dialog;
        dialog.SetText(text, 0);
        // The dialog edits at scale 1 and writes that into the text itself, so both ways of
        // closing it must put the 0.5 back.
        EXPECT_EQ(text->layout().scale, 1.0);
        text->deleteText(0, -1);
        Select(dialog, 0, 0);
        // Lets anything the dialog has queued run before the size is read.
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(text->drawnFormat(0, 1).size, 1.0);
        dialog.reject();
        EXPECT_EQ(text->layout().scale, 0.5);
    }
    // A second dialog on the same text, now empty, covers accept(); the first one covered
    // reject().
    CDesignEditTextDlg dialog;
    dialog.SetText(text, 0);
    dialog.accept();
    EXPECT_EQ(text->layout().scale, 0.5);
}

TEST(TextDialog, EnterIsANewLineInTextModeAndOkInCurvedMode) {
    auto text = NewText(QStringLiteral("ab"));
    CDesignEditTextDlg textDialog;
    textDialog.SetText(text, 0);
    EXPECT_TRUE(textDialog.TextControl()->TakesEnter());
    CDesignEditTextDlg flagged;
    // The flag alone turns Enter off, even for an ordinary text.
    flagged.SetText(NewText(QStringLiteral("x")), CDesignEditTextDlg::NoWrapButton);
    EXPECT_FALSE(flagged.TextControl()->TakesEnter());

    auto curved = pmvImage::CurvedText::make();
    curved->setText(QStringLiteral("ab"));
    CDesignEditTextDlg curvedDialog;
    curvedDialog.SetCurvedText(curved, 0);
    curvedDialog.show();
    curvedDialog.TextControl()->setFocus();
    // The key goes to the text control and not to the dialog, so the control has to pass Return on
    // for the dialog to be accepted.
    QTest::keyClick(curvedDialog.TextControl(), Qt::Key_Return);
    EXPECT_EQ(curvedDialog.result(), QDialog::Accepted);
    EXPECT_EQ(curved->text(), QStringLiteral("ab\r"));
}

// The toolbar's embedded controls (colour, opacity) cannot go into the
// overflow menu, so a dialog narrower than its toolbar loses them.
TEST(TextDialog, TheDialogOpensWideEnoughToShowTheWholeToolbar) {
    auto curved = pmvImage::CurvedText::make();
    curved->setText(QStringLiteral("ab"));
    // Each mode has its own set of visible actions, so the width is checked for both.
    for (bool inCurvedMode : {false, true}) {
        CDesignEditTextDlg dialog;
        if (inCurvedMode)
            dialog.SetCurvedText(curved, 0);
        else
            dialog.SetText(NewText(QStringLiteral("ab")), 0);
        dialog.show();
        QApplication::processEvents();
        auto* toolbar = dialog.findChild<QToolBar*>(QStringLiteral("546"));
        ASSERT_NE(toolbar, nullptr);
        for (QAction* action : toolbar->actions()) {
            QWidget* shown = toolbar->widgetForAction(action);
            // Actions hidden on purpose, such as CmdFit for a curved text, are skipped; a visible
            // action whose widget is hidden did not fit.
            if (action->isVisible() && shown) {
                EXPECT_TRUE(shown->isVisible()) << qPrintable(action->text()) << " curved " << inCurvedMode;
            }
        }
        EXPECT_TRUE(dialog.findChild<CColourPicker*>()->isVisible());
    }
}

TEST(TextDialog, ACurvedTextEditsACopyWithKerningAndItsAlignment) {
    auto curved = pmvImage::CurvedText::make();
    curved->setText(QStringLiteral("Smith"));
    curved->setAlignment(1);
    curved->setScale(0.7);
    CDesignEditTextDlg dialog;
    dialog.SetCurvedText(curved, 0);
    // As with an ordinary text, the scale is 1 while editing; accept() brings the 0.7 back.
    EXPECT_EQ(curved->scale(), 1.0);
    Select(dialog, 0, 0);
    EXPECT_EQ(dialog.State(CDesignEditTextDlg::CmdAlignCentre), CDesignEditTextDlg::Checked);
    // The two are absent in different ways: CmdFit has an action that is hidden, while
    // CmdVerticalTop has none, so Action() can return null in this mode.
    EXPECT_FALSE(dialog.Action(CDesignEditTextDlg::CmdFit)->isVisible());
    EXPECT_FALSE(dialog.Action(CDesignEditTextDlg::CmdVerticalTop));
    EXPECT_EQ(dialog.KerningText(), QStringLiteral("100%"));
    // One step is five percentage points, from 100% to 105%.
    dialog.StepKerningBy(1);
    EXPECT_EQ(dialog.KerningText(), QStringLiteral("105%"));
    // A negative kerning is not stored as -0.2: accept() writes 0.0.
    dialog.KerningEdit()->setText(QStringLiteral("-20%"));
    dialog.accept();
    EXPECT_EQ(curved->kerning(), 0.0);
    EXPECT_EQ(curved->scale(), 0.7);
    EXPECT_EQ(curved->alignment(), 1);
}
