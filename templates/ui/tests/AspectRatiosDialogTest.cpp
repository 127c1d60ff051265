// The aspect ratios dialog driven through its widgets.
#include "templates/ui/AspectRatiosDialog.h"

#include "base/errors/ErrorReport.h"
#include "templates/ui/DialogHooks.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

AspectRatio Ratio(const QString& description, int x, int y, bool inherited = false) {
    AspectRatio ratio(inherited);
    ratio.Description = description;
    ratio.X = x;
    ratio.Y = y;
    ratio.Color = 0x0000FF; // red
    return ratio;
}

// The dialog edits settings and solid, which the tests read back after it closes. Grid rows follow
// the order of SetUp: row 0 is the inherited ratio, rows 1 and 2 are Wallet and Square, and the
// tests address them by these numbers.
class AspectRatiosDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.Ratios.Append(Ratio("Season 8x10", 4, 5, true));
        settings.Ratios.Append(Ratio("Wallet", 2, 3));
        settings.Ratios.Append(Ratio("Square", 1, 1));
        settings.ImageTrim = {false, 0, 0};
        // A value outside the dialog's controls, set so that a test can see it survive OK.
        settings.HeadGuide.Top = 0.1f;
    }
    // A chooser set in a test captures that test's locals by reference, so it must not stay
    // installed for the next one.
    void TearDown() override { SetColorChooser({}); }

    AspectRatioSettings settings;
    bool solid = false;
};

TEST_F(AspectRatiosDialogTest, OkNeedsBothTrimValuesWhileTheTrimIsOn) {
    CAspectRatiosDlg dialog(settings, solid);
    EXPECT_TRUE(dialog.TrimXEdit()->text().isEmpty()); // 0 is shown blank
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    // The trim starts off in SetUp, so this click turns it on with both edits blank, which is what
    // takes OK away.
    QTest::mouseClick(dialog.TrimBox(), Qt::LeftButton);
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    QTest::keyClicks(dialog.TrimYEdit(), "7");
    EXPECT_FALSE(dialog.OkButton()->isEnabled()); // X still empty
    QTest::keyClicks(dialog.TrimXEdit(), "5");
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    dialog.TrimXEdit()->clear();
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    // X is still empty here: a blank value blocks OK only while the trim is on.
    QTest::mouseClick(dialog.TrimBox(), Qt::LeftButton);
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
}

