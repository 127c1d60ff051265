// Painting: the background, the fixed and normal cells by kind, the grid
// lines, and repainting single cells, rows and columns.
#include "controls/grid/GridCtrl.h"

#include "controls/grid/GridConversions.h"
#include "controls/grid/GridText.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// Callers pass rect & clip; where the two do not meet, the intersection is empty and nothing is
// painted.
void Fill(QPainter& painter, const QRect& rect, COLORREF colour) {
    painter.fillRect(rect, ColourFromColorRef(colour));
}

// A one-pixel frame just inside rect.
void Frame(QPainter& painter, const QRect& rect, const QColor& colour) {
    // Filled strips leave the painter's pen alone. DrawCell relies on that: DrawCheckBox calls
    // this after the text's pen is set and before the text is drawn. QRect::right() and bottom()
    // are inclusive, so the last row and column stay inside rect.
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), colour);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), colour);
}

// Indexed by a cell's ellipsis value, so the order is fixed. Both users clamp the index with
// qBound: 2 gives DT_PATH_ELLIPSIS, and 7 is clamped to 3 and gives DT_WORD_ELLIPSIS.
constexpr std::uint32_t kEllipsisFlags[] = {0, DT_END_ELLIPSIS, DT_PATH_ELLIPSIS, DT_WORD_ELLIPSIS};

} // namespace

// The reference points into a cache of one entry. A later call with a different font replaces what
// it refers to, so use it up before asking for another font's metrics.
const QFontMetrics& CGridCtrl::MetricsOf(const QFont& font) const {
    // Cells nearly always share the grid's font: keep the last one's metrics.
    if (!m_metrics || !(m_metricsFont == font)) {
        m_metricsFont = font;
        m_metrics.emplace(font);
    }
    return *m_metrics;
}

// Returns null for a cell whose own font differs from the grid's, because the table is measured
// with the grid's font alone. The table is built on first use and kept until m_asciiAdvances is
// reset, so a change of the grid's font depends on that reset.
const GridAsciiAdvances* CGridCtrl::AsciiAdvancesOf(const CGridCell& cell) {
    if (cell.font && !(*cell.font == font()))
        return nullptr;
    if (!m_asciiAdvances)
        m_asciiAdvances = MeasureAsciiAdvances(font());
    return &*m_asciiAdvances;
}

// Hands back the previous setting so that a caller can restore it afterwards. The setting is a
// flag and not a counter: one call with allow set turns painting on again, however many calls
// turned it off.
bool CGridCtrl::SetRedraw(bool allow, bool resetScrollBars) {
    const bool previous = m_redraw;
    m_redraw = allow;
    if (allow && !previous)
        viewport()->update();
    // Unlike the repaint above, this also happens when redrawing was already on.
    if (allow && resetScrollBars)
        ResetScrollBars();
    return previous;
}

void CGridCtrl::paintEvent(QPaintEvent* event) {
    // Recorded before the test of m_redraw, so the two positions follow the scroll bars even when
    // this event paints nothing.
    m_paintedTopRow = TopLeftOf(SB_VERT);
    m_paintedLeftColumn = TopLeftOf(SB_HORZ);
    if (!m_redraw)
        return;
    QPainter painter(viewport());
    OnDraw(painter, event->rect());
}

