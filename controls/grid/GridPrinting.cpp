// Printing the grid: every row over as many pages as their heights need,
// each page with a header (the program's title and the window's caption),
// the column headings and a footer (page number, date and time). The grid is
// laid out in its own pixels on a logical page as wide as its columns and a
// margin, scaled to the printer's page.
#include "controls/grid/GridCtrl.h"

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace {

const char* const kPrintFontFamily = "Times New Roman";
// In the grid's logical pixels, so the size on paper follows the scale that OnPrint sets up.
constexpr int kPrintFontHeight = 9;
// Measured as a whole and divided by its length to get an average character width.
const QString kAlphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");

} // namespace

// Fills pages in order and never splits a row. Heights of 40, 40 and 40 with a body of 100 give
// two pages. The filled > 0 test keeps a row taller than the body from leaving an empty page
// before it. An empty list still gives one page. PrintPageRows repeats this rule, so change both
// together.
int CGridCtrl::CountPrintPages(const std::vector<int>& rowHeights, int bodyHeight) {
    int pages = 1;
    int filled = 0;
    for (const int height : rowHeights) {
        if (filled + height > bodyHeight && filled > 0) {
            ++pages;
            filled = height;
        } else {
            filled += height;
        }
    }
    return pages;
}

void CGridCtrl::Print(QPrinter& printer) {
    QPainter painter(&printer);
    GridPrintInfo info;
    info.pageRect = QRect(0, 0, printer.width(), printer.height());
    OnBeginPrinting(painter, info);
    for (int page = 1; page <= info.pageCount; ++page) {
        // The painter starts on the first page, so a new one is needed only from the second on.
        if (page > 1)
            printer.newPage();
        info.currentPage = page;
        OnPrint(painter, info);
    }
    OnEndPrinting(painter, info);
}

// Works out the layout that OnPrint uses for each page, so it must run first. With no rows beyond
// the fixed ones it returns early and leaves info as it was.
void CGridCtrl::OnBeginPrinting(QPainter& painter, GridPrintInfo& info) {
    Q_UNUSED(painter);
    if (GetRowCount() <= m_fixedRows)
        return;
    m_printFont = QFont(QString::fromLatin1(kPrintFontFamily));
    m_printFont.setPixelSize(kPrintFontHeight);
    m_printFont.setWeight(QFont::Normal);
    const QFontMetrics metrics(m_printFont);
    info.charWidth = std::max(1, metrics.horizontalAdvance(kAlphabet) / kAlphabet.size());
    info.charHeight = metrics.height();
    if (info.pageRect.isEmpty())
        info.pageRect = painter.viewport();
    // The columns plus a margin of four character widths on each side.
    info.pageWidth = GetVirtualWidth() + 8 * info.charWidth;
    // Gives the logical page the printer page's proportions: 600 wide on a page of 2000 by 3000
    // makes 900 high. Multiplying first keeps the integer division from cutting the ratio down to
    // 1.
    info.pageHeight = info.pageWidth * info.pageRect.height() / std::max(1, info.pageRect.width());
    // The six character heights are two for the header, one of space below it, one of space above
    // the footer and two for the footer. With 10 per character, a page of 900 and headings of 20,
    // the body is 820.
    info.bodyHeight = info.pageHeight - 6 * info.charHeight - GetFixedRowHeight();
    std::vector<int> heights;
    for (int row = m_fixedRows; row < GetRowCount(); ++row)
        heights.push_back(m_rowRecords[row].size);
    info.pageCount = CountPrintPages(heights, info.bodyHeight);
    info.currentPage = 1;
}

// Returns the page's rows as a first row and an end row that is not included. With one fixed row,
// three rows of 40 and a body of 100, page 1 is {1, 3} and page 2 is {3, 4}. A page past the last
// gives {0, 0}, which prints no rows.
std::pair<int, int> CGridCtrl::PrintPageRows(const GridPrintInfo& info) const {
    int page = 1;
    int filled = 0;
    int first = m_fixedRows;
    for (int row = m_fixedRows; row < GetRowCount(); ++row) {
        const int height = m_rowRecords[row].size;
        if (filled + height > info.bodyHeight && filled > 0) {
            if (page == info.currentPage)
                return {first, row};
            ++page;
            first = row;
            filled = height;
        } else {
            filled += height;
        }
    }
    return page == info.currentPage ? std::make_pair(first, GetRowCount()) : std::make_pair(0, 0);
}

