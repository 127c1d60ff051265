// The grid's keyboard and mouse: focus moves by key, Tab past read-only
// cells while editing, row selection by click, Ctrl and Shift, check boxes
// and owner-drawn cells, clicks that edit, column sizing, the auto-scroll
// timer and the title tip.
#include "GridTestSupport.h"

#include "controls/grid/GridConversions.h"
#include "controls/grid/InPlaceEditBase.h"
#include "controls/grid/TitleTip.h"

#include <QClipboard>
#include <QDialog>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

class GridInput : public ShownGrid {
protected:
    CInPlaceEditBase* Editor() const { return qobject_cast<CInPlaceEditBase*>(Focus()); }
};

TEST_F(GridInput, KeysMoveTheFocusWithinTheNonFixedCells) {
    Make(6, 4, 1); // rows 1-5 and columns 1-3 move
    grid.SetEditable(false);
    grid.SetRowHeight(3, 0);
    const struct {
        GridCellId from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        GridCellId to;
    } cases[] = {
            {{1, 1}, Qt::Key_Tab, {}, {1, 2}},
            {{1, 3}, Qt::Key_Tab, {}, {2, 1}},
            {{5, 3}, Qt::Key_Tab, {}, {5, 3}}, // the last cell keeps the focus
            {{2, 1}, Qt::Key_Backtab, Qt::ShiftModifier, {1, 3}},
            {{1, 1}, Qt::Key_Backtab, Qt::ShiftModifier, {1, 1}}, // so does the first
            {{2, 2}, Qt::Key_Left, {}, {2, 1}},
            {{2, 1}, Qt::Key_Left, {}, {2, 1}},
            {{2, 3}, Qt::Key_Right, {}, {2, 3}},
            {{1, 2}, Qt::Key_Up, {}, {1, 2}},
            {{2, 2}, Qt::Key_Down, {}, {4, 2}}, // past the closed row 3
            {{5, 2}, Qt::Key_Down, {}, {5, 2}},
            {{2, 2}, Qt::Key_Home, {}, {2, 1}},
            {{2, 2}, Qt::Key_End, {}, {2, 3}},
            {{4, 2}, Qt::Key_Home, Qt::ControlModifier, {1, 2}},
            {{1, 2}, Qt::Key_End, Qt::ControlModifier, {5, 2}},
            {{2, 2}, Qt::Key_PageDown, {}, {5, 2}}, // nothing to scroll: to the last row
            {{4, 2}, Qt::Key_PageUp, {}, {1, 2}},
    };
    for (const auto& c : cases) {
        grid.SetFocusCell(c.from.row, c.from.column);
        QTest::keyClick(&grid, c.key, c.modifiers);
        EXPECT_EQ(FocusCell(), c.to) << c.from.row << "," << c.from.column << " key " << std::hex << c.key;
    }
}

TEST_F(GridInput, TabFromAnEditorPassesReadOnlyCellsAndEditsTheNextEditableOne) {
    Make(4, 3);
    for (const int row : {1, 3})
        for (const int column : {1, 2})
            grid.SetItemReadOnly(row, column);
    grid.SetFocusCell(1, 0);
    QTest::keyClick(&grid, 'x');
    ASSERT_NE(Editor(), nullptr);
    QTest::keyClick(Editor(), Qt::Key_Tab);
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("x"));
    EXPECT_EQ(FocusCell(), (GridCellId{2, 0}));
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->GetRow(), 2);
    EXPECT_EQ(Editor()->GetColumn(), 0);

    // From the last editable cell the focus stops on the grid's last cell, with no editor.
    QTest::keyClick(Editor(), Qt::Key_Escape);
    Flush();
    grid.SetFocusCell(3, 0);
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_NE(Editor(), nullptr);
    QTest::keyClick(Editor(), Qt::Key_Tab);
    Flush();
    EXPECT_EQ(FocusCell(), (GridCellId{3, 2}));
    EXPECT_EQ(Focus(), &grid);
    EXPECT_TRUE(grid.findChildren<CInPlaceEditBase*>().empty());
}

TEST_F(GridInput, TypingOnAReadOnlyCellDoesNothing) {
    Make(3, 2);
    grid.SetItemReadOnly(1, 0);
    grid.SetFocusCell(1, 0);
    log.clear();
    QTest::keyClick(&grid, 'a');
    EXPECT_EQ(Focus(), &grid);
    EXPECT_TRUE(Only(log, {GRIDN_BEGINEDIT}).empty());
}