// Paints in layers, each over the one before: backgrounds, shadows, cells, grid lines. DrawCell
// counts on this order, as it skips its own fill when a cell has the grid's background colour.
void CGridCtrl::OnDraw(QPainter& painter, const QRect& clip) {
    const QSize client = viewport()->size();
    const int fixedWidth = GetFixedColumnWidth();
    const int fixedHeight = GetFixedRowHeight();
    QRect covered;
    const GridCellRange visible = GetVisibleNonFixedCellRange(&covered);
    // The first y below the rows; bottom() is inclusive, hence the + 1. With a client 300 high and
    // covered ending at 199 this is 200, and the last 100 pixels get the empty area's colour. With
    // m_fullHeightBackground it is 300 and no empty area is left.
    const int rowsBottom = m_fullHeightBackground ? client.height() : std::min(client.height(), covered.bottom() + 1);
    const bool enabled = isEnabled();

    // 1. Backgrounds: the fixed strips, the rows' area, the window below the rows.
    Fill(painter, QRect(0, 0, fixedWidth, rowsBottom) & clip, m_colours.fixedBackground);
    Fill(painter, QRect(fixedWidth, 0, client.width() - fixedWidth, fixedHeight) & clip, m_colours.fixedBackground);
    Fill(painter, QRect(fixedWidth, fixedHeight, client.width() - fixedWidth, rowsBottom - fixedHeight) & clip,
         enabled ? m_colours.background : m_colours.backgroundDisabled);
    if (rowsBottom < client.height())
        Fill(painter, QRect(0, rowsBottom, client.width(), client.height() - rowsBottom) & clip, m_colours.emptyArea);

    // 2. The shadow under each fixed row and right of each fixed column.
    const QColor shadow = palette().color(QPalette::Shadow);
    // y is advanced first, so y - 1 is the last pixel inside the row. The fixed cells painted
    // later cover this line with their own edge; what stays visible is the stretch beyond the last
    // column.
    for (int row = 0, y = 0; row < m_fixedRows; ++row) {
        y += m_rowRecords[row].size;
        painter.fillRect(QRect(0, y - 1, client.width(), 1), shadow);
    }
    for (int column = 0, x = 0; column < m_fixedColumns; ++column) {
        x += m_columnRecords[column].size;
        painter.fillRect(QRect(x - 1, 0, 1, client.height()), shadow);
    }

    // The left edges of the fixed and visible columns, the tops of the rows.
    std::vector<int> columnLeft(GetColumnCount() + 1, 0);
    // The columns to paint, fixed ones first. columnLeft is indexed by column number and is filled
    // in just for the columns listed here; the others keep 0.
    std::vector<int> columns;
    // In the loop's step the width is added before the column advances; the other way round, x
    // would grow by the next column's width.
    for (int column = 0, x = 0; column < m_fixedColumns; x += m_columnRecords[column].size, ++column) {
        columnLeft[column] = x;
        columns.push_back(column);
    }
    // Scrolled columns start at the fixed width whatever their number. With 40 pixels of fixed
    // columns, minColumn 7 and a width of 60, column 7 starts at 40 and column 8 at 100.
    for (int column = visible.minColumn, x = fixedWidth; column <= visible.maxColumn;
         x += m_columnRecords[column].size, ++column) {
        columnLeft[column] = x;
        columns.push_back(column);
    }
    // These serve both as switches for the lines and as the pixels a cell gives up on its right
    // and bottom sides, so that cell and line do not overlap.
    const int verticalLine = (m_gridLines & GRID_LINES_VERT) ? 1 : 0;
    const int horizontalLine = (m_gridLines & GRID_LINES_HORZ) ? 1 : 0;
    const auto paintRow = [&](int row, int y) {
        const int height = m_rowRecords[row].size;
        // Skips rows wholly outside the clip. For a clip covering y 20 to 39, a row starting at 40
        // is skipped, and so is one at 0 with height 20, since 0 + 20 <= 20.
        if (y >= clip.bottom() + 1 || y + height <= clip.top())
            return;
        for (int column : columns) {
            const int width = m_columnRecords[column].size;
            const QRect rect(columnLeft[column], y, width, height);
            if (!rect.intersects(clip))
                continue;
            // 3. and 4. Fixed cells whole; the others less the grid lines' pixel.
            if (row < m_fixedRows || column < m_fixedColumns)
                DrawFixedCell(painter, row, column, rect);
            else if (const QRect inner = rect.adjusted(0, 0, -verticalLine, -horizontalLine); !inner.isEmpty())
                DrawCell(painter, row, column, inner);
        }
    };
    for (int row = 0, y = 0; row < m_fixedRows; y += m_rowRecords[row].size, ++row)
        paintRow(row, y);
    // Ends as the bottom edge of the last visible row, which is where the vertical grid lines
    // stop.
    int visibleBottom = fixedHeight;
    for (int row = visible.minRow; row <= visible.maxRow; ++row) {
        paintRow(row, visibleBottom);
        visibleBottom += m_rowRecords[row].size;
    }

    // 5. Grid lines right of each visible column and under each visible row,
    // as many of them as the grid draws.
    const QColor lines = ColourFromColorRef(m_colours.gridLines);
    // Summed again from the column sizes, and used below as the right end of the horizontal lines.
    // The column loop must therefore run before the row loop.
    int visibleRight = fixedWidth;
    for (int column = visible.minColumn; column <= visible.maxColumn; ++column) {
        visibleRight += m_columnRecords[column].size;
        // Without the size test, a first visible column of width 0 would draw its line at
        // fixedWidth - 1, over the edge of the fixed columns.
        if (verticalLine && m_columnRecords[column].size > 0)
            painter.fillRect(QRect(visibleRight - 1, fixedHeight, 1, visibleBottom - fixedHeight) & clip, lines);
    }
    for (int row = visible.minRow, y = fixedHeight; row <= visible.maxRow; ++row) {
        y += m_rowRecords[row].size;
        if (horizontalLine && m_rowRecords[row].size > 0)
            painter.fillRect(QRect(fixedWidth, y - 1, visibleRight - fixedWidth, 1) & clip, lines);
    }
}

