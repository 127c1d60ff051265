// The grid's options that no screen turns on: sorting by a click on a
// heading, the trailing new row, dropping text, and printing.
#include "GridTestSupport.h"

#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

class SortByHeading : public ShownGrid {
protected:
    void SetUp() override {
        Make(5, 4);
        grid.SetListMode(true);
        grid.SetSortOnHeaderClick(true);
        const char* texts[4][4] = {
                {"b", "2", "x", "q"}, {"a", "3", "y", "p"}, {"d", "1", "y", "s"}, {"c", "2", "z", "r"}};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                grid.SetItemText(row + 1, column, QString::fromLatin1(texts[row][column]));
        for (int column = 0; column < 4; ++column)
            grid.SetItemText(0, column, QStringLiteral("H%1").arg(column));
    }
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
        log.clear();
        Click(0, step.column, step.keys);
        EXPECT_EQ(Markers(), step.markers);
        EXPECT_EQ(Column(0), QString::fromLatin1(step.column0));
        EXPECT_EQ(Only(log, {GRIDN_SORTBEGIN, GRIDN_SORTEND}).size(), 2u);
    }
    grid.SetSortOnHeaderClick(false);
    EXPECT_EQ(Markers(), QStringList({"", "", "", ""}));
}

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
    EXPECT_EQ(Column(1), "-3712");
    EXPECT_EQ(grid.GetItemText(1, 1), "");
}

TEST_F(ShownGrid, TheNewRowTurnsRealWhenEditedAndCannotBeDeleted) {
    Make(4, 2); // a heading and 3 real rows
    grid.SetNewRow(true);
    EXPECT_EQ(grid.GetRowCount(), 5);
    EXPECT_EQ(grid.GetRowCount(false), 4);
    EXPECT_FALSE(grid.DeleteRow(4));
    EXPECT_EQ(grid.InsertRow(QStringLiteral("ins"), 6), -1);

    grid.SetFocusCell(4, 1);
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
    grid.SortRows({{0, false}}, 1);
    EXPECT_EQ(grid.GetItemText(1, 0), "ins");
    EXPECT_TRUE(grid.IsNewRow(6));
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

    EXPECT_EQ(grid.OnDragEnter(&text, {}, Centre(2, 1)), Qt::IgnoreAction);
    EXPECT_FALSE(grid.GetItemState(2, 1) & GRID_STATE_DROPHILITED);
    EXPECT_EQ(grid.GetDropCell(), GridCellId());

    EXPECT_EQ(grid.OnDragOver(&text, Qt::ControlModifier, Centre(1, 1)), Qt::CopyAction);
    EXPECT_TRUE(grid.GetItemState(1, 1) & GRID_STATE_DROPHILITED);
    EXPECT_EQ(grid.OnDragOver(&text, {}, Centre(2, 1)), Qt::IgnoreAction); // the highlight leaves
    EXPECT_FALSE(grid.GetItemState(1, 1) & GRID_STATE_DROPHILITED);

    EXPECT_EQ(grid.OnDragOver(&text, {}, Centre(1, 0)), Qt::MoveAction);
    EXPECT_TRUE(grid.OnDrop(&text, Qt::MoveAction, Centre(1, 0)));
    EXPECT_EQ(grid.GetItemText(1, 0), "dropped");
    EXPECT_FALSE(grid.GetItemState(1, 0) & GRID_STATE_DROPHILITED);

    grid.SetAllowDragDrop(false);
    EXPECT_EQ(grid.OnDragEnter(&text, {}, Centre(1, 0)), Qt::IgnoreAction);
}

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
    grid.SetSelectedRows(3, 5);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("grid.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);

    GridPrintInfo info;
    {
        QPainter painter(&printer);
        info.pageRect = QRect(0, 0, printer.width(), printer.height());
        grid.OnBeginPrinting(painter, info);
        for (int page = 1; page <= info.pageCount; ++page) {
            if (page > 1)
                printer.newPage();
            info.currentPage = page;
            grid.OnPrint(painter, info);
        }
        grid.OnEndPrinting(painter, info);
    }
    EXPECT_EQ(info.pageCount, CGridCtrl::CountPrintPages(std::vector<int>(100, 20), info.bodyHeight));
    EXPECT_GT(info.pageCount, 1);

    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {file});
    ASSERT_TRUE(pdfinfo.waitForFinished(30000));
    const QString output = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(output);
    ASSERT_TRUE(pages.hasMatch()) << output.toStdString();
    EXPECT_EQ(pages.captured(1).toInt(), info.pageCount);
}

} // namespace
