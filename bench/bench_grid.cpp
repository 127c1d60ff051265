// One frame of the grid control after a scroll: 10,000 rows by 12 columns
// (a heading row, text columns and right-aligned number columns) in a
// 1920 x 1080 window (offscreen), scrolled down by a line or a page, and the
// window brought up to date as it is on screen (the content moved, the
// uncovered part painted, the window's buffer flushed); and the whole
// visible grid painted into a QImage. Its lower bound draws the same
// visible texts, backgrounds, heading edges and grid lines with a bare
// QPainter into a QImage of the same size, every text position worked out
// before the timing. Before timing, both are checked to give the same pixels
// at several positions. The paste benchmark is GridPasteBench.cpp.
#include "bench/BenchWorkload.h"
#include "bench/GridPasteBench.h"
#include "bench/SideBySide.h"
#include "controls/grid/GridCtrl.h"

#include <QApplication>
#include <QScreen>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const int kRows = BenchSize(10000, 1000);
constexpr int kColumns = 12;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kColumnWidth = 155;

bool RightAligned(int column) {
    return column % 4 == 3;
}

QString CellText(int row, int column) {
    if (column == 0)
        return QStringLiteral("Order %1").arg(100000 + row);
    if (RightAligned(column))
        return QString::number((row * 37 + column * 11) % 100000 / 100.0, 'f', 2);
    return QStringLiteral("Item %1-%2").arg(row % 977).arg(column);
}

QString HeadingText(int column) {
    return QStringLiteral("Column %1").arg(column + 1);
}

// The bare drawing: what the visible part of the grid shows, laid out
// beforehand from the same data (texts, sizes, font and colours).
class BareGrid {
public:
    BareGrid(const QFont& font, const GridColours& colours, const QPalette& palette, int rowHeight, int margin)
        : m_font(font), m_metrics(font), m_rowHeight(rowHeight), m_margin(margin),
          m_text(ColourFromColorRef(colours.text)), m_background(ColourFromColorRef(colours.background)),
          m_fixedBackground(ColourFromColorRef(colours.fixedBackground)),
          m_fixedText(ColourFromColorRef(colours.fixedText)), m_lines(ColourFromColorRef(colours.gridLines)),
          m_empty(ColourFromColorRef(colours.emptyArea)), m_light(palette.color(QPalette::Light)),
          m_shadow(palette.color(QPalette::Shadow)) {
        m_x.resize(static_cast<std::size_t>(kRows) * kColumns);
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                const QString text = row == 0 ? HeadingText(column) : CellText(row, column);
                m_texts.push_back(text);
                const int left = column * kColumnWidth + (row == 0 ? 1 : 0) + m_margin;
                const int right = (column + 1) * kColumnWidth - 1 - (row == 0 ? 1 : 0) - m_margin;
                m_x[row * kColumns + column] =
                        RightAligned(column) && row > 0 ? right - m_metrics.horizontalAdvance(text) : left;
            }
    }

    void Draw(QImage& image, int topRow) const {
        QPainter painter(&image);
        painter.setFont(m_font);
        const int right = kColumns * kColumnWidth;
        int bottom = m_rowHeight;
        int lastRow = topRow;
        for (; lastRow < kRows && bottom < kHeight; ++lastRow)
            bottom += m_rowHeight;
        const int rowsBottom = std::min(kHeight, bottom);
        // Backgrounds, the heading's shadow line, the headings with raised edges.
        painter.fillRect(QRect(0, 0, kWidth, m_rowHeight), m_fixedBackground);
        painter.fillRect(QRect(0, m_rowHeight, kWidth, rowsBottom - m_rowHeight), m_background);
        if (rowsBottom < kHeight)
            painter.fillRect(QRect(0, rowsBottom, kWidth, kHeight - rowsBottom), m_empty);
        painter.fillRect(QRect(0, m_rowHeight - 1, kWidth, 1), m_shadow);
        const int baseline = (m_rowHeight - 1 - m_metrics.height()) / 2 + m_metrics.ascent();
        const int fixedBaseline = 1 + (m_rowHeight - 2 - m_metrics.height()) / 2 + m_metrics.ascent();
        for (int column = 0; column < kColumns; ++column) {
            const QRect cell(column * kColumnWidth, 0, kColumnWidth, m_rowHeight);
            painter.fillRect(cell, m_fixedBackground);
            painter.fillRect(QRect(cell.left(), 0, cell.width(), 1), m_light);
            painter.fillRect(QRect(cell.left(), 0, 1, cell.height()), m_light);
            painter.fillRect(QRect(cell.right(), 0, 1, cell.height()), m_shadow);
            painter.fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), m_shadow);
            painter.setPen(m_fixedText);
            painter.drawText(QPoint(m_x[column], fixedBaseline), m_texts[column]);
        }
        // The cells' texts.
        painter.setPen(m_text);
        for (int row = topRow, y = m_rowHeight; row < lastRow; ++row, y += m_rowHeight)
            for (int column = 0; column < kColumns; ++column)
                painter.drawText(QPoint(m_x[row * kColumns + column], y + baseline), m_texts[row * kColumns + column]);
        // Grid lines.
        for (int column = 0; column < kColumns; ++column)
            painter.fillRect(QRect((column + 1) * kColumnWidth - 1, m_rowHeight, 1, bottom - m_rowHeight), m_lines);
        for (int row = topRow, y = m_rowHeight; row < lastRow; ++row) {
            y += m_rowHeight;
            painter.fillRect(QRect(0, y - 1, right, 1), m_lines);
        }
    }