// Returns false only when redrawing is off; a missing cell or an empty rect counts as done. rect
// is taken by value because it shrinks as the edge and the image use up space.
bool CGridCtrl::DrawFixedCell(QPainter& painter, int row, int column, QRect rect, bool) {
    if (!m_redraw)
        return false;
    const CGridCell* cell = GetCell(row, column);
    if (!cell || rect.width() <= 0 || rect.height() <= 0)
        return true;
    const QFont& cellFont = CellFont(*cell);
    Fill(painter, rect, cell->bkColour != CLR_DEFAULT ? cell->bkColour : m_colours.fixedBackground);
    // A fixed cell's own colours hold even while the grid is disabled. DrawCell does the opposite
    // and lets the disabled colours win.
    const COLORREF text = cell->fgColour != CLR_DEFAULT ? cell->fgColour
                          : isEnabled()                 ? m_colours.fixedText
                                                        : m_colours.fixedTextDisabled;
    // A raised edge.
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Shadow);
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), light);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), light);
    // Drawn after the light strips, so the top right and bottom left corners come out dark.
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), dark);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), dark);
    // Keeps the image and the text off the edge just drawn.
    rect.adjust(1, 1, -1, -1);
    // DrawImage moves rect's left side past the picture, so the text below starts to the right of
    // it.
    if (cell->image >= 0)
        DrawImage(painter, cell->image, rect, cell->text.isEmpty());
    painter.setFont(cellFont);
    painter.setPen(ColourFromColorRef(text));
    const QFontMetrics& metrics = MetricsOf(cellFont);
    DrawGridText(painter, metrics, rect.adjusted(m_margin, 0, -m_margin, 0), FixedCellText(row, column, cell->text),
                 cell->format | kEllipsisFlags[qBound(0, cell->ellipsis, 3)] | DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE,
                 cell->ellipsis);
    return true;
}

// The editor's focus counts as the grid's, so the frame stays while the cell is being edited.
// m_highlightFocusCell turns the frame off, and the focus cell can then take the selection colours
// in DrawCell.
bool CGridCtrl::CellHasFocusFrame(int row, int column, const CGridCell& cell) const {
    return m_focus == GridCellId{row, column} && !m_highlightFocusCell && !(cell.state & GRID_STATE_NOFOCUSFRAME) &&
           (hasFocus() || EditorHasFocus());
}

