// The LUT list dialog offscreen: New, a name and OK add an entry with a new
// 22-character id and the edited curves; the move buttons follow the row;
// rows keep their own entries when moved; Cancel leaves the list alone. And
// the curves behind the editor give back any table exactly.
#include "render/ui/LutListDialog.h"

#include "render/colour/LutList.h"
#include "render/ui/LutCurveEditor.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// An identity table changed at one place, red input 128. That single value identifies the entry
// later, whatever row it has moved to.
LutEntry Entry(const QString& id, const QString& name, std::uint8_t redAt128) {
    LutEntry entry;
    entry.Id = id;
    entry.Name = name;
    pmvImage::LutValues values = pmvImage::LutValues::identity();
    values.curves[LutCurves::kRed][128] = redAt128;
    entry.GetObject()->setValues(values);
    return entry;
}

// Goes through the grid's current index, so the buttons and the curve editor follow as they do for
// a user.
void SelectRow(CLUTsDlg& dialog, int row) {
    dialog.Grid()->setCurrentIndex(dialog.Grid()->model()->index(row, 0));
}

TEST(LutListDialog, NewNamedEntryGetsANewIdAndTheEditedCurves) {
    LutList list;
    CLUTsDlg dialog(list, true, QString());
    EXPECT_FALSE(dialog.RemoveButton()->isEnabled());
    EXPECT_FALSE(dialog.Editor()->isEnabled());

    dialog.NewButton()->click();
    // The cast gives null when the row has no editor or one of another type, and the assertion
    // below then stops the test before `name` is used.
    auto* name = qobject_cast<QLineEdit*>(dialog.Grid()->indexWidget(dialog.Grid()->currentIndex()));
    ASSERT_NE(name, nullptr) << "the new row's name is being edited";
    name->setText(QStringLiteral("Warm prints"));
    // The only row is both the first and the last, so it can move neither way.
    EXPECT_FALSE(dialog.UpButton()->isEnabled());
    EXPECT_FALSE(dialog.DownButton()->isEnabled());
    EXPECT_TRUE(dialog.RemoveButton()->isEnabled());
    // The name's editor is still open at this point, so accept() has to take over both the
    // unfinished name and the curves.
    dialog.Editor()->curves().AddPoint(LutCurves::kRed, QPoint(128, 200));
    dialog.accept();

    ASSERT_EQ(list.Entries().size(), 1u);
    const LutEntry& made = list.Entries()[0];
    EXPECT_EQ(made.Id.size(), 22);
    EXPECT_EQ(made.Name, QStringLiteral("Warm prints"));
    EXPECT_EQ(made.EntryMode, LutEntry::kLevelsMode);
    ASSERT_FALSE(made.IsEmpty());
    EXPECT_EQ(made.Object->mode(), 2);
    EXPECT_EQ(made.Object->values().curves[LutCurves::kRed][128], 200);
    // Green keeps its identity value, so the point went into the red curve alone.
    EXPECT_EQ(made.Object->values().curves[LutCurves::kGreen][128], 128);
    EXPECT_EQ(dialog.SelectedId(), made.Id);
    EXPECT_TRUE(list.IsEdited());
}

