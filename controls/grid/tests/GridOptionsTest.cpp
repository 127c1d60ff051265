// The grid's options that no screen turns on: sorting by a click on a
// heading, the trailing new row, dropping text and starting drags, resizing
// rows, and printing.
#include "GridTestSupport.h"

#include "controls/grid/TitleTip.h"

#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <functional>

namespace {

// Drives the grid's optional behaviour mainly as a user would, with simulated clicks, keys and
// mouse moves, and calls the drop and print methods directly. The fixtures build on a shown grid
// and a log of its notifications: one fills a small table to sort, the other prepares a list for
// dragging. After each step the tests read the mouse mode, selection, focus, texts or log. The log
// keeps growing until it is cleared, so steps that count notifications clear it first. Printing is
// tested on a grid of its own.
class SortByHeading : public ShownGrid {
protected:
    void SetUp() override {
        Make(5, 4);
        grid.SetListMode(true);
        grid.SetSortOnHeaderClick(true);
        const char* texts[4][4] = {
                {"b", "2", "x", "q"}, {"a", "3", "y", "p"}, {"d", "1", "y", "s"}, {"c", "2", "z", "r"}};
        // The table goes in one row lower because row 0 holds the headings. Column 1 has "2" twice
        // and column 2 has "y" twice, so the sorts have ties to settle.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                grid.SetItemText(row + 1, column, QString::fromLatin1(texts[row][column]));
        for (int column = 0; column < 4; ++column)
            grid.SetItemText(0, column, QStringLiteral("H%1").arg(column));
    }
    // Joins the texts below the heading into one string, which shows the order of the rows at a
    // glance: "badc" for column 0 before any sort.
    QString Column(int column) const {
        QString texts;
        for (int row = 1; row < grid.GetRowCount(); ++row)
            texts += grid.GetItemText(row, column);
        return texts;
    }
    QStringList Markers() const {
        QStringList markers;
        for (int column = 0; column < 4; ++column)
            markers << grid.SortMarker(column);
        return markers;
    }
};

// A marker shows a key's direction, ">" for ascending and "<" for descending, and then its rank.
// The steps build on each other. A Shift click on column 2 sorts it downwards at once: z (c), the
// two y (a, d), x (b) gives "cadb". Ctrl then adds column 3 to order the two y rows, and flipping
// that key swaps them to "cdab".
TEST_F(SortByHeading, ClicksSortAndMarkTheHeadingsAsTheKeysSay) {
    const struct {
        const char* name;
        int column;
        Qt::KeyboardModifiers keys;
        QStringList markers;
        const char* column0; // the rows' order, by their first column
    } steps[] = {
            {"plain click", 1, {}, {"", " >1", "", ""}, "dbca"}, // ties of "2" broken by column 0: b before c
            {"the same again", 1, {}, {"", " <1", "", ""}, "abcd"},
            {"Shift on another", 2, Qt::ShiftModifier, {"", "", " <1", ""}, "cadb"},
            {"Ctrl adds a key", 3, Qt::ControlModifier, {"", "", " <1", " >2"}, "cadb"},
            {"Ctrl on the last key flips it", 3, Qt::ControlModifier, {"", "", " <1", " <2"}, "cdab"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Emptied for each step, so the two notifications counted below belong to this click
        // alone.
        log.clear();
        Click(0, step.column, step.keys);
        EXPECT_EQ(Markers(), step.markers);
        EXPECT_EQ(Column(0), QString::fromLatin1(step.column0));
        EXPECT_EQ(Only(log, {GRIDN_SORTBEGIN, GRIDN_SORTEND}).size(), 2u);
    }
    // Switching the option off takes the markers away without another click or sort.
    grid.SetSortOnHeaderClick(false);
    EXPECT_EQ(Markers(), QStringList({"", "", "", ""}));
}

// The key pads the number to ten characters, so comparing texts gives the order of the numbers: "
// 9" comes before "10". A text with no leading number becomes "?", which sorts after the digits,
// and an empty one "_", which sorts after that.
TEST_F(SortByHeading, NumericPrefixesOrderNumbersByValueAndEmptyOnesAsAnUnderscore) {
    EXPECT_EQ(CGridCtrl::NumericPrefixKey(""), "_");
    EXPECT_EQ(CGridCtrl::NumericPrefixKey("pears 9"), "?");
    EXPECT_EQ(CGridCtrl::NumericPrefixKey("9 pears"), "         9");
    EXPECT_EQ(CGridCtrl::NumericPrefixKey("10 apples"), "        10");
    EXPECT_EQ(CGridCtrl::NumericPrefixKey("99999999999"), "         0"); // too big for 32 bits

    const char* texts[] = {"10 apples", "", "x", "9 pears"};
    for (int row = 0; row < 4; ++row)
        grid.SetItemText(row + 1, 1, QString::fromLatin1(texts[row]));
    grid.SetColumnFlags(1, GRID_COLUMN_NUMERICPREFIX);
    grid.SortRows({{1, true}}, 1);
    // An empty cell adds nothing to the joined string, so its place in the last row has to be
    // checked separately.
    EXPECT_EQ(Column(1), "9 pears10 applesx");
    EXPECT_EQ(grid.GetItemText(4, 1), ""); // "_" sorts after "?"

    // Without the flag the texts compare as they are.
    grid.SetColumnFlags(1, 0);
    grid.SortRows({{1, true}}, 1);
    EXPECT_EQ(Column(1), "10 apples9 pearsx");
}

TEST_F(SortByHeading, AnEmptyIntegerSortsBeforeEveryNumber) {
    GRID_ITEM integer;
    integer.mask = GRID_MASK_KIND;
    integer.kind = GRID_KIND_INTEGER;
    grid.SetColumnItem(1, integer);
    const char* texts[] = {"12", "-3", "", "7"};
    for (int row = 0; row < 4; ++row)
        grid.SetItemText(row + 1, 1, QString::fromLatin1(texts[row]));
    grid.SortRows({{1, true}}, 1);
    // Read this as -3, 7, 12. Compared as texts, 12 would come before 7. The empty cell leaves no
    // trace in the string and is looked up in row 1.
    EXPECT_EQ(Column(1), "-3712");
    EXPECT_EQ(grid.GetItemText(1, 1), "");
}

// GetRowCount includes the trailing new row and GetRowCount(false) leaves it out: 4 rows and the
// new one at index 4 make 5. Position 6 is therefore beyond the end and is refused.
TEST_F(ShownGrid, TheNewRowTurnsRealWhenEditedAndCannotBeDeleted) {
    Make(4, 2); // a heading and 3 real rows
    grid.SetNewRow(true);
    EXPECT_EQ(grid.GetRowCount(), 5);
    EXPECT_EQ(grid.GetRowCount(false), 4);
    EXPECT_FALSE(grid.DeleteRow(4));
    EXPECT_EQ(grid.InsertRow(QStringLiteral("ins"), 6), -1);

    grid.SetFocusCell(4, 1);
    // Typing on the new row opens an editor, and Return stores its text. Row 4 then counts as real
    // and another empty new row follows at index 5.
    QTest::keyClick(&grid, 'n');
    auto* editor = Focus();
    ASSERT_NE(editor, &grid);
    QTest::keyClick(editor, Qt::Key_Return);
    Flush();
    EXPECT_EQ(grid.GetItemText(4, 1), "n");
    EXPECT_EQ(grid.GetRowCount(), 6);
    EXPECT_TRUE(grid.IsNewRow(5));
    EXPECT_EQ(grid.GetItemText(5, 1), "");

    // Rows go in before it; sorting and emptying the grid leave it last.
    EXPECT_EQ(grid.InsertRow(QStringLiteral("ins")), 5);
    EXPECT_TRUE(grid.IsNewRow(6));
    // Descending by the first column brings "ins" to the top, since the other rows have no text
    // there. The new row takes no part and stays last.
    grid.SortRows({{0, false}}, 1);
    EXPECT_EQ(grid.GetItemText(1, 0), "ins");
    EXPECT_TRUE(grid.IsNewRow(6));
    // The count given here is that of the real rows: 2 are kept and the new row makes 3. Deleting
    // the non-fixed rows then leaves the heading and the new row.
    grid.SetRowCount(2);
    EXPECT_EQ(grid.GetRowCount(), 3);
    grid.DeleteNonFixedRows();
    EXPECT_EQ(grid.GetRowCount(), 2);
    EXPECT_TRUE(grid.IsNewRow(1));
}

TEST_F(ShownGrid, TextIsDroppedOnlyOnEditableCells) {
    Make(3, 2);
    grid.SetAllowDragDrop(true);
    grid.SetItemReadOnly(2, 1);
    QMimeData text;
    text.setText(QStringLiteral("dropped"));

    // A refused cell gets neither the highlight nor the role of drop cell, so nothing has to be
    // undone when the pointer moves on.
    EXPECT_EQ(grid.OnDragEnter(&text, {}, Centre(2, 1)), Qt::IgnoreAction);
    EXPECT_FALSE(grid.GetItemState(2, 1) & GRID_STATE_DROPHILITED);
    EXPECT_EQ(grid.GetDropCell(), GridCellId());

    // Ctrl asks for a copy; without a key the drop is a move, as the call on cell (1,0) below
    // shows.
    EXPECT_EQ(grid.OnDragOver(&text, Qt::ControlModifier, Centre(1, 1)), Qt::CopyAction);
    EXPECT_TRUE(grid.GetItemState(1, 1) & GRID_STATE_DROPHILITED);
    EXPECT_EQ(grid.OnDragOver(&text, {}, Centre(2, 1)), Qt::IgnoreAction); // the highlight leaves
    EXPECT_FALSE(grid.GetItemState(1, 1) & GRID_STATE_DROPHILITED);

    EXPECT_EQ(grid.OnDragOver(&text, {}, Centre(1, 0)), Qt::MoveAction);
    // The drop writes the text into the cell and takes the highlight off again.
    EXPECT_TRUE(grid.OnDrop(&text, Qt::MoveAction, Centre(1, 0)));
    EXPECT_EQ(grid.GetItemText(1, 0), "dropped");
    EXPECT_FALSE(grid.GetItemState(1, 0) & GRID_STATE_DROPHILITED);

    grid.SetAllowDragDrop(false);
    // The same cell took a drop a moment ago, so only the option can be the reason for refusing
    // it.
    EXPECT_EQ(grid.OnDragEnter(&text, {}, Centre(1, 0)), Qt::IgnoreAction);
}

// A divider belongs to the row above it. Row 2 covers 48 to 72, so both 71, inside it, and 73,
// inside row 3, resize row 2. The top edge of row 1 is the exception: at 25 there is no divider,
// although the heading's own bottom edge at 22 is one.
TEST_F(ShownGrid, RowDividersInTheFixedColumnsDragAndFitRowHeights) {
    Make(5, 3, 1); // rows of 24 pixels: row r starts at 24 r; column 0 is fixed
    grid.SetAllowRowResize(true);
    const struct {
        const char* name;
        QPoint point;
        int mode;
    } hovers[] = {
            {"a row's bottom edge", {50, 71}, GRID_MOUSE_OVER_ROW_DIVIDER},
            {"the next row's top edge", {50, 73}, GRID_MOUSE_OVER_ROW_DIVIDER},
            {"the heading's bottom edge", {50, 22}, GRID_MOUSE_OVER_ROW_DIVIDER},
            {"the top edge of the first row below the headings", {50, 25}, GRID_MOUSE_NOTHING},
            {"the middle of a row", {50, 60}, GRID_MOUSE_NOTHING},
            {"an edge outside the fixed columns", {150, 71}, GRID_MOUSE_NOTHING},
    };
    for (const auto& hover : hovers) {
        SCOPED_TRACE(hover.name);
        MoveMouse(hover.point);
        EXPECT_EQ(grid.GetMouseMode(), hover.mode);
        EXPECT_EQ(grid.viewport()->cursor().shape(),
                  hover.mode == GRID_MOUSE_OVER_ROW_DIVIDER ? Qt::SplitVCursor : Qt::ArrowCursor);
    }

    // Dragging the bottom edge of row 2 (top 48) to 88 makes it 40 high.
    MoveMouse(QPoint(50, 71));
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, QPoint(50, 71));
    EXPECT_EQ(grid.GetMouseMode(), GRID_MOUSE_SIZING_ROW);
    // The new height is the pointer's position less the row's top: 88 - 48 = 40. Row 3 keeps its
    // 24 pixels and only moves down.
    MoveMouse(QPoint(50, 88), Qt::LeftButton);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, QPoint(50, 88));
    EXPECT_EQ(grid.GetRowHeight(2), 40);
    EXPECT_EQ(grid.GetRowHeight(3), 24);
    EXPECT_EQ(grid.GetFocusCell(), GridCellId()); // nothing was clicked
    // Row 3's top edge, now at 88, resizes row 2 again.
    MoveMouse(QPoint(50, 89));
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, QPoint(50, 89));
    // Row 2 still starts at 48, so letting go at 78 gives 78 - 48 = 30, although the press was on
    // row 3.
    MoveMouse(QPoint(50, 78), Qt::LeftButton);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, QPoint(50, 78));
    EXPECT_EQ(grid.GetRowHeight(2), 30);
    EXPECT_EQ(grid.GetRowHeight(3), 24);

    // A double click on the divider fits the row to its texts.
    grid.SetItemFormat(2, 1, DT_WORDBREAK);
    grid.SetItemText(2, 1, QStringLiteral("one\rtwo\rthree"));
    DoubleClick(QPoint(50, 77));
    const int fitted = grid.GetRowHeight(2);
    EXPECT_GT(fitted, 30);
    // AutoSizeRow must come to the same height, so that the double click and the call agree on how
    // a row is measured.
    grid.AutoSizeRow(2);
    EXPECT_EQ(grid.GetRowHeight(2), fitted);

    grid.SetAllowRowResize(false);
    // The heading's bottom edge was a divider while the option was on, and the heading's height
    // has not changed since.
    MoveMouse(QPoint(50, 23));
    EXPECT_EQ(grid.GetMouseMode(), GRID_MOUSE_NOTHING);
}

