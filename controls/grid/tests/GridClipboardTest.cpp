// The grid and the clipboard: how pasted text is cut into cells, read-only
// cells in a pasted block, what copying takes, cutting, Select All and when
// the commands are offered.
#include "GridTestSupport.h"

#include <QClipboard>
#include <QMimeData>

#include <map>

namespace {

class GridClipboard : public ShownGrid {
protected:
    void SetUp() override {
        Make(5, 3);
        ResetTexts();
    }
    void ResetTexts() {
        for (int row = 1; row < 5; ++row)
            for (int column = 0; column < 3; ++column)
                grid.SetItemText(row, column, QStringLiteral("old"));
        log.clear();
    }
    bool Paste(int row, int column, const QString& text) {
        QMimeData data;
        data.setText(text);
        return grid.PasteTextToGrid(row, column, &data);
    }
    QString Copied() const {
        const std::unique_ptr<QMimeData> data = grid.CopyTextFromGrid();
        return data ? data->text() : QStringLiteral("<none>");
    }
};

TEST_F(GridClipboard, PastedTextIsCutIntoCellsAtLineFeedsTabsAndCommas) {
    using Cells = std::map<std::pair<int, int>, const char*>;
    const struct {
        const char* text;
        int row, column;
        Cells written; // every other cell keeps "old"
    } cases[] = {
            {"1,2\n3", 2, 1, {{{2, 1}, "1"}, {{2, 2}, "2"}, {{3, 1}, "3"}}},
            {"a\t\tb", 1, 0, {{{1, 0}, "a"}, {{1, 1}, "b"}}},               // a run of separators is one
            {"x\n\ny", 1, 0, {{{1, 0}, "x"}, {{2, 0}, ""}, {{3, 0}, "y"}}}, // an empty line empties its cell
            {" p , q \n", 1, 0, {{{1, 0}, "p"}, {{1, 1}, "q"}}},            // trimmed; a last empty line is nothing
            {"1\r\n2", 1, 2, {{{1, 2}, "1"}, {{2, 2}, "2"}}},               // line ends of other programs
            {"1,2,3,4\n5\n6\n7\n8", 3, 1, {{{3, 1}, "1"}, {{3, 2}, "2"}, {{4, 1}, "5"}}}, // beyond the grid: left out
    };
    for (const auto& c : cases) {
        ResetTexts();
        EXPECT_TRUE(Paste(c.row, c.column, QString::fromLatin1(c.text)));
        for (int row = 1; row < 5; ++row)
            for (int column = 0; column < 3; ++column) {
                const auto written = c.written.find({row, column});
                const QString expected =
                        written == c.written.end() ? QStringLiteral("old") : QString::fromLatin1(written->second);
                EXPECT_EQ(grid.GetItemText(row, column), expected) << c.text << " at " << row << "," << column;
            }
        EXPECT_EQ(Only(log, {GRIDN_BEGINEDIT}).size(), c.written.size()) << c.text;
        EXPECT_EQ(Only(log, {GRIDN_ENDEDIT}).size(), c.written.size()) << c.text;
    }
    EXPECT_TRUE(grid.GetItemState(2, 1) & GRID_STATE_MODIFIED);
}

TEST_F(GridClipboard, ReadOnlyCellsOfAPastedBlockKeepTheirTextsAndHearNothing) {
    grid.SetItemReadOnly(1, 1);
    grid.SetItemReadOnly(2, 0);
    EXPECT_TRUE(Paste(1, 0, QStringLiteral("1,2,3\n4,5")));
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("1"));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("old"));
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("3"));
    EXPECT_EQ(grid.GetItemText(2, 0), QStringLiteral("old"));
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("5"));
    EXPECT_EQ(Only(log, {GRIDN_BEGINEDIT, GRIDN_ENDEDIT}),
              (std::vector<RecordedNotify>{{GRIDN_BEGINEDIT, 1, 0, -1, -1},
                                           {GRIDN_ENDEDIT, 1, 0, -1, -1},
                                           {GRIDN_BEGINEDIT, 1, 2, -1, -1},
                                           {GRIDN_ENDEDIT, 1, 2, -1, -1},
                                           {GRIDN_BEGINEDIT, 2, 1, -1, -1},
                                           {GRIDN_ENDEDIT, 2, 1, -1, -1}}));
    // A read-only target takes nothing, nor does a grid that is not editable
    // or data without text.
    EXPECT_FALSE(Paste(1, 1, QStringLiteral("x")));
    grid.SetEditable(false);
    EXPECT_FALSE(Paste(1, 0, QStringLiteral("x")));
    grid.SetEditable(true);
    QMimeData noText;
    EXPECT_FALSE(grid.PasteTextToGrid(1, 0, &noText));
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("1"));
}

