// Layout, scrolling and painting of the grid, checked on the pixels it
// paints (offscreen).
#include "GridTestSupport.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

QImage Paint(CGridCtrl& grid) {
    return grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What the window shows now (the backing store, where scrolling moved pixels).
QImage Shown(CGridCtrl& grid) {
    QApplication::processEvents();
    const QImage window = grid.screen()->grabWindow(grid.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    return window.copy(QRect(grid.viewport()->mapTo(&grid, QPoint(0, 0)), grid.viewport()->size()));
}

QColor At(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

// The rectangle DrawCell paints: the cell less the grid lines' pixel.
QRect CellPaintRect(const CGridCtrl& grid, int row, int column) {
    QRect rect;
    EXPECT_TRUE(grid.GetCellRect(row, column, rect));
    return rect.adjusted(0, 0, -1, -1);
}

class GridPaint : public ::testing::Test {
protected:
    void SetUp() override {
        grid.setFrameShape(QFrame::NoFrame);
        grid.resize(400, 240);
        grid.SetColumnCount(3);
        grid.SetRowCount(5);
        grid.SetFixedRowCount(1);
        for (int column = 0; column < 3; ++column)
            grid.SetColumnWidth(column, 100);
        for (int row = 0; row < 5; ++row)
            grid.SetRowHeight(row, 24);
        grid.show();
        QApplication::processEvents();
    }
    QColor background() const { return ColourFromColorRef(grid.GetColours().background); }

    CGridCtrl grid;
};

TEST_F(GridPaint, CheckBoxIsCentredWithoutTextAndAtTheMarginWithIt) {
    const QSize box = CGridCtrl::CheckBoxSize();
    grid.SetItemKind(1, 0, GRID_KIND_CHECK);
    grid.SetItemVariant(1, 0, Variant::FromBool(true));
    grid.SetItemKind(2, 0, GRID_KIND_CHECK);
    grid.SetItemVariant(2, 0, Variant::FromBool(false));
    grid.SetItemText(2, 0, QStringLiteral("Yes"));
    grid.SetItemKind(3, 0, GRID_KIND_CHECK); // an empty value: no box
    grid.SetItemText(3, 0, QStringLiteral("Yes"));
    const QImage image = Paint(grid);

    const auto boxLeft = [&](int row, bool centred) {
        const QRect rect = CellPaintRect(grid, row, 0);
        return centred ? rect.left() + (rect.width() - box.width()) / 2 - 1 : rect.left() + grid.GetMargin();
    };
    const auto boxMiddle = [&](int row) {
        const QRect rect = CellPaintRect(grid, row, 0);
        return rect.top() + (rect.height() - box.height()) / 2 + box.height() / 2;
    };
    for (const auto& [row, centred] : {std::pair{1, true}, std::pair{2, false}}) {
        const int left = boxLeft(row, centred);
        const int y = boxMiddle(row);
        EXPECT_EQ(At(image, left, y), QColor(Qt::black)) << row;
        EXPECT_EQ(At(image, left + box.width() - 1, y), QColor(Qt::black)) << row;
        EXPECT_EQ(At(image, left - 1, y), background()) << row;
        EXPECT_EQ(At(image, left + 1, y - box.height() / 2 + 1), QColor(Qt::white)) << row; // inside
    }
    // No box, and the text still starts right of where it would be.
    EXPECT_EQ(At(image, boxLeft(3, false), boxMiddle(3)), background());
    const QRect rect = CellPaintRect(grid, 3, 0);
    int firstInk = -1;
    for (int x = rect.left(); x <= rect.right() && firstInk < 0; ++x)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            if (At(image, x, y) != background()) {
                firstInk = x;
                break;
            }
    EXPECT_GE(firstInk, rect.left() + box.width() + 3 * grid.GetMargin());
}

TEST_F(GridPaint, TheFocusCellIsFramedUnlessItIsHighlighted) {
    grid.SetFocusCell(2, 1);
    grid.SetSelectedRows(2, 2);
    grid.activateWindow();
    QApplication::setActiveWindow(&grid);
    grid.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(grid.hasFocus());
    const QColor highlight = grid.palette().color(QPalette::Highlight);
    const QRect focus = CellPaintRect(grid, 2, 1);
    const QRect other = CellPaintRect(grid, 2, 2);

    QImage image = Paint(grid);
    EXPECT_EQ(At(image, focus.left(), focus.top()), QColor(Qt::black));
    EXPECT_EQ(At(image, focus.right(), focus.bottom()), QColor(Qt::black));
    EXPECT_EQ(At(image, focus.center().x(), focus.center().y()), background());
    EXPECT_EQ(At(image, other.center().x(), other.center().y()), highlight); // the rest of the row

    grid.SetHighlightFocusCell(true);
    image = Paint(grid);
    EXPECT_EQ(At(image, focus.left(), focus.top()), highlight);
    EXPECT_EQ(At(image, focus.center().x(), focus.center().y()), highlight);

    grid.SetHighlightFocusCell(false);
    grid.clearFocus(); // an unfocused grid frames nothing
    image = Paint(grid);
    EXPECT_EQ(At(image, focus.left(), focus.top()), highlight);

    grid.SetNoHighlight(true); // selected rows look like the others
    image = Paint(grid);
    EXPECT_EQ(At(image, focus.left(), focus.top()), background());
    EXPECT_EQ(At(image, other.center().x(), other.center().y()), background());
}

TEST_F(GridPaint, CellsAndTheirEditorsTakeThePixelOfAGridLineNotDrawn) {
    QApplication::setActiveWindow(&grid);
    grid.setFocus();
    const COLORREF red = 0x0000FF;
    grid.SetItemBkColour(1, 1, red);
    const QColor line = ColourFromColorRef(grid.GetColours().gridLines);
    const QColor cell = ColourFromColorRef(red);
    // Cell (1, 1) covers x 100 to 199 and y 24 to 47.
    const struct {
        int lines;
        QColor right;
        QColor bottom;
        QSize editor;
    } cases[] = {
            {GRID_LINES_BOTH, line, line, {99, 23}},
            {GRID_LINES_HORZ, cell, line, {100, 23}},
            {GRID_LINES_VERT, line, cell, {99, 24}},
            {GRID_LINES_NONE, cell, cell, {100, 24}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        grid.SetGridLines(c.lines);
        const QImage image = Paint(grid);
        EXPECT_EQ(At(image, 199, 35), c.right);
        EXPECT_EQ(At(image, 150, 47), c.bottom);
        grid.EditCell(1, 1, GRID_KEY_MOUSE);
        auto* editor = qobject_cast<QWidget*>(QApplication::focusWidget());
        ASSERT_NE(editor, &grid);
        EXPECT_EQ(editor->geometry(), QRect(QPoint(100, 24), c.editor));
        grid.EndEditing();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(GridPaint, AnOwnerDrawnCellIsPaintedByTheOwnerInsideTheMargins) {
    grid.SetItemKind(1, 2, GRID_KIND_OWNERDRAW);
    QRect drawn;
    int calls = 0;
    QObject::connect(&grid, &CGridCtrl::notify, [&](const NMHDR& header) {
        if (header.code != GRIDN_DRAWCELL)
            return;
        const auto& draw = static_cast<const GRID_DRAW_NOTIFY&>(header);
        EXPECT_EQ(draw.row, 1);
        EXPECT_EQ(draw.column, 2);
        EXPECT_EQ(draw.hwndFrom, &grid);
        drawn = draw.rect;
        ++calls;
        draw.painter->fillRect(draw.rect, Qt::red);
    });
    const QImage image = Paint(grid);
    EXPECT_EQ(calls, 1);
    const QRect expected = CellPaintRect(grid, 1, 2).adjusted(grid.GetMargin(), 0, -grid.GetMargin(), 0);
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(At(image, expected.left(), expected.top()), QColor(Qt::red));
    EXPECT_EQ(At(image, expected.left() - 1, expected.top()), background());
}

TEST_F(GridPaint, DrawCellPaintsNothingWhenRedrawIsOffOrTheColumnIsClosed) {
    QImage image(50, 50, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QImage untouched = image;
    QPainter painter(&image);
    grid.SetItemText(1, 1, QStringLiteral("text"));
    grid.SetRedraw(false);
    EXPECT_FALSE(grid.DrawCell(painter, 1, 1, QRect(0, 0, 50, 50), true));
    grid.SetRedraw(true);
    grid.SetColumnWidth(1, 0);
    EXPECT_TRUE(grid.DrawCell(painter, 1, 1, QRect(0, 0, 50, 50), true));
    painter.end();
    EXPECT_EQ(image, untouched);
}

TEST_F(GridPaint, OnePixelMoreThanFitsGivesAScrollLimit) {
    const int below = grid.viewport()->height() - grid.GetFixedRowHeight();
    // The non-fixed rows exactly fill the window below the headings.
    grid.SetRowHeight(4, below - 3 * 24);
    EXPECT_EQ(grid.GetScrollLimit(SB_VERT), 0);
    EXPECT_FALSE(grid.verticalScrollBar()->isVisible());
    grid.SetRowHeight(4, below - 3 * 24 + 1);
    EXPECT_EQ(grid.GetScrollLimit(SB_VERT), below);
    EXPECT_EQ(grid.GetScrollPage(SB_VERT), below);
    EXPECT_TRUE(grid.verticalScrollBar()->isVisible());
    EXPECT_EQ(grid.verticalScrollBar()->maximum(), 1); // the last position shows the last pixel
}

// A font whose default row height is the given one; false when none is.
bool UseFontForRowHeight(CGridCtrl& grid, int height) {
    for (int pixels = 6; pixels < 40; ++pixels) {
        QFont font = grid.font();
        font.setPixelSize(pixels);
        grid.setFont(font);
        if (grid.GetDefaultRowHeight() == height)
            return true;
    }
    return false;
}

TEST_F(GridPaint, ARowCutOffByAFifthOfTheDefaultHeightStillCountsAsVisible) {
    ASSERT_TRUE(UseFontForRowHeight(grid, 20));
    grid.SetFixedRowCount(0);
    grid.SetRowCount(30);
    for (int row = 0; row < 30; ++row)
        grid.SetRowHeight(row, 20);
    // Row 9 ends 4 pixels below the window, then 5.
    grid.resize(grid.width(), grid.height() - grid.viewport()->height() + 196);
    QApplication::processEvents();
    ASSERT_EQ(grid.viewport()->height(), 196);
    EXPECT_TRUE(grid.IsCellVisible(9, 0));
    EXPECT_FALSE(grid.IsCellVisible(10, 0));
    grid.resize(grid.width(), grid.height() - 1);
    QApplication::processEvents();
    EXPECT_FALSE(grid.IsCellVisible(9, 0));
    grid.resize(grid.width(), grid.height() + 1);
    QApplication::processEvents();
    // Visible, but cut off: bringing it into view still scrolls a line.
    grid.EnsureVisible(9, 0);
    EXPECT_EQ(grid.GetScrollPos(SB_VERT), 20);
    EXPECT_EQ(grid.GetTopLeftNonFixedCell(), (GridCellId{1, 0}));
}

TEST_F(GridPaint, ScrollingMovesByWholeRowsAndShowsWhatAFreshPaintShows) {
    grid.SetRowCount(200);
    for (int row = 1; row < 200; ++row) {
        grid.SetRowHeight(row, row % 7 == 0 ? 0 : 18 + row % 5); // uneven, some closed
        for (int column = 0; column < 3; ++column)
            grid.SetItemText(row, column, QStringLiteral("r%1 c%2").arg(row).arg(column));
    }
    grid.SetItemText(0, 0, QStringLiteral("Heading"));
    QApplication::processEvents();
    EXPECT_EQ(Shown(grid), Paint(grid));

    grid.OnVScroll(SB_LINEDOWN);
    EXPECT_EQ(grid.GetTopLeftNonFixedCell().row, 2);
    EXPECT_EQ(grid.GetScrollPos(SB_VERT), grid.GetRowHeight(1));
    EXPECT_EQ(Shown(grid), Paint(grid));
    for (int step = 0; step < 6; ++step)
        grid.OnVScroll(SB_LINEDOWN); // passes closed row 7
    grid.OnVScroll(SB_LINEUP);
    EXPECT_EQ(Shown(grid), Paint(grid));
    grid.OnVScroll(SB_PAGEDOWN);
    EXPECT_EQ(Shown(grid), Paint(grid));

    // A thumb position inside a row shows the next whole row at the top.
    grid.OnVScroll(SB_THUMBTRACK, grid.GetRowHeight(1) + 3);
    EXPECT_EQ(grid.GetTopLeftNonFixedCell().row, 3);
    EXPECT_EQ(Shown(grid), Paint(grid));

    grid.OnVScroll(SB_BOTTOM);
    const int bottom = grid.GetScrollPos(SB_VERT);
    grid.OnVScroll(SB_LINEDOWN);
    EXPECT_EQ(grid.GetScrollPos(SB_VERT), bottom);
    EXPECT_EQ(Shown(grid), Paint(grid));
    grid.OnVScroll(SB_TOP);
    EXPECT_EQ(grid.GetScrollPos(SB_VERT), 0);
    EXPECT_EQ(Shown(grid), Paint(grid));
}

// Records the region of every paint the grid's window gets.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* window) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion painted;
};

// A scroll by a line moves what the window shows and paints only the line
// it uncovers, at either end; the window then shows what a whole paint
// shows.
TEST_F(GridPaint, ALineScrollPaintsOnlyTheLineItUncovers) {
    grid.SetRowCount(200);
    for (int row = 1; row < 200; ++row)
        for (int column = 0; column < 3; ++column)
            grid.SetItemText(row, column, QStringLiteral("r%1 c%2").arg(row).arg(column));
    QApplication::processEvents();
    PaintRecorder recorder(grid.viewport());
    const QSize client = grid.viewport()->size();
    for (const int code : {SB_LINEDOWN, SB_LINEDOWN, SB_LINEUP}) {
        const int line = grid.GetRowHeight(code == SB_LINEDOWN ? grid.GetTopLeftNonFixedCell().row
                                                               : grid.GetTopLeftNonFixedCell().row - 1);
        recorder.painted = QRegion();
        grid.OnVScroll(code);
        QApplication::processEvents();
        const QRect uncovered = code == SB_LINEDOWN ? QRect(0, client.height() - line, client.width(), line)
                                                    : QRect(0, grid.GetFixedRowHeight(), client.width(), line);
        EXPECT_EQ(recorder.painted, QRegion(uncovered)) << code;
        EXPECT_EQ(Shown(grid), Paint(grid)) << code;
    }
}

// A line drawn without measuring it first must look as the measured one:
// each text at widths around its own, in plain, bold and kerning-prone
// fonts, fitting, cut off and shortened with "...".
TEST(GridText, ALineDrawnUnmeasuredLooksAsTheMeasuredOne) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    QFont large = QApplication::font();
    large.setPointSize(large.pointSize() + 6);
    large.setItalic(true);
    const QString texts[] = {QStringLiteral("Item 222-1"), QStringLiteral("AVAWAYAT Ty.Wa ff"), QStringLiteral("12.34"),
                             QStringLiteral("r1 c2 - \"quoted\""), QStringLiteral("Caf\u00e9 noir")};
    const int ellipses[] = {GRID_ELLIPSIS_NONE, GRID_ELLIPSIS_END};
    for (const QFont& font : {QApplication::font(), bold, large}) {
        const QFontMetrics metrics(font);
        const GridAsciiAdvances advances = MeasureAsciiAdvances(font);
        ASSERT_FALSE(advances.empty());
        for (const QString& text : texts)
            for (const int ellipsis : ellipses)
                for (int room = metrics.horizontalAdvance(text) - 3; room <= text.size() * 2 * metrics.maxWidth();
                     room += room < metrics.horizontalAdvance(text) + 3 ? 1 : 37) {
                    const QRect rect(4, 2, room, metrics.height() + 2);
                    QImage measured(room + 8, rect.height() + 4, QImage::Format_RGB32);
                    measured.fill(Qt::white);
                    QImage unmeasured = measured;
                    const std::uint32_t format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
                    for (QImage* image : {&measured, &unmeasured}) {
                        QPainter painter(image);
                        painter.setFont(font);
                        int width = -1;
                        DrawGridText(painter, metrics, rect, text, format, ellipsis, &width,
                                     image == &unmeasured ? &advances : nullptr);
                    }
                    EXPECT_EQ(unmeasured, measured) << text.toStdString() << " in " << room << " pixels";
                }
    }
}

} // namespace