TEST_F(GridInput, AKeyWithoutAFocusCellIsOnlyReported) {
    Make(3, 2);
    grid.SetItemText(1, 0, QStringLiteral("cell"));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    std::vector<int> keys;
    QObject::connect(&grid, &CGridCtrl::notify, [&keys](const NMHDR& record) {
        if (record.code == GRIDN_KEYDOWN)
            keys.push_back(static_cast<const GRID_KEY_NOTIFY&>(record).key);
    });
    log.clear();
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Down, Qt::Key_Control, Qt::Key_C}));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(FocusCell(), (GridCellId{-1, -1}));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(GridInput, ShiftDownExtendsTheRowsOnlyWhereSeveralMayBeSelected) {
    Make(5, 2);
    grid.SetListMode(true);
    Click(1, 0);
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(), (std::set<int>{1, 2}));
    EXPECT_EQ(grid.GetSelectedRowRange(), std::make_pair(1, 2));

    grid.SetSingleRowSelection(true);
    Click(1, 0);
    log.clear();
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(), (std::set<int>{2}));
    EXPECT_EQ(Only(log, {GRIDN_ROWSELCHANGING, GRIDN_ROWSELCHANGED}),
              (std::vector<RecordedNotify>{{GRIDN_ROWSELCHANGING, 2, -1, 1, -1}, {GRIDN_ROWSELCHANGED, 2, -1, 1, -1}}));
}

TEST_F(GridInput, CtrlClickAddsAndRemovesSingleRows) {
    Make(5, 2);
    grid.SetListMode(true);
    grid.SelectRow(3); // nothing clicked yet: the row alone, not all rows above it
    EXPECT_EQ(SelectedRows(), (std::set<int>{3}));
    Click(1, 0);
    Click(3, 0, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (std::set<int>{1, 3}));
    log.clear();
    Click(1, 1, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (std::set<int>{3}));
    EXPECT_EQ(Only(log, {GRIDN_ROWSELCHANGING, GRIDN_ROWSELCHANGED, GRIDN_SELCHANGED}),
              (std::vector<RecordedNotify>{{GRIDN_ROWSELCHANGING, 1, -1, -1, -1},
                                           {GRIDN_ROWSELCHANGED, 1, -1, -1, -1},
                                           {GRIDN_SELCHANGED, -1, -1, -1, -1}}));
    // Shift extends from the last cell clicked without it.
    Click(4, 0, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(), (std::set<int>{1, 2, 3, 4}));
    // A row alone, from the program.
    grid.SelectRow(2, true);
    EXPECT_EQ(SelectedRows(), (std::set<int>{2}));
    EXPECT_EQ(FocusCell(), (GridCellId{2, -1}));
}

TEST_F(GridInput, CheckBoxesToggleOnAClickAndExpandersOnPlusAndMinus) {
    Make(4, 2);
    grid.SetEditOnClick(true);
    grid.SetItemKind(1, 1, GRID_KIND_CHECK);
    grid.SetItemVariant(1, 1, Variant::FromBool(false));
    grid.SetItemKind(2, 1, GRID_KIND_CHECK); // empty: no box
    grid.SetItemKind(3, 1, GRID_KIND_EXPANDER);
    grid.SetItemVariant(3, 1, Variant::FromBool(false));
    Click(1, 1);
    EXPECT_TRUE(BoolOfValue(grid.GetItemVariant(1, 1)).value_or(false));
    EXPECT_TRUE(grid.GetItemState(1, 1) & GRID_STATE_MODIFIED);
    EXPECT_EQ(Only(log, {GRIDN_BEGINEDIT, GRIDN_ENDEDIT}),
              (std::vector<RecordedNotify>{{GRIDN_BEGINEDIT, 1, 1, -1, -1}, {GRIDN_ENDEDIT, 1, 1, -1, -1}}));
    log.clear();
    Click(2, 1);
    EXPECT_EQ(grid.GetItemVariant(2, 1).vt, VT_EMPTY);
    EXPECT_TRUE(Only(log, {GRIDN_BEGINEDIT, GRIDN_ENDEDIT}).empty());

    grid.SetFocusCell(3, 1);
    const struct {
        char typed;
        bool open;
        std::size_t edits;
    } keys[] = {{'+', true, 1}, {'+', true, 0}, {'x', true, 0}, {'-', false, 1}, {' ', true, 1}};
    for (const auto& k : keys) {
        log.clear();
        QTest::keyClick(&grid, k.typed);
        EXPECT_EQ(BoolOfValue(grid.GetItemVariant(3, 1)).value_or(false), k.open) << k.typed;
        EXPECT_EQ(Only(log, {GRIDN_ENDEDIT}).size(), k.edits) << k.typed;
    }
}