// Fixed cells select only the cells that move: the heading of column 2 gives rows 1 to 4 of it,
// and the corner rows 1 to 4 by columns 1 to 3, which is 12 cells.
TEST_F(ShownGrid, OutsideListModeClicksSelectCellsTheirRowsColumnsOrEverything) {
    Make(5, 4, 1); // rows 1-4 and columns 1-3 move
    grid.SetSortOnHeaderClick(true);
    const struct {
        const char* name;
        std::vector<GridCellId> clicks; // the last with Shift when there are two
        GridCellRange selected;
    } cases[] = {
            {"a cell", {{2, 2}}, {2, 2, 2, 2}},
            {"Shift: the block from the anchor", {{2, 2}, {3, 3}}, {2, 2, 3, 3}},
            {"a fixed column: the row's cells", {{3, 0}}, {3, 1, 3, 3}},
            {"a heading: the column", {{0, 2}}, {1, 2, 4, 2}},
            {"the corner: everything", {{0, 0}}, {1, 1, 4, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid.SetFocusCell(-1, -1); // so that no click lands on the focus cell and edits
        // Only the second click carries Shift; the first one sets the anchor that the block is
        // measured from.
        for (std::size_t i = 0; i < c.clicks.size(); ++i)
            Click(c.clicks[i].row, c.clicks[i].column, i > 0 ? Qt::ShiftModifier : Qt::NoModifier);
        const GridCellRange range = grid.GetSelectedCellRange();
        EXPECT_EQ(std::vector<int>({range.minRow, range.minColumn, range.maxRow, range.maxColumn}),
                  std::vector<int>({c.selected.minRow, c.selected.minColumn, c.selected.maxRow, c.selected.maxColumn}));
        int count = 0;
        for (int row = 0; row < grid.GetRowCount(); ++row)
            for (int column = 0; column < grid.GetColumnCount(); ++column)
                count += grid.IsCellSelected(row, column) ? 1 : 0;
        // The range gives only the outer bounds, so the selected cells are counted as well. The
        // block from (2,2) to (3,3) must hold 2 * 2 = 4 of them, with no gaps and none outside.
        EXPECT_EQ(count, (range.maxRow - range.minRow + 1) * (range.maxColumn - range.minColumn + 1));
        EXPECT_EQ(Focus(), &grid);
    }
    EXPECT_TRUE(grid.GetSortKeys().empty()); // headings select here, they do not sort
}

// The focus goes to (1,1), then (3,2) by the Shift click, then (4,2) by Shift+Down. Ctrl+A leaves
// it there. Both modes must end on the same cell with nothing selected.
TEST_F(ShownGrid, WithSelectionOffNoClickKeyOrCommandSelectsButTheFocusMoves) {
    Make(5, 3);
    grid.SetEnableSelection(false);
    for (const bool listMode : {true, false}) {
        SCOPED_TRACE(listMode ? "rows" : "cells");
        grid.SetListMode(listMode);
        log.clear();
        Click(1, 1);
        Click(3, 2, Qt::ShiftModifier);
        QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(FocusCell(), (GridCellId{4, 2}));
        EXPECT_TRUE(SelectedRows().empty());
        // A range with -1 as its last row means that no cell is selected.
        EXPECT_EQ(grid.GetSelectedCellRange().maxRow, -1);
        EXPECT_TRUE(Only(log, {GRIDN_SELCHANGED, GRIDN_ROWSELCHANGING, GRIDN_ROWSELCHANGED}).empty());
    }
    // Whether the Select All command is offered follows the option too.
    EXPECT_FALSE(grid.OnUpdateEditSelectAll());
    grid.SetEnableSelection(true);
    EXPECT_TRUE(grid.OnUpdateEditSelectAll());
}

TEST_F(ShownGrid, ATabLeftToTheDialogMovesItsFocusOrTypesIntoTheCell) {
    QDialog dialog;
    auto* inDialog = new CGridCtrl(&dialog);
    auto* next = new QLineEdit(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(inDialog);
    layout->addWidget(next);
    inDialog->SetColumnCount(3);
    inDialog->SetRowCount(3);
    inDialog->SetFixedRowCount(1);
    inDialog->SetHandleTabKey(false);
    dialog.show();
    // Qt gives the keyboard focus only to a widget in the active window, so the dialog is
    // activated before the grid asks for it.
    QApplication::setActiveWindow(&dialog);
    inDialog->SetFocusCell(1, 0);
    inDialog->setFocus();
    // The grid passes the Tab on, so the dialog moves to the next widget and the focus cell stays
    // where it was.
    QTest::keyClick(inDialog, Qt::Key_Tab);
    EXPECT_EQ(Focus(), next);
    EXPECT_EQ(inDialog->GetFocusCell(), (GridCellId{1, 0}));

    // With nowhere else to go, the Tab starts editing like a typed character.
    Make(3, 3);
    grid.SetHandleTabKey(false);
    grid.SetFocusCell(1, 0);
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(FocusCell(), (GridCellId{1, 0}));
    EXPECT_NE(Focus(), &grid);
    // Editing must begin once, on the cell that had the focus: the Tab did not move to the next
    // cell first.
    EXPECT_EQ(Only(log, {GRIDN_BEGINEDIT}), std::vector<RecordedNotify>({{GRIDN_BEGINEDIT, 1, 0, -1, -1}}));
}

// The tip is created on demand: hovering over a cut-off text makes it only while the option is on.
// Switching the option off later hides the tip but does not delete it, so the pointer can still be
// asked.
TEST_F(ShownGrid, WithoutTitleTipsNoTipIsMadeOrShown) {
    Make(3, 2);
    grid.SetItemText(1, 0, QStringLiteral("a text far too long to fit into one hundred pixels"));
    grid.SetTitleTips(false);
    MoveMouse(Centre(1, 0));
    EXPECT_EQ(grid.viewport()->findChild<CTitleTip*>(), nullptr);
    grid.SetTitleTips(true);
    MoveMouse(Centre(1, 0));
    CTitleTip* tip = grid.viewport()->findChild<CTitleTip*>();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    grid.SetTitleTips(false);
    EXPECT_FALSE(tip->isVisible());
}

// A list of seven rows with dragging allowed. Press and Release split a click in two, so a test
// can move the mouse and look at the mode in between.
class DragStart : public ShownGrid {
protected:
    void SetUp() override {
        Make(7, 3);
        grid.SetListMode(true);
        grid.SetAllowDragDrop(true);
    }
    std::vector<RecordedNotify> Drags() const { return Only(log, {GRIDN_BEGINDRAG}); }
    void Press(const QPoint& point) { QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, point); }
    void Release(const QPoint& point) { QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, point); }
};

TEST_F(DragStart, APressOnTheSelectionKeepsItAndEveryMoveOffersItsTopLeft) {
    Click(2, 1);
    Click(4, 1, Qt::ShiftModifier);
    ASSERT_EQ(SelectedRows(), std::set<int>({2, 3, 4}));

    // Row 3 is already selected, so the press must not reduce the selection yet: it may be the
    // start of a drag of all three rows.
    Press(Centre(3, 2));
    EXPECT_EQ(grid.GetMouseMode(), GRID_MOUSE_LEFT_WINDOW);
    EXPECT_EQ(SelectedRows(), std::set<int>({2, 3, 4}));
    EXPECT_TRUE(Drags().empty());
    MoveMouse(Centre(3, 2) + QPoint(4, 0), Qt::LeftButton);
    MoveMouse(Centre(5, 2), Qt::LeftButton);
    // Two moves, two offers, even though the first stayed inside the pressed cell. Each names the
    // first cell of the selection, (2,0), and not the pressed one. Nothing takes up the drag here,
    // so the grid goes on offering it.
    EXPECT_EQ(Drags(), std::vector<RecordedNotify>(2, {GRIDN_BEGINDRAG, 2, 0, -1, -1}));
    // Released without a drag, the click selects up to the row it ends on.
    Release(Centre(5, 2));
    EXPECT_EQ(grid.GetMouseMode(), GRID_MOUSE_NOTHING);
    EXPECT_EQ(SelectedRows(), std::set<int>({3, 4, 5})); // from the pressed row, as a click does

    // A press and release on the selection is a click: its row alone stays.
    Press(Centre(4, 2));
    EXPECT_EQ(grid.GetMouseMode(), GRID_MOUSE_LEFT_WINDOW);
    Release(Centre(4, 2));
    EXPECT_EQ(SelectedRows(), std::set<int>({4}));
}

TEST_F(DragStart, LeavingTheWindowOrTheFocusCellStartsADragToo) {
    // A press beside the selection selects as usual; leaving the window drags.
    Press(Centre(5, 0));
    EXPECT_EQ(SelectedRows(), std::set<int>({5}));
    // After a press outside the selection, moving within the window offers nothing, unlike a press
    // on the selection. The pointer has to leave the viewport first.
    MoveMouse(Centre(5, 1), Qt::LeftButton);
    EXPECT_TRUE(Drags().empty());
    MoveMouse(QPoint(50, grid.viewport()->height() + 10), Qt::LeftButton);
    EXPECT_EQ(Drags(), std::vector<RecordedNotify>({{GRIDN_BEGINDRAG, 5, 0, -1, -1}}));
    Release(QPoint(50, grid.viewport()->height() + 10));
    log.clear();

    // The focus cell pressed again would edit on release; moving off it drags.
    Press(Centre(5, 0));
    EXPECT_EQ(grid.GetMouseMode(), GRID_MOUSE_EDIT_ON_RELEASE);
    MoveMouse(Centre(5, 0) + QPoint(4, 0), Qt::LeftButton);
    EXPECT_TRUE(Drags().empty());
    MoveMouse(Centre(5, 1), Qt::LeftButton);
    EXPECT_EQ(Drags(), std::vector<RecordedNotify>({{GRIDN_BEGINDRAG, 5, 0, -1, -1}}));
    Release(Centre(5, 1));
    EXPECT_EQ(Focus(), &grid); // no editor
}

// Each case removes one condition for a drag. The press then acts as a plain one: of the selected
// rows 2 to 4 only row 3 stays, and moving offers nothing.
TEST_F(DragStart, NoDragWithoutTheOptionTheFocusOrOnACellThatEditsOnClick) {
    const struct {
        const char* name;
        std::function<void(CGridCtrl&)> set;
    } cases[] = {
            {"option off", [](CGridCtrl& g) { g.SetAllowDragDrop(false); }},
            {"grid without the focus", [](CGridCtrl& g) { g.clearFocus(); }},
            {"cell that edits on click",
             [](CGridCtrl& g) { g.SetItemState(3, 2, g.GetItemState(3, 2) | GRID_STATE_EDITONCLICK); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back the option and the focus that an earlier case took away. The flag that the
        // last case sets on cell (3,2) stays on, so a case added after it would press a cell that
        // still edits on click.
        grid.SetAllowDragDrop(true);
        grid.setFocus();
        Click(2, 1);
        Click(4, 1, Qt::ShiftModifier);
        c.set(grid);
        log.clear();
        Press(Centre(3, 2));
        EXPECT_NE(grid.GetMouseMode(), GRID_MOUSE_LEFT_WINDOW);
        EXPECT_EQ(SelectedRows(), std::set<int>({3}));
        MoveMouse(Centre(5, 2), Qt::LeftButton);
        EXPECT_TRUE(Drags().empty());
        Release(Centre(5, 2));
        Flush();
    }
}

TEST_F(DragStart, SelectedCellsOfferTheirTopLeftAndTheFocusCellItsPicture) {
    grid.SetListMode(false);
    Click(2, 1);
    Click(3, 2, Qt::ShiftModifier);
    Press(Centre(3, 1));
    MoveMouse(Centre(5, 1), Qt::LeftButton);
    // The press was on (3,1), but the offer names the top left of the selected block, (2,1). In
    // list mode the column would be 0.
    EXPECT_EQ(Drags(), std::vector<RecordedNotify>({{GRIDN_BEGINDRAG, 2, 1, -1, -1}}));
    Release(Centre(5, 1));

    // The focus cell's picture: its framed cell with the background masked out.
    grid.SetItemText(5, 1, QStringLiteral("x"));
    QSize size;
    // Converted to a format with an alpha channel so that the mask can be read pixel by pixel. The
    // sizes are asserted first because the pixels read below must lie inside the picture.
    const QImage picture = grid.CreateDragImage(&size).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(size, QSize(100, 24));
    ASSERT_EQ(picture.size(), QSize(100, 24));
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 255); // the focus frame
    EXPECT_EQ(qAlpha(picture.pixel(80, 12)), 0); // background
    // Without a focus cell there is nothing to draw, and the picture is null.
    grid.SetFocusCell(-1, -1);
    EXPECT_TRUE(grid.CreateDragImage(&size).isNull());
}

// Rows are not split between pages. A body of 500 holds 25 rows of 20, so 100 rows need 4 pages;
// 499 holds only 24, and the remaining 4 rows need a fifth. A grid without rows still counts as
// one page.
TEST(GridPrintingTest, RowsFillPagesOfTheBodyHeight) {
    EXPECT_EQ(CGridCtrl::CountPrintPages(std::vector<int>(100, 20), 500), 4);
    EXPECT_EQ(CGridCtrl::CountPrintPages(std::vector<int>(100, 20), 499), 5);
    EXPECT_EQ(CGridCtrl::CountPrintPages({}, 500), 1);
}

TEST(GridPrintingTest, APdfGetsThePagesTheRowsNeed) {
    CGridCtrl grid;
    grid.SetColumnCount(3);
    grid.SetRowCount(101);
    grid.SetFixedRowCount(1);
    for (int row = 0; row < 101; ++row) {
        grid.SetRowHeight(row, 20);
        grid.SetItemText(row, 0, QStringLiteral("row %1").arg(row));
    }
    // Selected before printing to show that the selection does not limit it: the page count
    // expected below is for all 100 rows under the heading.
    grid.SetSelectedRows(3, 5);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("grid.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);

    GridPrintInfo info;
    {
        // The painter lives only in this block. It has to be finished before the file is read,
        // since the PDF is completed when painting ends.
        QPainter painter(&printer);
        // The page's rectangle must be set before OnBeginPrinting, which works out the page count
        // that the loop runs to.
        info.pageRect = QRect(0, 0, printer.width(), printer.height());
        grid.OnBeginPrinting(painter, info);
        for (int page = 1; page <= info.pageCount; ++page) {
            // The printer starts on its first page, so a new one is asked for only from the second
            // on. Otherwise a blank page would come first and the file would have one too many.
            if (page > 1)
                printer.newPage();
            info.currentPage = page;
            grid.OnPrint(painter, info);
        }
        grid.OnEndPrinting(painter, info);
    }
    EXPECT_EQ(info.pageCount, CGridCtrl::CountPrintPages(std::vector<int>(100, 20), info.bodyHeight));
    // More than one page is needed for the page change in the loop to be tested at all.
    EXPECT_GT(info.pageCount, 1);

    QProcess pdfinfo;
    // Counts the pages with an outside program, independently of the grid's own figures. The test
    // needs pdfinfo on the machine and fails at the next line without it.
    pdfinfo.start(QStringLiteral("pdfinfo"), {file});
    ASSERT_TRUE(pdfinfo.waitForFinished(30000));
    const QString output = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(output);
    ASSERT_TRUE(pages.hasMatch()) << output.toStdString();
    EXPECT_EQ(pages.captured(1).toInt(), info.pageCount);
}

} // namespace
