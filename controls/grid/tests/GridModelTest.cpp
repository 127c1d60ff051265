// The grid's cells, rows and columns: structure, conversions by kind, line
// breaks, focus bookkeeping, column fit and the deletion notifications.
#include "GridTestSupport.h"

#include "base/Locale.h"
#include "base/ui/NamedWidgets.h"
#include "controls/grid/GridConversions.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the grid's model mostly through its own calls: a test builds a small grid, changes it
// with setters and reads back cells, focus, selection or column widths. Most tests start from the
// helper below, which sets the columns first and the rows after them. Tests of notifications
// attach a log that must be declared before the grid, since destroying the grid still writes to
// it. The two conversion tests switch the default locale, reset the locale cache after each switch
// and leave the C locale behind.
std::unique_ptr<CGridCtrl> MakeGrid(int rows, int columns) {
    auto grid = std::make_unique<CGridCtrl>();
    grid->SetColumnCount(columns);
    grid->SetRowCount(rows);
    return grid;
}

// A row may go in at 0 up to the row count. With 5 rows, position 5 appends and returns 5; with 4
// rows, position 5 is one too far and returns -1 with the counts unchanged.
TEST(GridModel, InsertRowPlacesTheRowOrRefuses) {
    const struct {
        int rows, columns, before, expected, rowsAfter, columnsAfter;
    } cases[] = {
            {5, 2, 5, 5, 6, 2},  // at the end: appended
            {4, 2, 5, -1, 4, 2}, // beyond the end: refused, nothing changes
            {3, 2, -1, 3, 4, 2}, // negative: after the last
            {0, 0, 0, 0, 1, 1},  // no columns: one is made first
    };
    for (const auto& c : cases) {
        auto grid = MakeGrid(c.rows, c.columns);
        const int row = grid->InsertRow(QStringLiteral("x"), c.before);
        EXPECT_EQ(row, c.expected) << c.rows << " rows, before " << c.before;
        EXPECT_EQ(grid->GetRowCount(), c.rowsAfter);
        EXPECT_EQ(grid->GetColumnCount(), c.columnsAfter);
        // A refused insertion returns -1, which names no row to read the text from.
        if (row >= 0) {
            EXPECT_EQ(grid->GetItemText(row, 0), QStringLiteral("x"));
        }
    }
}

// A new row draws on two sources: its format comes from the cell above in the same column, its
// kind and state from the column's item. Each column of the test shows one of them.
TEST(GridModel, NewCellsTakeTheFormatAboveThenTheColumnDefaults) {
    auto grid = MakeGrid(3, 2);
    EXPECT_EQ(grid->GetItemFormat(0, 0), GRID_DEFAULT_FORMAT);
    // The number is pinned beside the name, so that a changed constant fails here instead of
    // moving both sides of the check above together.
    EXPECT_EQ(GRID_DEFAULT_FORMAT, 36u);
    grid->SetItemFormat(2, 0, DT_RIGHT | DT_SINGLELINE);
    GRID_ITEM decimal;
    // The mask names the kind and the state only. The number of decimals travels with the kind, as
    // the text "1.50" at the end shows.
    decimal.mask = GRID_MASK_KIND | GRID_MASK_STATE;
    decimal.kind = GRID_KIND_DECIMAL;
    decimal.decimals = 2;
    decimal.state = GRID_STATE_READONLY;
    grid->SetColumnItem(1, decimal);
    // Row 3 is the only row made after the column's item was set, so it alone takes the decimal
    // kind; row 2 stays text.
    grid->SetRowCount(4);
    EXPECT_EQ(grid->GetItemFormat(3, 0), DT_RIGHT | DT_SINGLELINE);
    EXPECT_EQ(grid->GetItemKind(3, 1), GRID_KIND_DECIMAL);
    EXPECT_TRUE(grid->IsItemReadOnly(3, 1));
    EXPECT_EQ(grid->GetItemKind(2, 1), GRID_KIND_TEXT); // made before: unchanged
    grid->SetItemVariant(3, 1, Variant::FromR8(1.5));
    EXPECT_EQ(grid->GetItemText(3, 1), QStringLiteral("1.50"));
}

