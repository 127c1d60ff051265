// The cut marks dialog offscreen: typed marks, units, flags, a bad offset,
// and the marks through OK, Save and reopening a template.
#include "base/errors/ErrorReport.h"
#include "designer/ui/dialogs/DesignCutMarksDlg.h"
#include "templates/DesignKinds.h"
#include "templates/DesignLoader.h"
#include "templates/DesignSource.h"
#include "templates/DesignTemplate.h"
#include "designer/ui/dialogs/tests/DialogControls.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Column 0 holds the offset as text, column 1 the check box for Hard.
QTableWidget* Grid(QWidget& dialog) {
    return Control<QTableWidget>(dialog, 3195);
}

// Types an offset into a new row (as the operator does after New).
void AddMark(QWidget& dialog, const QString& offset) {
    // The new row is appended, so the last row is the one to fill.
    Control<QPushButton>(dialog, 3196)->click();
    QTableWidget* grid = Grid(dialog);
    grid->item(grid->rowCount() - 1, 0)->setText(offset);
}

// Finds the entry by its stored units value, not its position, and sends activated by hand because
// setCurrentIndex does not.
void ChooseUnits(QWidget& dialog, int units) {
    auto* box = Control<QComboBox>(dialog, 3198);
    box->setCurrentIndex(box->findData(units));
    emit box->activated(box->currentIndex());
}

// The values in a mark's braces are its offset, Hard and SecondFlag, in that order. The direction
// keeps its default.
CCutMarks Marks(int units, std::initializer_list<CutMark> marks) {
    CCutMarks result;
    result.units = units;
    result.marks = QVector<CutMark>(marks);
    return result;
}

// Typed as 5, 2, 8 and stored as 2, 5, 8: the rows keep the typing order and sorting shows in the
// result.
TEST(CutMarksDialog, TypedMarksAreStoredSortedAndNewOnesAreHard) {
    CDesignCutMarksDlg dialog(CCutMarks{});
    EXPECT_EQ(Grid(dialog)->rowCount(), 0);
    EXPECT_FALSE(Control<QPushButton>(dialog, 3197)->isEnabled());
    for (const char* offset : {"5", "2", "8"})
        AddMark(dialog, QString::fromLatin1(offset));
    EXPECT_TRUE(Control<QPushButton>(dialog, 3197)->isEnabled()) << "the new row is selected";
    EXPECT_EQ(Grid(dialog)->item(2, 1)->checkState(), Qt::Checked);
    // Chooses the other direction, so alongHorizontal must come back false.
    Control<QRadioButton>(dialog, 3194)->click();
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const CCutMarks& marks = dialog.CutMarks();
    ASSERT_EQ(marks.marks.size(), 3);
    EXPECT_EQ(marks.marks[0].Offset, 2);
    EXPECT_EQ(marks.marks[1].Offset, 5);
    EXPECT_EQ(marks.marks[2].Offset, 8);
    EXPECT_TRUE(marks.marks[0].Hard);
    EXPECT_FALSE(marks.alongHorizontal);
}

TEST(CutMarksDialog, MillimetresSurviveOkAndARoundTripThroughInchesWithTheirFlags) {
    const CCutMarks original = Marks(pmvImage::UnitsMillimetre, {{10.125, false, true}, {25.4, true, true}});
    {
        CDesignCutMarksDlg dialog(original);
        // The cell shows 10.13 while the mark holds 10.125. OK must therefore not read the offset
        // back from a cell nobody edited.
        EXPECT_EQ(Grid(dialog)->item(0, 0)->text(), QStringLiteral("10.13"));
        dialog.accept();
        EXPECT_EQ(dialog.CutMarks(), original) << "an untouched mark keeps its offset";
        EXPECT_TRUE(dialog.CutMarks().marks[0].SecondFlag && dialog.CutMarks().marks[1].SecondFlag);
    }
    CDesignCutMarksDlg dialog(original);
    // 25.4 mm is exactly 1.000 inch. The other mark is the hard one: 10.125 mm shows as 0.399
    // inch, and reading that text back would give 10.1346 mm. The 10.125 expected below needs the
    // full value to be carried through both changes.
    ChooseUnits(dialog, pmvImage::UnitsInch);
    EXPECT_EQ(Grid(dialog)->item(1, 0)->text(), QStringLiteral("1.000"));
    ChooseUnits(dialog, pmvImage::UnitsMillimetre);
    EXPECT_EQ(Grid(dialog)->item(1, 0)->text(), QStringLiteral("25.40"));
    dialog.accept();
    const CCutMarks& marks = dialog.CutMarks();
    ASSERT_EQ(marks.marks.size(), 2);
    EXPECT_DOUBLE_EQ(marks.marks[0].Offset, 10.125);
    EXPECT_DOUBLE_EQ(marks.marks[1].Offset, 25.4);
    EXPECT_FALSE(marks.marks[0].Hard);
    EXPECT_TRUE(marks.marks[0].SecondFlag && marks.marks[1].SecondFlag);
    EXPECT_EQ(marks.units, pmvImage::UnitsMillimetre);
}

TEST(CutMarksDialog, AnOffsetThatIsNoNumberIsReportedAndTheDialogStaysOpen) {
    CDesignCutMarksDlg dialog(CCutMarks{});
    AddMark(dialog, QStringLiteral("abc"));
    // Collects the reports so that they can be counted here.
    ScopedReportCapture reports;
    dialog.accept();
    EXPECT_EQ(reports.Count(), 1);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // A change of units has to convert the offsets, so the same bad text is reported a second
    // time. The units and the box must then both stay at inches.
    ChooseUnits(dialog, pmvImage::UnitsMillimetre);
    EXPECT_EQ(reports.Count(), 2);
    EXPECT_EQ(dialog.ShownUnits(), pmvImage::UnitsInch) << "the units stay";
    EXPECT_EQ(Control<QComboBox>(dialog, 3198)->currentData().toInt(), pmvImage::UnitsInch);
}

TEST(CutMarksDialog, MarksSurviveSaveAndReopening) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("marks.plt"));
    auto design = NewDesignTemplate(DesignKindPackLayout);
    CDesignCutMarksDlg dialog(design->GetCutMarks());
    // The units are changed before the mark is added, so 12.75 is typed as millimetres and needs
    // no conversion.
    ChooseUnits(dialog, pmvImage::UnitsMillimetre);
    AddMark(dialog, QStringLiteral("12.75"));
    dialog.accept();
    design->SetCutMarks(dialog.CutMarks());
    EXPECT_TRUE(design->IsModified());
    design->SaveFileTo(path);

    const auto reopened = OpenDesignTemplateFile(DesignSource::FromFile(path), false, true);
    ASSERT_TRUE(reopened);
    const CCutMarks& marks = reopened->GetCutMarks();
    ASSERT_EQ(marks.marks.size(), 1);
    // An exact comparison is possible because 12.75 has an exact binary form.
    EXPECT_EQ(marks.marks[0].Offset, 12.75);
    EXPECT_EQ(marks.units, pmvImage::UnitsMillimetre);
}

} // namespace