// Also used by OnPrint, which sets m_printing to leave out the focus frame, the selection and the
// drop target. Returns false only when redrawing is off; hidden rows and columns count as done.
bool CGridCtrl::DrawCell(QPainter& painter, int row, int column, QRect rect, bool eraseBackground) {
    if (!m_redraw)
        return false;
    // Not const, because DrawGridText is handed the address of the cell's textWidth.
    CGridCell* cell = GetCell(row, column);
    if (!cell || m_rowRecords[row].size == 0 || m_columnRecords[column].size == 0)
        return true;
    const QFont& cellFont = CellFont(*cell);
    const bool enabled = isEnabled();
    // 1. and 2. Colours.
    const COLORREF gridBackground = enabled ? m_colours.background : m_colours.backgroundDisabled;
    COLORREF background = enabled && cell->bkColour != CLR_DEFAULT ? cell->bkColour : gridBackground;
    COLORREF text = !enabled ? m_colours.textDisabled : cell->fgColour != CLR_DEFAULT ? cell->fgColour : m_colours.text;
    // 3. The focus frame, the selection, or the cell's own background.
    bool frame = false;
    // Tested before the selection, so a focus cell with a frame keeps its own colours even when
    // its row is selected.
    if (!m_printing && enabled && CellHasFocusFrame(row, column, *cell)) {
        frame = true;
    } else if (!m_printing && !m_noHighlight && enabled &&
               (IsRowSelected(row) || (cell->state & GRID_STATE_SELECTED)) && cell->kind != GRID_KIND_BUTTON &&
               !(cell->state & GRID_STATE_NOSELECTHIGHLIGHT)) {
        background = ColorRefFromColour(palette().color(QPalette::Highlight));
        text = ColorRefFromColour(palette().color(QPalette::HighlightedText));
        eraseBackground = true;
    }
    // The caller filled the grid's background already unless it asks to erase.
    if (eraseBackground || frame || background != gridBackground)
        Fill(painter, rect, background);
    // 4. The frame of the focus cell and of a drop target.
    if (frame || (!m_printing && (cell->state & GRID_STATE_DROPHILITED)))
        Frame(painter, rect, Qt::black);
    // 5. The text's flags.
    const std::uint32_t format = cell->format | kEllipsisFlags[qBound(0, cell->ellipsis, 3)] | DT_NOPREFIX;
    // The painter keeps its font and pen from one cell to the next, so they are set only when they
    // differ.
    if (painter.font() != cellFont)
        painter.setFont(cellFont);
    const QColor ink = ColourFromColorRef(text);
    // The style is compared too, since a pen of the right colour with another style would
    // otherwise be kept for the text.
    if (painter.pen().color() != ink || painter.pen().style() != Qt::SolidLine)
        painter.setPen(ink);
    const QFontMetrics& metrics = MetricsOf(cellFont);
    // 6. Owner-drawn: the text, then the owner paints over it.
    if (cell->kind == GRID_KIND_OWNERDRAW) {
        const QRect inner = rect.adjusted(m_margin, 0, -m_margin, 0);
        DrawGridText(painter, metrics, inner, cell->text, format | DT_EDITCONTROL, cell->ellipsis, &cell->textWidth,
                     AsciiAdvancesOf(*cell));
        GRID_DRAW_NOTIFY record;
        record.row = row;
        record.column = column;
        record.painter = &painter;
        record.rect = inner;
        // The receiver may change the painter's pen, font or clipping; saving and restoring keeps
        // that out of the cells painted next.
        painter.save();
        SendNotify(record, GRIDN_DRAWCELL, true);
        painter.restore();
        // An owner-drawn cell ends here, so its image, if it has one, is not drawn.
        return true;
    }
    // 7. to 9. A check box or expander, a button, an image.
    if (cell->kind == GRID_KIND_CHECK || cell->kind == GRID_KIND_EXPANDER) {
        // An empty value gets no box, but the space for one is reserved below all the same, so the
        // text lines up with that of cells that have a box.
        if (cell->value.Get().vt != VT_EMPTY)
            DrawCheckBox(painter, *cell, rect);
        // With a box 13 wide and a margin of 3 the left side moves by 19; the text is then inset
        // by another 3 and starts 22 pixels in.
        rect.setLeft(rect.left() + CheckBoxSize().width() + 2 * m_margin);
    } else if (cell->kind == GRID_KIND_BUTTON) {
        DrawButton(painter, *cell, rect);
        // The style draws with the same painter and may leave another pen behind, so the text's
        // colour is set again.
        painter.setPen(ColourFromColorRef(text));
    }
    if (cell->image >= 0)
        DrawImage(painter, cell->image, rect, false);
    // 10. The text.
    DrawGridText(painter, metrics, rect.adjusted(m_margin, 0, -m_margin, 0), cell->text, format | DT_EDITCONTROL,
                 cell->ellipsis, &cell->textWidth, AsciiAdvancesOf(*cell));
    return true;
}