// Cells and rows hold fonts and values only when given one: what they read
// back must not show it.
TEST(GridModel, CellFontsAndStoredValuesReadBackAsSet) {
    auto grid = MakeGrid(2, 2);
    QFont base = grid->font();
    base.setPointSize(base.pointSize() + 5); // not the application's
    grid->setFont(base);
    QFont own = base;
    own.setBold(true);
    own.setPointSize(own.pointSize() + 3);
    grid->SetItemFont(0, 1, own);
    // A cell without a font of its own answers with the grid's font, so callers cannot tell that
    // it holds none.
    EXPECT_EQ(grid->GetItemFont(0, 0), grid->font());
    EXPECT_EQ(grid->GetItemFont(0, 1), own);
    GRID_ITEM item;
    item.row = 1;
    // Asking for the font and the second value of a cell that was given neither must still
    // succeed: the font falls back to the grid's, the value reads as empty.
    item.mask = GRID_MASK_FONT | GRID_MASK_VALUE2;
    ASSERT_TRUE(grid->GetItem(item));
    EXPECT_EQ(item.font, grid->font());
    EXPECT_EQ(item.value2.vt, VT_EMPTY);
    // A new grid font reaches every cell, the one with its own too.
    QFont larger = grid->font();
    // Seven points above the grid's font differs from the cell's own font too, which is three
    // above and bold, so an own font left in place would fail the check.
    larger.setPointSize(larger.pointSize() + 7);
    grid->setFont(larger);
    EXPECT_EQ(grid->GetItemFont(0, 1), larger);
    EXPECT_EQ(grid->GetItemFont(1, 0), larger);
    // Values and row data survive rows that move, and clear back to empty.
    grid->SetItemVariant(0, 0, Variant::FromI4(7));
    grid->SetRowData(0, Variant::FromBstr(QStringLiteral("first")));
    // The swap carries the cell's value and the row's data from row 0 to row 1. Row 0 then reads
    // empty because row 1 had no data to give.
    grid->SwapRows(0, 1);
    EXPECT_TRUE(IsSameVariantValue(grid->GetItemVariant(1, 0), Variant::FromI4(7)));
    EXPECT_EQ(grid->GetRowData(1).bstrVal, QStringLiteral("first"));
    EXPECT_EQ(grid->GetRowData(0).vt, VT_EMPTY);
    // Storing an empty Variant is how a value is taken away again.
    grid->SetItemVariant(1, 0, Variant());
    EXPECT_EQ(grid->GetItemVariant(1, 0).vt, VT_EMPTY);
}

// Setting a cell's text also sets its value when the kind is a typed one. Integers read the
// leading number, so "12abc" gives 12 and "abc" gives 0, and clamp at the 32-bit limit. Only an
// empty text leaves an integer without a value, whereas an unreadable date or amount does so too.
TEST(GridModel, TypedTextBecomesAValueByKind) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The cached locale must be dropped after each change of the default. The expected results
    // need US English: month before day in "5/4/2026", and the dollar sign and thousands comma in
    // "$1,234.50".
    ResetLocaleCache();
    DATE may4 = 0;
    ASSERT_TRUE(OleDateFromParts(2026, 5, 4, 0, 0, 0, &may4));
    const struct {
        int kind;
        const char* text;
        // A CY counts ten-thousandths, so 1,234.50 is expected as 1234.50 * 10000 = 12345000.
        Variant value;
    } cases[] = {
            {GRID_KIND_INTEGER, "12abc", Variant::FromI4(12)},
            {GRID_KIND_INTEGER, "abc", Variant::FromI4(0)},
            {GRID_KIND_INTEGER, " -7", Variant::FromI4(-7)},
            {GRID_KIND_INTEGER, "99999999999", Variant::FromI4(2147483647)},
            {GRID_KIND_INTEGER, "", Variant()},
            {GRID_KIND_DECIMAL, "2.5kg", Variant::FromR8(2.5)},
            {GRID_KIND_DECIMAL, "", Variant()},
            {GRID_KIND_MULTILINE, "two\rlines", Variant::FromBstr(QStringLiteral("two\rlines"))},
            {GRID_KIND_DATE, "5/4/2026", Variant::FromDate(may4)},
            {GRID_KIND_DATE, "not a date", Variant()},
            {GRID_KIND_CURRENCY, "$1,234.50", Variant::FromCy(CY{12345000})},
            {GRID_KIND_CURRENCY, "lots", Variant()},
            {GRID_KIND_BUTTON, "Go", Variant()},
    };
    auto grid = MakeGrid(1, 1);
    for (const auto& c : cases) {
        grid->SetItemKind(0, 0, c.kind);
        // The cell is given a value first, so an expected empty one proves that the new text
        // cleared it. The kind has to be set before both, since it decides how the text is read.
        grid->SetItemVariant(0, 0, Variant::FromBstr(QStringLiteral("old")));
        grid->SetItemText(0, 0, QString::fromUtf8(c.text));
        EXPECT_TRUE(IsSameVariantValue(grid->GetItemVariant(0, 0), c.value)) << c.kind << " " << c.text;
    }
    // A text cell keeps its value whatever its text.
    grid->SetItemKind(0, 0, GRID_KIND_TEXT);
    // In a text cell the two are independent: the value stays 5 although the text "12" would read
    // as a number.
    grid->SetItemVariant(0, 0, Variant::FromI4(5));
    grid->SetItemText(0, 0, QStringLiteral("12"));
    EXPECT_TRUE(IsSameVariantValue(grid->GetItemVariant(0, 0), Variant::FromI4(5)));
    QLocale::setDefault(QLocale::c());
    ResetLocaleCache();
}

