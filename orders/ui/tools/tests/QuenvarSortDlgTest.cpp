// The sort dialog over a copy of the keys, and Ctrl+J's re-sort.
#include "orders/ui/tools/QuenvarSortDlg.h"

#include "base/ui/ModalDialog.h"
#include "controls/lists/MenuList.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarSettings.h"
#include "orders/engine/tests/db/EngineFixture.h"

#include <QRadioButton>
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The rows cover one case each: a known placeholder, one the type lacks, an empty one and a second
// known one. The flag is set to 7 so that a dialog that reset it would be noticed.
QuenvarSortKeys Keys() {
    QuenvarSortKeys keys;
    keys.flag = 7;
    keys.keys[0] = {QuenvarSortJob, QStringLiteral("{name}"), false};
    keys.keys[1] = {QuenvarSortOrder, QStringLiteral("{nothing}"), true};
    keys.keys[2] = {QuenvarSortPackage, QString(), true};
    keys.keys[3] = {QuenvarSortCustomer, QStringLiteral("{key}"), false};
    return keys;
}

TEST(QuenvarSortDlg, ShowsTheKeysAndKeepsWhatItDoesNotEdit) {
    CQuenvarSortDlg dialog(Keys());
    EXPECT_EQ(dialog.windowTitle(), "Orders Sort");
    EXPECT_EQ(dialog.FieldPicker(0)->GetCurSelText(), "Job name");
    EXPECT_TRUE(dialog.Descending(0)->isChecked());
    EXPECT_EQ(dialog.FieldPicker(1)->GetCurSelText(), "");                 // a placeholder the type lacks
    EXPECT_EQ(dialog.FieldPicker(2)->GetCurSelText(), "Ordered sequence"); // empty: the first
    // Accepting writes the rows back into the dialog's own copy of the keys, which the checks
    // below read.
    dialog.accept();
    const QuenvarSortKeys& keys = dialog.Keys();
    EXPECT_EQ(keys.flag, 7);
    EXPECT_EQ(keys.keys[0].by, "{name}");
    EXPECT_FALSE(keys.keys[0].ascending);
    EXPECT_EQ(keys.keys[1].type, QuenvarSortOrder);
    // Row 1 showed no field because "{nothing}" is unknown to its type, so an empty placeholder is
    // stored while the type stays.
    EXPECT_EQ(keys.keys[1].by, "");
    // Row 2 came in empty and showed the first field, so accepting stores that field's
    // placeholder: "" turns into "{index}".
    EXPECT_EQ(keys.keys[2].by, "{index}");
    EXPECT_EQ(keys.keys[3].type, QuenvarSortCustomer);
    EXPECT_EQ(keys.keys[3].by, "{key}");
    EXPECT_FALSE(keys.keys[3].ascending);
}

TEST(QuenvarSortDlg, NoneInTheFirstRowDisablesTheRowsBelow) {
    CQuenvarSortDlg dialog(Keys());
    dialog.SelectType(0, QuenvarSortNone);
    EXPECT_FALSE(dialog.FieldPicker(0)->isEnabled());
    // The loop starts at 1 because the first row's type picker is the way back out of "[none]".
    for (int row = 1; row < CQuenvarSortDlg::kRows; ++row) {
        EXPECT_FALSE(dialog.TypePicker(row)->isEnabled());
        EXPECT_FALSE(dialog.FieldPicker(row)->isEnabled());
        EXPECT_EQ(dialog.FieldPicker(row)->GetCount(), 0);
        EXPECT_FALSE(dialog.Ascending(row)->isChecked() || dialog.Descending(row)->isChecked());
    }
    // A type in the first row opens the next row's type picker again, but the lower rows do not
    // get their old types back: row 1 is still "[none]" on accept.
    dialog.SelectType(0, QuenvarSortFolder);
    EXPECT_TRUE(dialog.TypePicker(1)->isEnabled());
    EXPECT_EQ(dialog.FieldPicker(0)->GetCurSelText(), "Folder key");
    dialog.accept();
    EXPECT_EQ(dialog.Keys().keys[0].type, QuenvarSortFolder);
    EXPECT_EQ(dialog.Keys().keys[0].by, "{key}");
    EXPECT_TRUE(dialog.Keys().keys[0].ascending); // "[none]" cleared the direction
    EXPECT_EQ(dialog.Keys().keys[1].type, QuenvarSortNone);
    EXPECT_EQ(dialog.Keys().keys[1].by, "");
}

class SortCommandDb : public EngineFixture {};

TEST_F(SortCommandDb, OkSortsTheQueueByTheEditedKeys) {
    CQuenvar engine(connection);
    QuenvarOrderTree tree;
    ASSERT_TRUE(QuenvarDetailColumns(connection).LoadOrders(JobOrders(), true, QuenvarNotesFilter(), tree));
    // The engine takes over the loaded tree; the local one must not be used after the move.
    engine.ReplaceTree(std::move(tree));
    // The dialog run changes the shared settings, so the old keys are kept here and restored on
    // the last line.
    const QuenvarSortKeys saved = TheQuenvarSettings().SortKeys;
    QuenvarSortKeys keys;
    keys.keys[0] = {QuenvarSortOrder, QStringLiteral("{key}"), true};
    engine.SetSort(keys);
    engine.SortItems();
    const QStringList ascending = engine.SortedItemKeys();
    // With fewer than two items a reversed sort would give the same list, and the comparison at
    // the end would prove nothing.
    ASSERT_GE(ascending.size(), 2);

    ScopedAnsweredModalDialogs answered;
    // RunQuenvarSortDialog does not return until the dialog is closed, so the answer is queued
    // beforehand. The timer fires once the dialog's event loop runs, finds the dialog among the
    // top-level windows, turns the first key to descending and accepts.
    QTimer::singleShot(0, [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<CQuenvarSortDlg*>(window)) {
                dialog->Descending(0)->setChecked(true);
                dialog->accept();
            }
    });
    ASSERT_TRUE(RunQuenvarSortDialog(engine, nullptr));
    EXPECT_FALSE(TheQuenvarSettings().SortKeys.keys[0].ascending);
    // The same items are sorted again without another SetSort here, so a changed order shows that
    // the edited keys reached the engine.
    engine.SortItems();
    EXPECT_NE(engine.SortedItemKeys(), ascending);
    TheQuenvarSettings().SortKeys = saved;
}

} // namespace
