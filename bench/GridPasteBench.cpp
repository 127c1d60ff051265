// Pasting a 1,000-line by 10-column text into an editable grid: every cell
// written through its begin-edit and end-edit notifications (received by the
// owner), then one repaint of the window. Its lower bound: QString::split of
// the same text into a pre-sized vector of 10,000 cell texts and one bare
// QPainter pass drawing the visible cells (backgrounds, texts, grid lines)
// into a QImage of the grid's size. Both are checked beforehand to hold the
// same cell texts.
#include "bench/BenchWorkload.h"
#include "bench/GridPasteBench.h"

#include "bench/SideBySide.h"
#include "controls/grid/GridCtrl.h"

#include <QApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const int kLines = BenchSize(1000, 100);
constexpr int kFields = 10;
constexpr int kPasteColumnWidth = 150;
constexpr int kPasteWidth = kFields * kPasteColumnWidth;
constexpr int kPasteHeight = 1000;

QString PastedText() {
    QString text;
    for (int line = 0; line < kLines; ++line) {
        if (line > 0)
            text += QLatin1Char('\n');
        for (int field = 0; field < kFields; ++field) {
            if (field > 0)
                text += QLatin1Char('\t');
            text += field % 3 == 2 ? QString::number((line * 37 + field * 11) % 100000 / 100.0, 'f', 2)
                                   : QStringLiteral("Item %1-%2").arg(line).arg(field);
        }
    }
    return text;
}

struct PasteBench {
    CGridCtrl grid;
    QMimeData data;
    long long notifications = 0;
};

std::unique_ptr<PasteBench> g_paste;

// The least the same work needs: the text cut into its cells, and the
// visible cells drawn once.
class BarePaste {
public:
    BarePaste(const QFont& font, int rowHeight, int margin) : m_font(font), m_rowHeight(rowHeight), m_margin(margin) {
        m_cells.resize(static_cast<std::size_t>(kLines) * kFields);
    }

    void Split(const QString& text) {
        std::size_t cell = 0;
        for (const QStringRef& line : text.splitRef(QLatin1Char('\n')))
            for (const QStringRef& field : line.split(QLatin1Char('\t')))
                m_cells[cell++] = field.toString();
    }

    void Draw(QImage& image) const {
        QPainter painter(&image);
        painter.setFont(m_font);
        painter.fillRect(image.rect(), Qt::white);
        const QFontMetrics metrics(m_font);
        const int baseline = (m_rowHeight - 1 - metrics.height()) / 2 + metrics.ascent();
        painter.setPen(Qt::black);
        // The heading row and the rows below it that show.
        for (int line = 0, y = m_rowHeight; line < kLines && y < kPasteHeight; ++line, y += m_rowHeight)
            for (int field = 0; field < kFields; ++field)
                painter.drawText(QPoint(field * kPasteColumnWidth + m_margin, y + baseline),
                                 m_cells[static_cast<std::size_t>(line) * kFields + field]);
        for (int field = 1; field <= kFields; ++field)
            painter.fillRect(QRect(field * kPasteColumnWidth - 1, 0, 1, kPasteHeight), Qt::lightGray);
        for (int y = m_rowHeight; y < kPasteHeight; y += m_rowHeight)
            painter.fillRect(QRect(0, y - 1, kPasteWidth, 1), Qt::lightGray);
    }

    const std::vector<QString>& Cells() const { return m_cells; }

private:
    QFont m_font;
    int m_rowHeight;
    int m_margin;
    std::vector<QString> m_cells;
};

std::unique_ptr<BarePaste> g_barePaste;

// The repaint the event loop would do after the paste.
void RepaintWindow() {
    QCoreApplication::sendPostedEvents(g_paste->grid.viewport(), QEvent::UpdateRequest);
    QCoreApplication::sendPostedEvents(&g_paste->grid, QEvent::UpdateRequest);
}

void BM_GridPasteVsSplitAndBarePainter(benchmark::State& state) {
    SideBySide pair(state);
    QImage bound(g_paste->grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const QString text = g_paste->data.text();
    for (auto _ : state) {
        pair.Ours([] {
            g_paste->grid.PasteTextToGrid(1, 0, &g_paste->data);
            RepaintWindow();
        });
        pair.Bound([&] {
            g_barePaste->Split(text);
            g_barePaste->Draw(bound);
        });
        benchmark::DoNotOptimize(bound.constBits());
    }
}

} // namespace

BENCHMARK(BM_GridPasteVsSplitAndBarePainter)->Unit(benchmark::kMillisecond)->UseManualTime();

bool PreparePasteBench() {
    g_paste = std::make_unique<PasteBench>();
    CGridCtrl& grid = g_paste->grid;
    grid.setFrameShape(QFrame::NoFrame);
    grid.SetColumnCount(kFields);
    grid.SetRowCount(kLines + 1);
    grid.SetFixedRowCount(1);
    for (int column = 0; column < kFields; ++column) {
        grid.SetColumnWidth(column, kPasteColumnWidth);
        grid.SetItemText(0, column, QStringLiteral("Field %1").arg(column + 1));
    }
    QObject::connect(&grid, &CGridCtrl::notify, [](const NMHDR& record) {
        if (record.code == GRIDN_BEGINEDIT || record.code == GRIDN_ENDEDIT)
            ++g_paste->notifications;
    });
    grid.resize(kPasteWidth + 30, kPasteHeight);
    grid.show();
    QApplication::processEvents();
    g_paste->data.setText(PastedText());

    g_barePaste = std::make_unique<BarePaste>(grid.font(), grid.GetDefaultRowHeight(), grid.GetMargin());
    g_barePaste->Split(g_paste->data.text());
    if (!grid.PasteTextToGrid(1, 0, &g_paste->data) || g_paste->notifications != 2LL * kLines * kFields) {
        std::fprintf(stderr, "The paste did not reach every cell\n");
        return false;
    }
    for (int line = 0; line < kLines; ++line)
        for (int field = 0; field < kFields; ++field)
            if (grid.GetItemText(line + 1, field) != g_barePaste->Cells()[line * kFields + field]) {
                std::fprintf(stderr, "The grid and its bound differ at line %d, field %d\n", line, field);
                return false;
            }
    RepaintWindow();
    return true;
}

void ReleasePasteBench() {
    g_paste.reset();
    g_barePaste.reset();
}