void CGridCtrl::OnPrint(QPainter& painter, GridPrintInfo& info) {
    if (info.pageWidth <= 0)
        return;
    painter.save();
    // Read by DrawCell; it must be cleared again before returning, or the screen would lose its
    // focus frame and selection.
    m_printing = true;
    painter.setFont(m_printFont);
    // Starting the window at minus four character widths puts x = 0 at the left edge of the first
    // column, inside the margin.
    painter.setWindow(-4 * info.charWidth, 0, info.pageWidth, info.pageHeight);
    painter.setViewport(info.pageRect);
    const int w = info.charWidth;
    const int h = info.charHeight;
    const QRect headerBand(0, 0, info.pageWidth - 8 * w, 2 * h);
    PrintHeader(painter, info, headerBand);

    // The translations add up, so the headings and the rows each draw from y = 0.
    painter.translate(0, 3 * h);
    PrintColumnHeadings(painter, info);
    painter.translate(0, GetFixedRowHeight());

    // A pen of width 0 stays one device pixel wide whatever the scale.
    const QPen line(Qt::black, 0);
    const int width = GetVirtualWidth();
    const auto [first, end] = PrintPageRows(info);
    int y = 0;
    for (int row = first; row < end; ++row) {
        const int height = m_rowRecords[row].size;
        if (y + height > info.bodyHeight)
            break;
        int x = 0;
        for (int column = 0; column < GetColumnCount(); ++column) {
            const int columnWidth = m_columnRecords[column].size;
            // Asks to erase, since no background has been filled on the page. Columns start at 0,
            // so fixed columns are drawn here as ordinary cells.
            DrawCell(painter, row, column, QRect(x, y, columnWidth, height), true);
            // DrawCell leaves its text colour in the pen, so the line's pen is set again after
            // each cell.
            painter.setPen(line);
            painter.drawLine(x + columnWidth - 1, y, x + columnWidth - 1, y + height - 1);
            x += columnWidth;
        }
        painter.setPen(line);
        painter.drawLine(0, y + height - 1, width - 1, y + height - 1);
        painter.drawLine(0, y, 0, y + height - 1);
        y += height;
    }
    // Takes back both translations, so that the footer is placed from the top of the page.
    painter.translate(0, -3 * h - GetFixedRowHeight());
    // The header's band moved down until it ends at the page's bottom: with a page of 900 and a
    // band of 20 it starts at 880.
    PrintFooter(painter, info, headerBand.translated(0, info.pageHeight - headerBand.height()));
    m_printing = false;
    painter.restore();
}

void CGridCtrl::OnEndPrinting(QPainter&, GridPrintInfo&) {
    m_printFont = QFont();
}

void CGridCtrl::PrintHeader(QPainter& painter, const GridPrintInfo&, const QRect& band) {
    QFont bold = m_printFont;
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::black);
    painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     QApplication::applicationDisplayName());
    // The caption of the nearest window above the grid that has one.
    QString caption;
    // Starts at the parent, so the grid's own title is not used. If no window above has a title,
    // the caption stays empty.
    for (const QWidget* widget = parentWidget(); widget && caption.isEmpty(); widget = widget->parentWidget())
        caption = widget->windowTitle();
    painter.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    painter.drawLine(band.left(), band.bottom(), band.right(), band.bottom());
    painter.setFont(m_printFont);
}

void CGridCtrl::PrintFooter(QPainter& painter, const GridPrintInfo& info, const QRect& band) {
    painter.setPen(Qt::black);
    painter.drawLine(band.left(), band.top(), band.right(), band.top());
    // Half a character lower, to keep the text clear of the line above it.
    const QRect text = band.translated(0, info.charHeight / 2);
    QFont bold = m_printFont;
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QStringLiteral("Page %1 of %2").arg(info.currentPage).arg(info.pageCount));
    // Read anew for each page, so the time can differ between the pages of a long print.
    painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     QLocale().toString(QDateTime::currentDateTime(), QLocale::LongFormat));
    painter.setFont(m_printFont);
}

// Repeats the fixed rows on each page as plain black text with lines, without the colours and
// raised edges of DrawFixedCell.
void CGridCtrl::PrintColumnHeadings(QPainter& painter, const GridPrintInfo&) {
    const QPen line(Qt::black, 0);
    int y = 0;
    for (int row = 0; row < m_fixedRows; ++row) {
        const int height = m_rowRecords[row].size;
        int x = 0;
        for (int column = 0; column < GetColumnCount(); ++column) {
            const int width = m_columnRecords[column].size;
            if (const CGridCell* cell = GetCell(row, column)) {
                painter.setFont(CellFont(*cell));
                painter.setPen(Qt::black);
                painter.drawText(QRect(x + m_margin, y, width - 2 * m_margin, height),
                                 Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                                 FixedCellText(row, column, cell->text));
            }
            painter.setPen(line);
            painter.drawLine(x + width - 1, y, x + width - 1, y + height - 1);
            x += width;
        }
        painter.setPen(line);
        // After the loop x is the sum of the column widths, so the line ends at the right edge of
        // the last column.
        painter.drawLine(0, y + height - 1, x - 1, y + height - 1);
        painter.drawLine(0, y, 0, y + height - 1);
        y += height;
    }
    // The cells' own fonts were set on the painter above; this puts the print font back.
    painter.setFont(m_printFont);
}