// The opposite direction: storing a value rewrites the text of the kinds in the table. A value
// that the kind cannot show, such as a string in an integer or date cell, leaves an empty text and
// not the previous one.
TEST(GridModel, ValuesBecomeTextByKind) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ResetLocaleCache();
    DATE may4 = 0;
    // The date carries a time, 13:00, which the expected text "5/4/2026" leaves out.
    ASSERT_TRUE(OleDateFromParts(2026, 5, 4, 13, 0, 0, &may4));
    auto grid = MakeGrid(1, 1);
    // The choices are handed out by reference, so this assignment replaces the column's list.
    grid->GetColumnChoices(0) = {{Variant::FromI4(1), QStringLiteral("One")},
                                 {Variant::FromI4(2), QStringLiteral("Two")}};
    const struct {
        int kind;
        // An integer cell rounds a real value and does not cut it off: -41.6 shows as -42, not
        // -41.
        Variant value;
        const char* text;
    } cases[] = {
            {GRID_KIND_LIST, Variant::FromI4(2), "Two"},
            {GRID_KIND_LIST, Variant::FromI2(2), ""}, // the choices compare by exact type
            {GRID_KIND_MULTILINE, Variant::FromI4(-3), "-3"},
            {GRID_KIND_MULTILINE, Variant::Null(), ""},
            {GRID_KIND_INTEGER, Variant::FromR8(-41.6), "-42"},
            {GRID_KIND_INTEGER, Variant::FromBstr(QStringLiteral("x")), ""},
            {GRID_KIND_INTEGER, Variant(), ""},
            {GRID_KIND_DATE, Variant::FromDate(may4), "5/4/2026"},
            {GRID_KIND_DATE, Variant::FromBstr(QStringLiteral("soon")), ""},
            {GRID_KIND_CURRENCY, Variant::FromCy(CY{12345000}), "$1,234.50"},
            {GRID_KIND_BUTTON, Variant::FromI4(1), ""},
    };
    for (const auto& c : cases) {
        grid->SetItemKind(0, 0, c.kind);
        // The old text makes an expected empty string meaningful: it must have been cleared by the
        // value.
        grid->SetItemText(0, 0, QStringLiteral("old"));
        grid->SetItemVariant(0, 0, c.value);
        EXPECT_EQ(grid->GetItemText(0, 0), QString::fromUtf8(c.text)) << c.kind << " " << c.text;
    }
    // Text, check box, owner-drawn and expander cells keep their text.
    for (int kind : {GRID_KIND_TEXT, GRID_KIND_CHECK, GRID_KIND_OWNERDRAW, GRID_KIND_EXPANDER}) {
        grid->SetItemKind(0, 0, kind);
        grid->SetItemText(0, 0, QStringLiteral("kept"));
        // The value is stored in full although the text does not follow it; both are checked.
        grid->SetItemVariant(0, 0, Variant::FromBool(true));
        EXPECT_EQ(grid->GetItemText(0, 0), QStringLiteral("kept")) << kind;
        EXPECT_TRUE(IsSameVariantValue(grid->GetItemVariant(0, 0), Variant::FromBool(true)));
    }
    QLocale::setDefault(QLocale::c());
    ResetLocaleCache();
}