TEST(LutListDialog, MovedRowsKeepTheirEntriesAndCancelKeepsTheList) {
    LutList list;
    list.SetEntries({Entry(QStringLiteral("a"), QStringLiteral("First"), 10),
                     Entry(QStringLiteral("b"), QStringLiteral("Second"), 20),
                     Entry(QStringLiteral("c"), QStringLiteral("Third"), 30)});
    {
        // The id given to the dialog picks the row it opens on: "b" is row 1.
        CLUTsDlg dialog(list, false, QStringLiteral("b"));
        EXPECT_EQ(dialog.Grid()->currentIndex().row(), 1);
        SelectRow(dialog, 0);
        EXPECT_FALSE(dialog.UpButton()->isEnabled());
        EXPECT_TRUE(dialog.DownButton()->isEnabled());
        SelectRow(dialog, 2);
        EXPECT_TRUE(dialog.UpButton()->isEnabled());
        EXPECT_FALSE(dialog.DownButton()->isEnabled());
        // Edit the curves of the second, then cancel.
        SelectRow(dialog, 1);
        dialog.Editor()->curves().AddPoint(LutCurves::kRed, QPoint(128, 99));
        // Leaving the row makes the dialog take in the edited curves before it is cancelled; the
        // list itself must still hold 20, not 99.
        SelectRow(dialog, 0);
        dialog.reject();
    }
    EXPECT_EQ(list.Entries()[1].Object->values().curves[LutCurves::kRed][128], 20);

    CLUTsDlg dialog(list, false, QString());
    SelectRow(dialog, 0);
    dialog.Editor()->curves().AddPoint(LutCurves::kRed, QPoint(128, 11)); // still on the first row
    // Two moves turn First, Second, Third into Second, First, Third and then Second, Third, First.
    // The selection moves along with the entry, so the second click moves First again. Row 0 is
    // then Second, which is removed.
    dialog.DownButton()->click();
    EXPECT_EQ(dialog.Grid()->currentIndex().row(), 1);
    dialog.DownButton()->click();
    SelectRow(dialog, 0);
    dialog.RemoveButton()->click();
    dialog.accept();
    ASSERT_EQ(list.Entries().size(), 2u);
    EXPECT_EQ(list.Entries()[0].Name, QStringLiteral("Third"));
    EXPECT_EQ(list.Entries()[0].Object->values().curves[LutCurves::kRed][128], 30);
    EXPECT_EQ(list.Entries()[1].Name, QStringLiteral("First"));
    EXPECT_EQ(list.Entries()[1].Id, QStringLiteral("a"));
    // The edit made in row 0 before the moves has gone with its entry to the end; had it stayed
    // with the row, this would be 10.
    EXPECT_EQ(list.Entries()[1].Object->values().curves[LutCurves::kRed][128], 11);
}

TEST(LutCurves, PointsGiveBackAnyTableAndKeepTheirEnds) {
    LutCurves curves;
    EXPECT_EQ(curves.Points(LutCurves::kMaster).size(), 2);
    pmvImage::LutValues values;
    // A fixed seed, so every run tests the same table.
    QRandomGenerator random(37);
    for (auto& curve : values.curves) {
        int level = 0;
        for (int i = 0; i < 256; ++i) {
            // bounded(7) gives 0 to 6, so each step is between -2 and 4. The curve climbs by about
            // 1 a step but also dips, and the clamp keeps it within a byte.
            level = std::clamp(level + int(random.bounded(7)) - 2, 0, 255);
            curve[i] = std::uint8_t(level);
        }
    }
    curves.SetValues(values);
    EXPECT_EQ(curves.Values().toBytes(), values.toBytes());
    // Setting a table replaces the points as well: the many needed for the random one shrink to
    // the two ends of a straight line.
    curves.SetValues(pmvImage::LutValues::identity());
    EXPECT_EQ(curves.Points(LutCurves::kBlue).size(), 2);

    const int added = curves.AddPoint(LutCurves::kBlue, QPoint(100, 400)); // level clamped
    EXPECT_EQ(curves.Points(LutCurves::kBlue)[added], QPoint(100, 255));
    curves.MovePoint(LutCurves::kBlue, 0, QPoint(50, 30)); // an end keeps its input
    EXPECT_EQ(curves.Points(LutCurves::kBlue)[0], QPoint(0, 30));
    // The point at 100 is asked to go to 300 but stops at 254, one short of the end point at 255,
    // so the inputs stay distinct and in order.
    curves.MovePoint(LutCurves::kBlue, added, QPoint(300, 10)); // not past its neighbour
    EXPECT_EQ(curves.Points(LutCurves::kBlue)[added], QPoint(254, 10));
    // An end point cannot be removed, so the two ends and the added point remain; the added one
    // can, which leaves two.
    curves.RemovePoint(LutCurves::kBlue, 0);
    EXPECT_EQ(curves.Points(LutCurves::kBlue).size(), 3);
    curves.RemovePoint(LutCurves::kBlue, added);
    EXPECT_EQ(curves.Points(LutCurves::kBlue).size(), 2);
}

} // namespace