private:
    QFont m_font;
    QFontMetrics m_metrics;
    int m_rowHeight;
    int m_margin;
    QColor m_text, m_background, m_fixedBackground, m_fixedText, m_lines, m_empty, m_light, m_shadow;
    std::vector<QString> m_texts;
    std::vector<int> m_x;
};

std::unique_ptr<CGridCtrl> g_grid;
std::unique_ptr<BareGrid> g_bare;

void MakeGrid() {
    g_grid = std::make_unique<CGridCtrl>();
    CGridCtrl& grid = *g_grid;
    grid.setFrameShape(QFrame::NoFrame);
    grid.SetRedraw(false);
    grid.SetColumnCount(kColumns);
    grid.SetRowCount(kRows);
    grid.SetFixedRowCount(1);
    for (int column = 0; column < kColumns; ++column) {
        grid.SetColumnWidth(column, kColumnWidth);
        grid.SetItemText(0, column, HeadingText(column));
        GRID_ITEM item;
        item.mask = GRID_MASK_FORMAT;
        item.format = GRID_DEFAULT_FORMAT | (RightAligned(column) ? DT_RIGHT : DT_LEFT);
        for (int row = 1; row < kRows; ++row) {
            item.row = row;
            item.column = column;
            grid.SetItem(item);
            grid.SetItemText(row, column, CellText(row, column));
        }
    }
    grid.SetRedraw(true);
    grid.resize(kWidth + grid.verticalScrollBar()->sizeHint().width(), kHeight);
    grid.show();
    QApplication::processEvents();
    grid.ResetScrollBars();
    QApplication::processEvents();
    g_bare = std::make_unique<BareGrid>(grid.font(), grid.GetColours(), grid.palette(), grid.GetDefaultRowHeight(),
                                        grid.GetMargin());
}