// 0.125 is exact in binary, so its third decimal is a true half: away from zero gives 0.13, where
// rounding to even would give 0.12. The carry can lengthen the number, as 999.999 becomes 1000.00,
// and a small negative keeps its sign as "-0.00". With no decimals the point still stands, as in
// "5.". Values that are not numbers give an empty text.
TEST(GridModel, DecimalsRoundHalvesAwayFromZeroAndAlwaysShowThePoint) {
    const struct {
        Variant value;
        int decimals;
        const char* text;
    } cases[] = {
            {Variant::FromR8(0.005), 2, "0.01"},
            {Variant::FromR8(0.05), 3, "0.050"},
            {Variant::FromR8(-2.5), 1, "-2.5"},
            {Variant::FromR8(5), 0, "5."},
            {Variant::FromR8(0.125), 2, "0.13"},
            {Variant::FromR8(9.995), 2, "9.99"}, // 9.995 lies below the half
            {Variant::FromR8(999.999), 2, "1000.00"},
            {Variant::FromR8(-0.001), 2, "-0.00"},
            {Variant::FromI4(7), 1, "7.0"},
            {Variant(), 2, ""},
            {Variant::FromBstr(QStringLiteral("n/a")), 2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDecimal(c.value, c.decimals), QString::fromLatin1(c.text)) << c.text;
}

TEST(GridModel, CarriageReturnsAreStoredAsPilcrows) {
    auto grid = MakeGrid(1, 1);
    GRID_ITEM item;
    item.mask = GRID_MASK_TEXT;
    item.text = QStringLiteral("a\rb");
    // The flag tells a text that was given from none at all, so it is cleared together with
    // setting the text.
    item.textUnset = false;
    ASSERT_TRUE(grid->SetItem(item));
    // The last argument false returns the text as stored, with the pilcrow. GetItemText, and
    // GetItem when called with true, turn it back into a carriage return.
    EXPECT_EQ(grid->GetItemTextEx(0, 0, false), QStringLiteral("a\u00B6b"));
    EXPECT_EQ(grid->GetItemText(0, 0), QStringLiteral("a\rb"));
    GRID_ITEM read;
    read.mask = GRID_MASK_TEXT;
    ASSERT_TRUE(grid->GetItem(read, true));
    EXPECT_EQ(read.text, QStringLiteral("a\rb"));
    EXPECT_FALSE(read.textUnset);
    // A null text is not an empty one: it leaves the cell without a text. The item read into still
    // holds the earlier result, so both of its fields must be overwritten.
    grid->SetItemText(0, 0, nullptr);
    ASSERT_TRUE(grid->GetItem(read, false));
    EXPECT_TRUE(read.textUnset);
    EXPECT_TRUE(read.text.isEmpty());
}

TEST(GridModel, DeletingAndInsertingRowsKeepsTheFocusOnItsCell) {
    std::vector<RecordedNotify> log; // outlives the grid, which reports to it until it is gone
    auto grid = MakeGrid(6, 2);
    grid->SetFixedRowCount(1);
    RecordNotifications(*grid, log);
    grid->SetFocusCell(3, 1);
    // Moving the focus reports to the log as well, so it is emptied before the rows change.
    log.clear();

    grid->DeleteRow(1); // above the focus: it moves up
    EXPECT_EQ(grid->GetFocusCell(), (GridCellId{2, 1}));
    grid->InsertRow(QStringLiteral("new"), 2); // at the focus row: the focus row moves down with its cell
    EXPECT_EQ(grid->GetFocusCell(), (GridCellId{3, 1}));
    // The state bit must have moved with the cell too, not just the grid's note of where the focus
    // is.
    EXPECT_TRUE(grid->GetItemState(3, 1) & GRID_STATE_FOCUSED);
    log.clear();
    grid->DeleteRow(3); // the focus row: the focus goes, silently
    EXPECT_EQ(grid->GetFocusCell(), GridCellId());
    for (const RecordedNotify& n : log)
        EXPECT_TRUE(n.code != GRIDN_FOCUSCHANGING && n.code != GRIDN_FOCUSCHANGED) << n.code;
    // The row is reported before its cells, with -1 for the column because no single cell is
    // meant.
    EXPECT_EQ(log.front(), (RecordedNotify{GRIDN_DELETEROW, 3, -1, -1, -1}));
    EXPECT_EQ(log.size(), 3u); // the row and its two cells
}

// Selected rows and selected cells are tracked apart, so the test follows one of each. Row 3
// becomes 2 when row 1 is deleted, then 0 by the swap; cell (4,0) becomes (3,0) and goes when only
// three rows are left.
TEST(GridModel, SelectionFollowsRowsThatMove) {
    auto grid = MakeGrid(5, 1);
    grid->SetSelectedRows(3, 3);
    grid->SetItemState(4, 0, GRID_STATE_SELECTED);
    EXPECT_TRUE(grid->IsCellSelected(4, 0));
    grid->DeleteRow(1);
    EXPECT_EQ(grid->GetNextSelectedRow(-1), 2);
    EXPECT_TRUE(grid->IsCellSelected(3, 0));
    grid->SwapRows(2, 0);
    EXPECT_EQ(grid->GetNextSelectedRow(-1), 0);
    grid->SetRowCount(3); // the selected cell's row is gone
    EXPECT_FALSE(grid->IsCellSelected(3, 0));
    // Clearing the cell's state does not unselect its row, and a selected row does not make its
    // cells report themselves as selected.
    grid->SetItemState(0, 0, 0);
    EXPECT_EQ(grid->GetNextSelectedRow(-1), 0);
    EXPECT_FALSE(grid->IsCellSelected(0, 0));
}

TEST(GridModel, SortItemsOrdersOnlyTheNonFixedRows) {
    auto grid = MakeGrid(1, 1);
    grid->SetFixedRowCount(1);
    int calls = 0;
    // The only row is fixed, so there is nothing to compare and the function must not be called.
    grid->SortItems([&calls](int, int, std::intptr_t) { return ++calls; }, true, 0);
    EXPECT_EQ(calls, 0); // only fixed rows

    const int values[] = {5, 3, 9, 1, 7, 3, 8};
    for (int v : values)
        grid->InsertRow(QString::number(v));
    // Row 0 is fixed and has no text, which is why the joined lists begin with a comma.
    const auto texts = [&grid] {
        QStringList list;
        for (int row = 0; row < grid->GetRowCount(); ++row)
            list << grid->GetItemText(row, 0);
        return list.join(',');
    };
    const QString before = texts();
    // With every comparison equal the rows must keep their order, so the sort has to be stable.
    grid->SortItems([](int, int, std::intptr_t) { return 0; }, true, 0);
    EXPECT_EQ(texts(), before);
    // The function gets row numbers and reads the texts from the grid, so each number must still
    // lead to the compared row while the sort runs. The last argument of SortItems arrives as the
    // sign; the descending sort below passes 1 again and is turned round by the flag alone.
    const auto byNumber = [&grid](int a, int b, std::intptr_t sign) {
        return static_cast<int>(sign) * (grid->GetItemText(a, 0).toInt() - grid->GetItemText(b, 0).toInt());
    };
    grid->SortItems(byNumber, true, 1);
    EXPECT_EQ(texts(), QStringLiteral(",1,3,3,5,7,8,9"));
    grid->SortItems(byNumber, false, 1);
    EXPECT_EQ(texts(), QStringLiteral(",9,8,7,5,3,3,1"));
}

TEST(GridModel, ColumnFitModes) {
    CGridCtrl grid;
    // The fit works from the viewport's width, so the grid gets a size and is shown before
    // anything is measured.
    grid.resize(400, 200);
    grid.show();
    grid.SetColumnCount(4);
    grid.SetFixedColumnCount(1);
    grid.SetRowCount(2);
    // The fixed column is left out of the fit: its width comes off first and the other three share
    // the rest.
    const int available = grid.viewport()->width() - grid.GetColumnWidth(0);
    for (int column = 1; column < 4; ++column)
        grid.SetColumnWidth(column, 0);
    grid.FitColumnsToWidth(); // every weight 0: the first takes it all
    EXPECT_EQ(grid.GetColumnWidth(1), available);
    EXPECT_EQ(grid.GetColumnWidth(2), 0);
    EXPECT_EQ(grid.GetColumnWidth(3), 0);

    grid.SetColumnWidth(1, 10);
    grid.SetColumnWidth(2, 30);
    grid.SetColumnWidth(3, 60);
    grid.FitColumnsToWidth();
    // The widths act as weights, here 10 of 100, with the fraction dropped. For 295 pixels the
    // shares are 29, 88 and 177, which is 294, so the odd pixel must still be handed out for the
    // total below to hold.
    EXPECT_EQ(grid.GetColumnWidth(1), available * 10 / 100);
    EXPECT_EQ(grid.GetColumnWidth(1) + grid.GetColumnWidth(2) + grid.GetColumnWidth(3), available);

    // Choosing the fill column fits at once: the other two keep their widths and column 2 takes
    // what they leave.
    grid.SetFillColumn(2);
    EXPECT_EQ(grid.GetColumnWidth(2), available - grid.GetColumnWidth(1) - grid.GetColumnWidth(3));
    grid.SetColumnCount(2); // past the fill column: the fit stops
    EXPECT_EQ(grid.GetColumnFitMode(), GRID_FIT_NONE);
}

// Only the Modify calls mark a cell, and only if the new content differs from the old.
// SetItemVariant changes the value without a mark, which is why cell (2,2) is still unmarked after
// being given 1 and then "modified" to the same 1.
TEST(GridModel, ModifyingMarksOnlyRealChanges) {
    auto grid = MakeGrid(3, 3);
    grid->ModifyCellText(1, 1, grid->GetItemText(1, 1));
    EXPECT_FALSE(grid->GetModified());
    grid->ModifyCellText(1, 1, QStringLiteral("new"));
    EXPECT_TRUE(grid->GetItemState(1, 1) & GRID_STATE_MODIFIED);
    EXPECT_TRUE(grid->GetModified());
    grid->SetItemVariant(2, 2, Variant::FromI4(1));
    grid->ModifyCellValue(2, 2, Variant::FromI4(1));
    EXPECT_FALSE(grid->GetItemState(2, 2) & GRID_STATE_MODIFIED);
    grid->ModifyCellValue(2, 2, Variant::FromI2(1)); // another type is another value
    EXPECT_TRUE(grid->GetItemState(2, 2) & GRID_STATE_MODIFIED);
    // Resetting the grid's mark also takes it off each marked cell.
    grid->SetModified(false);
    EXPECT_FALSE(grid->GetItemState(1, 1) & GRID_STATE_MODIFIED);
    EXPECT_FALSE(grid->GetItemState(2, 2) & GRID_STATE_MODIFIED);
}

TEST(GridModel, ShrinkingAndDestroyingSendOneNotificationPerRowAndCellInOrder) {
    std::vector<RecordedNotify> log;
    auto grid = MakeGrid(4, 2);
    RecordNotifications(*grid, log);
    // Rows go in ascending order, each followed by its cells from left to right, so a handler can
    // free a row's data before that of its cells.
    grid->SetRowCount(2);
    const std::vector<RecordedNotify> shrink{
            {GRIDN_DELETEROW, 2, -1, -1, -1}, {GRIDN_DELETECELL, 2, 0, -1, -1}, {GRIDN_DELETECELL, 2, 1, -1, -1},
            {GRIDN_DELETEROW, 3, -1, -1, -1}, {GRIDN_DELETECELL, 3, 0, -1, -1}, {GRIDN_DELETECELL, 3, 1, -1, -1},
    };
    EXPECT_EQ(log, shrink);
    log.clear();
    // Destroying the grid reports the two rows that are left in the same order, and it writes to
    // the log while doing so.
    grid.reset();
    const std::vector<RecordedNotify> destroy{
            {GRIDN_DELETEROW, 0, -1, -1, -1}, {GRIDN_DELETECELL, 0, 0, -1, -1}, {GRIDN_DELETECELL, 0, 1, -1, -1},
            {GRIDN_DELETEROW, 1, -1, -1, -1}, {GRIDN_DELETECELL, 1, 0, -1, -1}, {GRIDN_DELETECELL, 1, 1, -1, -1},
    };
    EXPECT_EQ(log, destroy);
}

TEST(GridModel, DialogsPlaceTheGridByItsName) {
    // The class has to be registered before a widget can be made from its name. The widget becomes
    // a child of the dialog, which then owns and deletes it.
    ASSERT_TRUE(RegisterGridCtlClass());
    QWidget dialog;
    QWidget* placed = CreateNamedWidget(QStringLiteral("kvbGridCtl"), &dialog);
    ASSERT_NE(qobject_cast<CGridCtrl*>(placed), nullptr);
    EXPECT_EQ(placed->parentWidget(), &dialog);
}

} // namespace