TEST_F(AspectRatiosDialogTest, InheritedRowsStayInPlace) {
    CAspectRatiosDlg dialog(settings, solid);
    QTableWidget* grid = dialog.Grid();
    const struct {
        int row;
        bool remove, up, down;
    } cases[] = {
            {0, false, false, false}, // inherited: nothing offered
            {1, true, false, true},   // the first row below it cannot move up
            {2, true, true, false},   // the last row cannot move down
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, as the three checks below are the same for each
        // case.
        SCOPED_TRACE(c.row);
        grid->setCurrentCell(c.row, 0);
        EXPECT_EQ(dialog.RemoveButton()->isEnabled(), c.remove);
        EXPECT_EQ(dialog.UpButton()->isEnabled(), c.up);
        EXPECT_EQ(dialog.DownButton()->isEnabled(), c.down);
    }
    EXPECT_FALSE(grid->item(0, CAspectRatiosDlg::ColumnDescription)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(grid->item(1, CAspectRatiosDlg::ColumnX)->flags() & Qt::ItemIsEditable);

    // Square moves from row 2 to row 1 and the selection goes with it. Up is then disabled,
    // because one more step would put it above the inherited row 0.
    grid->setCurrentCell(2, 0);
    QTest::mouseClick(dialog.UpButton(), Qt::LeftButton);
    EXPECT_EQ(grid->item(1, CAspectRatiosDlg::ColumnDescription)->text(), "Square");
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_FALSE(dialog.UpButton()->isEnabled());
    EXPECT_EQ(grid->item(0, CAspectRatiosDlg::ColumnDescription)->text(), "Season 8x10");

    // The colour of an inherited row cannot be picked.
    int asked = 0;
    SetColorChooser([&](QWidget*, const QColor& initial, QColor& chosen) {
        ++asked;
        EXPECT_EQ(initial, QColor(255, 0, 0));
        chosen = QColor(0, 0, 255);
        return true;
    });
    dialog.PickColor(0);
    EXPECT_EQ(asked, 0);
    // The signal is emitted directly, so no cell position has to be worked out for a real double
    // click. Row 1 holds Square after the move above.
    emit grid->cellDoubleClicked(1, CAspectRatiosDlg::ColumnColor);
    EXPECT_EQ(asked, 1);
    // The stored number has red in its low byte and blue in its high one: QColor(0, 0, 255)
    // becomes 0xFF0000, just as the 0x0000FF from Ratio was offered as QColor(255, 0, 0).
    EXPECT_EQ(dialog.RowColor(1), 0xFF0000u);
}

// The second dialog starts from 3 ratios, adds one and removes Square, so 3 are left again: the
// inherited one, Wallet and Panorama. The count alone would not tell this from an unchanged
// record, hence the checks of the single entries.
TEST_F(AspectRatiosDialogTest, OkRebuildsTheRecordAndCancelLeavesIt) {
    {
        CAspectRatiosDlg dialog(settings, solid);
        QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
        dialog.reject();
    }
    EXPECT_EQ(settings.Ratios.Count(), 3);

    CAspectRatiosDlg dialog(settings, solid);
    QTableWidget* grid = dialog.Grid();
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->currentRow(), 3);
    grid->item(3, CAspectRatiosDlg::ColumnDescription)->setText("Panorama");
    // Only X is set; the Y of 1, the colour 0 and the checked state expected below are what the
    // Add button gave the new row.
    grid->item(3, CAspectRatiosDlg::ColumnX)->setData(Qt::EditRole, 3);
    grid->item(1, CAspectRatiosDlg::ColumnOn)->setCheckState(Qt::Unchecked);
    // Removing row 2 shifts Panorama from row 3 to row 2, so the edits addressed to row 3 have to
    // come before it.
    grid->setCurrentCell(2, 0);
    QTest::mouseClick(dialog.RemoveButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.TrimBox(), Qt::LeftButton);
    QTest::keyClicks(dialog.TrimXEdit(), "4");
    QTest::keyClicks(dialog.TrimYEdit(), "5");
    dialog.SolidButton()->setChecked(true);
    dialog.accept();

    ASSERT_EQ(settings.Ratios.Count(), 3);
    EXPECT_TRUE(settings.Ratios.At(0).Inherited);
    EXPECT_FALSE(settings.Ratios.At(1).IsOn);
    const AspectRatio& added = settings.Ratios.At(2);
    EXPECT_EQ(added.Description, "Panorama");
    EXPECT_EQ(added.X, 3);
    EXPECT_EQ(added.Y, 1);
    EXPECT_EQ(added.Color, 0u);
    EXPECT_TRUE(added.IsOn);
    EXPECT_TRUE(settings.ImageTrim.IsOn);
    EXPECT_EQ(settings.ImageTrim.X, 4);
    EXPECT_EQ(settings.ImageTrim.Y, 5);
    EXPECT_FLOAT_EQ(settings.HeadGuide.Top, 0.1f); // not the dialog's
    EXPECT_TRUE(solid);
}

TEST_F(AspectRatiosDialogTest, OkRefusesASideOfZeroOrLess) {
    ScopedReportCapture reports;
    CAspectRatiosDlg dialog(settings, solid);
    QTableWidget* grid = dialog.Grid();
    const struct {
        int row;
        int column;
        int value;
        const char* named;
    } cases[] = {
            {1, CAspectRatiosDlg::ColumnX, 0, "Wallet"},
            {2, CAspectRatiosDlg::ColumnY, -3, "Square"},
    };
    // One dialog serves both cases, since a refused OK leaves it usable. The values 0 and -3 stand
    // for the two kinds of side that are not greater than 0.
    for (const auto& c : cases) {
        grid->item(c.row, c.column)->setData(Qt::EditRole, c.value);
        // Drops the report of the previous case, so that the count of 1 below belongs to this one
        // alone.
        reports.Clear();
        dialog.accept();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.named;
        ASSERT_EQ(reports.Count(), 1) << c.named;
        EXPECT_EQ(reports.Reports()[0].text,
                  QStringLiteral("The sides of the aspect ratio \"%1\" must be greater than 0.").arg(c.named));
        EXPECT_EQ(grid->currentRow(), c.row);
        EXPECT_EQ(grid->currentColumn(), c.column);
        EXPECT_EQ(settings.Ratios.At(1).X, 2); // the record is left as it was
        // Puts a valid side back, so the next case has a single bad cell and the last accept has
        // none. For Wallet this is 1 and not its former 2, which is why X is 1 at the end.
        grid->item(c.row, c.column)->setData(Qt::EditRole, 1);
    }
    reports.Clear();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(reports.Count(), 0);
    EXPECT_EQ(settings.Ratios.At(1).X, 1);
}

} // namespace