TEST_F(GridInput, SpaceOnAnOwnerDrawnCellOnlyBeginsEditing) {
    Make(3, 2);
    grid.SetItemKind(1, 1, GRID_KIND_OWNERDRAW);
    grid.SetFocusCell(1, 1);
    log.clear();
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(Only(log, {GRIDN_BEGINEDIT, GRIDN_ENDEDIT}),
              (std::vector<RecordedNotify>{{GRIDN_BEGINEDIT, 1, 1, -1, -1}}));
    EXPECT_EQ(Focus(), &grid);
}

TEST_F(GridInput, ASecondClickOnTheFocusCellOrADoubleClickEdits) {
    Make(3, 2);
    QSignalSpy clicked(&grid, &CGridCtrl::clicked);
    Click(1, 0);
    EXPECT_EQ(Focus(), &grid);
    EXPECT_EQ(Only(log, {NM_CLICK}), (std::vector<RecordedNotify>{{NM_CLICK, 1, 0, -1, -1}}));
    Click(1, 0);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->GetRow(), 1);
    QTest::keyClick(Editor(), Qt::Key_Escape);
    Flush();
    DoubleClick(Centre(2, 1));
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->GetRow(), 2);
    EXPECT_EQ(Editor()->GetColumn(), 1);
    QApplication::processEvents();
    EXPECT_GE(clicked.count(), 3); // posted after each release on a cell
}

TEST_F(GridInput, DraggingAHeadingDividerResizesTheColumn) {
    Make(3, 3);
    grid.SetAllowColumnResize(true);
    grid.SetItemText(1, 1, QStringLiteral("a rather long text for this column"));
    const QPoint divider(199, 10); // the right edge of column 1 in the heading
    MoveMouse(divider);
    EXPECT_EQ(grid.GetMouseMode(), GRID_MOUSE_OVER_COLUMN_DIVIDER);
    EXPECT_EQ(grid.viewport()->cursor().shape(), Qt::SplitHCursor);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, divider);
    EXPECT_EQ(grid.GetMouseMode(), GRID_MOUSE_SIZING_COLUMN);
    MoveMouse(QPoint(160, 10), Qt::LeftButton);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, QPoint(160, 10));
    EXPECT_EQ(grid.GetColumnWidth(1), 60);
    EXPECT_EQ(grid.GetMouseMode(), GRID_MOUSE_OVER_COLUMN_DIVIDER); // the pointer is at the new edge
    // Near a column's left edge the divider is the one before it; a double
    // click there fits the column to its texts.
    MoveMouse(QPoint(161, 10));
    DoubleClick(QPoint(161, 10));
    EXPECT_GT(grid.GetColumnWidth(1), 100);
}

TEST_F(GridInput, HoldingTheButtonBelowTheRowsMovesTheFocusDown) {
    Make(8, 2);
    grid.resize(grid.width(), 24 * 4);
    grid.SetListMode(true);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, Centre(1, 0));
    MoveMouse(QPoint(50, grid.viewport()->height() + 20), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return FocusCell().row > 2; }, 60000));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, QPoint(50, grid.viewport()->height() + 20));
}

TEST_F(GridInput, TheTitleTipShowsOnlyTextsThatDoNotFit) {
    Make(3, 2);
    grid.SetItemText(1, 0, QStringLiteral("short"));
    grid.SetItemText(2, 0, QStringLiteral("a text far too long to fit into one hundred pixels"));
    MoveMouse(Centre(2, 0));
    CTitleTip* tip = grid.viewport()->findChild<CTitleTip*>();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    MoveMouse(Centre(1, 0));
    EXPECT_FALSE(tip->isVisible());
    MoveMouse(Centre(2, 0));
    EXPECT_TRUE(tip->isVisible());
    grid.OnVScroll(SB_LINEDOWN);
    EXPECT_FALSE(tip->isVisible());
}

TEST_F(GridInput, EnterAndEscapeInADialogAreTheDialogs) {
    QDialog dialog;
    auto* inDialog = new CGridCtrl(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(inDialog);
    inDialog->SetColumnCount(2);
    inDialog->SetRowCount(3);
    inDialog->SetFixedRowCount(1);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    inDialog->SetFocusCell(1, 0);
    inDialog->setFocus();
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    QTest::keyClick(inDialog, Qt::Key_Return);
    EXPECT_EQ(Focus(), inDialog); // no editor
    QTest::keyClick(inDialog, Qt::Key_Escape);
    EXPECT_EQ(rejected.count(), 1);
}

} // namespace