void CGridCtrl::DrawCheckBox(QPainter& painter, const CGridCell& cell, const QRect& rect) {
    const bool enabled = isEnabled();
    const QSize size = CheckBoxSize();
    // Without text the box is centred: in a cell 40 wide, a box of 13 starts at 27 / 2 - 1 = 12.
    // With text it sits at the left margin, in the space DrawCell reserves.
    const int x = cell.textUnset ? rect.left() + (rect.width() - size.width()) / 2 - 1 : rect.left() + m_margin;
    const QRect box(QPoint(x, rect.top() + (rect.height() - size.height()) / 2), size);
    const QColor inside = enabled ? QColor(Qt::white) : ColourFromColorRef(m_colours.backgroundDisabled);
    const QColor ink = enabled ? QColor(Qt::black) : ColourFromColorRef(m_colours.textDisabled);
    painter.fillRect(box, inside);
    Frame(painter, box, ink);
    // A value that cannot be read as a boolean counts as off.
    const bool on = BoolOfValue(cell.value).value_or(false);
    const int middle = box.top() + box.height() / 2;
    if (cell.kind == GRID_KIND_CHECK) {
        if (!on)
            return;
        // A tick: a short stroke down to the bottom, a long one up to the
        // right, three pixels thick; the column inside the border is cleared.
        const QPoint start(box.left() + 2, middle);
        // In a 13 by 13 box at the origin the tick runs from (2, 6) down to (5, 10) and up to (10,
        // 2).
        const QPoint bottom(box.left() + box.width() / 3 + 1, box.bottom() - 2);
        const QPoint end(box.right() - 2, box.top() + 2);
        // DrawCell has already set the pen for the cell's text, so the tick's pen must not outlast
        // this block.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(ink, 1));
        for (int lift = 0; lift < 3; ++lift) {
            const QPoint up(0, -lift);
            painter.drawLine(start + up, bottom + up);
            painter.drawLine(bottom + up, end + up);
        }
        painter.restore();
        painter.fillRect(QRect(box.right() - 1, box.top() + 1, 1, box.height() - 2), enabled ? QColor(Qt::white) : ink);
        return;
    }
    // Expander: a minus when open, a plus when closed.
    painter.fillRect(QRect(box.left() + 2, middle, box.width() - 4, 1), ink);
    if (!on)
        painter.fillRect(QRect(box.left() + box.width() / 2, box.top() + 2, 1, box.height() - 4), ink);
}

void CGridCtrl::DrawButton(QPainter& painter, const CGridCell& cell, const QRect& rect) {
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = rect;
    option.features = QStyleOptionButton::Flat;
    // Replaces the state that initFrom took from the widget, so the order matters. State_Enabled
    // is then added back only for a cell that can be edited in an enabled grid.
    option.state = QStyle::State_Raised;
    if (isEnabled() && !(cell.state & GRID_STATE_READONLY))
        option.state |= QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);
}

// rect is both input and output: its left side moves past the picture. With no image list or an
// index out of range it is left alone, and the text takes the whole width.
void CGridCtrl::DrawImage(QPainter& painter, int image, QRect& rect, bool centred) {
    if (!m_images || image < 0 || image >= m_images->images.size())
        return;
    const QPixmap& pixmap = m_images->images[image];
    const int x = centred ? rect.left() + (rect.width() - pixmap.width()) / 2 : rect.left() + m_margin / 2;
    painter.drawPixmap(x, rect.top() + (rect.height() - pixmap.height()) / 2, pixmap);
    // With a margin of 4, a picture 16 wide and a left side of 100, the picture is drawn at 102
    // and the rest of the cell starts at 120.
    rect.setLeft(rect.left() + pixmap.width() + m_margin);
}

// repaint() paints before it returns, while the Invalidate methods queue an update. Do not call
// this from code that runs during a paint event, as it would paint recursively.
bool CGridCtrl::RedrawCell(int row, int column) {
    QRect rect;
    if (!m_redraw || !IsCellVisible(row, column) || !ShownCellRect(row, column, rect))
        return false;
    viewport()->repaint(rect);
    return true;
}

// True only if each row's cell was repainted, so a single row scrolled out of view makes it false.
// RedrawCell stands first in the && so that an earlier failure does not stop later rows from being
// repainted.
bool CGridCtrl::RedrawColumn(int column) {
    bool all = true;
    for (int row = 0; row < GetRowCount(); ++row)
        all = RedrawCell(row, column) && all;
    return all;
}

// Takes the row's top and height from one cell, in column 0 if there are fixed columns and
// otherwise in the leftmost scrolled one, then widens the area to the whole viewport.
void CGridCtrl::RedrawRow(int row) {
    QRect rect;
    const int column = m_fixedColumns > 0 ? 0 : TopLeftOf(SB_HORZ);
    if (m_redraw && ShownCellRect(row, column, rect))
        viewport()->update(QRect(0, rect.top(), viewport()->width(), rect.height()));
}

// Covers one pixel more to the right and below than InvalidateCellRect, which queues exactly the
// cell's rectangle.
void CGridCtrl::InvalidateCell(int row, int column) {
    QRect rect;
    if (m_redraw && IsCellVisible(row, column) && ShownCellRect(row, column, rect))
        viewport()->update(rect.adjusted(0, 0, 1, 1));
}

void CGridCtrl::InvalidateCellRect(int row, int column) {
    QRect rect;
    if (m_redraw && IsCellVisible(row, column) && ShownCellRect(row, column, rect))
        viewport()->update(rect);
}