TEST_F(GridClipboard, CtrlVPastesAtTheSelectionsTopLeftOrTheFocusCell) {
    QApplication::clipboard()->setText(QStringLiteral("p"));
    grid.SetFocusCell(3, 2);
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid.GetItemText(3, 2), QStringLiteral("p"));
    grid.SetSelectedRange(2, 1, 3, 2);
    QTest::keyClick(&grid, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("p"));
    EXPECT_FALSE(grid.GetItemState(2, 1) & GRID_STATE_SELECTED); // a pasted cell leaves the selection
}

TEST_F(GridClipboard, CopyingTakesTheSelectedCellsOrTheFocusCellAlone) {
    EXPECT_EQ(Copied(), QStringLiteral("<none>")); // no cell at all
    grid.SetItemText(1, 0, QStringLiteral("a\rb"));
    grid.SetItemText(2, 1, QStringLiteral("d"));
    grid.SetFocusCell(1, 0);
    EXPECT_EQ(Copied(), QStringLiteral("a\u00b6b")); // as stored, no line feed
    grid.SetSelectedRange(1, 0, 2, 1);
    EXPECT_EQ(Copied(), QStringLiteral("a\u00b6b\told\nold\td"));
    grid.SetSelectedRange(-1, -1, -1, -1);
    grid.SetItemState(1, 0, GRID_STATE_SELECTED);
    grid.SetItemState(2, 1, GRID_STATE_SELECTED);
    EXPECT_EQ(Copied(), QStringLiteral("a\u00b6b\t\n\td")); // cells left out are empty
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a\u00b6b\t\n\td"));
}

TEST_F(GridClipboard, CutEmptiesTheEditableSelectedCells) {
    grid.SetItemReadOnly(2, 1);
    grid.SetSelectedRange(1, 1, 2, 1);
    grid.SetFocusCell(1, 1);
    EXPECT_TRUE(grid.OnUpdateEditCut());
    QTest::keyClick(&grid, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("old\nold"));
    EXPECT_EQ(grid.GetItemText(1, 1), QString());
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("old"));
    EXPECT_EQ(Only(log, {GRIDN_BEGINEDIT, GRIDN_ENDEDIT}),
              (std::vector<RecordedNotify>{{GRIDN_BEGINEDIT, 1, 1, -1, -1}, {GRIDN_ENDEDIT, 1, 1, -1, -1}}));

    // Not editable: nothing is cut, not even copied; copying still works.
    grid.SetEditable(false);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    grid.SetSelectedRange(2, 1, 2, 1);
    EXPECT_FALSE(grid.OnUpdateEditCut());
    EXPECT_FALSE(grid.OnUpdateEditPaste());
    QTest::keyClick(&grid, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(grid.OnUpdateEditCopy());
}

TEST_F(GridClipboard, SelectAllTakesEveryRowInListModeAndEveryCellOtherwise) {
    grid.SetFocusCell(1, 0);
    QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid.GetSelectedCellRange().minRow, 1);
    EXPECT_EQ(grid.GetSelectedCellRange().maxColumn, 2);
    EXPECT_TRUE(grid.OnUpdateEditCopy());

    grid.SetSelectedRange(-1, -1, -1, -1);
    grid.SetListMode(true);
    QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid.GetSelectedRowRange(), std::make_pair(1, 4));
    grid.SetSelectedRows(-1, -1);
    grid.SetSingleRowSelection(true);
    QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid.GetSelectedRowRange(), std::make_pair(-1, -1));
}

} // namespace