QImage Frame() {
    return QImage(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
}

void RenderGrid(QImage& image) {
    g_grid->viewport()->render(&image);
}

// Brings the window up to date: what the event loop does after a scroll.
void UpdateWindow() {
    QCoreApplication::sendPostedEvents(g_grid.get(), QEvent::UpdateRequest);
}

// What the window shows.
QImage Shown() {
    return g_grid->screen()
            ->grabWindow(g_grid->winId())
            .toImage()
            .convertToFormat(QImage::Format_ARGB32_Premultiplied)
            .copy(0, 0, kWidth, kHeight);
}

// Scrolls by code from the top, frame by frame, checking that the window and
// a full paint of the grid show what the bound draws; false at the first
// difference.
bool SamePixels(int code) {
    g_grid->OnVScroll(SB_TOP);
    UpdateWindow();
    QImage ours = Frame();
    QImage bound = Frame();
    for (int frame = 0; frame < 6; ++frame) {
        g_grid->OnVScroll(code);
        UpdateWindow();
        RenderGrid(ours);
        g_bare->Draw(bound, g_grid->GetTopLeftNonFixedCell().row);
        if (ours != bound || Shown() != bound) {
            ours.save(QStringLiteral("bench_grid_ours.png"));
            bound.save(QStringLiteral("bench_grid_bound.png"));
            std::fprintf(stderr, "The grid and its bound differ at row %d (saved both frames)\n",
                         g_grid->GetTopLeftNonFixedCell().row);
            return false;
        }
    }
    g_grid->OnVScroll(SB_BOTTOM); // the last frame shows the area below the rows
    UpdateWindow();
    RenderGrid(ours);
    g_bare->Draw(bound, g_grid->GetTopLeftNonFixedCell().row);
    return ours == bound && Shown() == bound;
}

// One scroll and the window brought up to date, against the bound's whole frame.
void ScrollFrames(benchmark::State& state, int code) {
    SideBySide pair(state);
    QImage bound = Frame();
    g_grid->OnVScroll(SB_TOP);
    UpdateWindow();
    for (auto _ : state) {
        if (g_grid->GetScrollPos(SB_VERT) >= g_grid->verticalScrollBar()->maximum()) {
            g_grid->OnVScroll(SB_TOP);
            UpdateWindow();
        }
        pair.Ours([&] {
            g_grid->OnVScroll(code);
            UpdateWindow();
        });
        const int top = g_grid->GetTopLeftNonFixedCell().row;
        pair.Bound([&] { g_bare->Draw(bound, top); });
        benchmark::DoNotOptimize(bound.constBits());
    }
}

void BM_GridLineDownFrameVsBarePainter(benchmark::State& state) {
    ScrollFrames(state, SB_LINEDOWN);
}

void BM_GridPageDownFrameVsBarePainter(benchmark::State& state) {
    ScrollFrames(state, SB_PAGEDOWN);
}

// The whole visible grid painted into a QImage, a page further each time.
void BM_GridWholePaintVsBarePainter(benchmark::State& state) {
    SideBySide pair(state);
    QImage ours = Frame();
    QImage bound = Frame();
    g_grid->OnVScroll(SB_TOP);
    UpdateWindow();
    for (auto _ : state) {
        g_grid->OnVScroll(g_grid->GetScrollPos(SB_VERT) >= g_grid->verticalScrollBar()->maximum() ? SB_TOP
                                                                                                  : SB_PAGEDOWN);
        UpdateWindow();
        const int top = g_grid->GetTopLeftNonFixedCell().row;
        pair.Ours([&] { RenderGrid(ours); });
        pair.Bound([&] { g_bare->Draw(bound, top); });
        benchmark::DoNotOptimize(ours.constBits());
        benchmark::DoNotOptimize(bound.constBits());
    }
}

} // namespace

BENCHMARK(BM_GridLineDownFrameVsBarePainter)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_GridPageDownFrameVsBarePainter)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_GridWholePaintVsBarePainter)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MakeGrid();
    if (g_grid->viewport()->size() != QSize(kWidth, kHeight)) {
        std::fprintf(stderr, "The grid's window is %dx%d, not %dx%d\n", g_grid->viewport()->width(),
                     g_grid->viewport()->height(), kWidth, kHeight);
        return EXIT_FAILURE;
    }
    if (!SamePixels(SB_LINEDOWN) || !SamePixels(SB_PAGEDOWN) || !PreparePasteBench())
        return EXIT_FAILURE;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_grid.reset();
    ReleasePasteBench();
    return 0;
}
