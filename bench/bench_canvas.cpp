// The designer's canvas while an object is dragged: a letter page of 200
// objects (80 colour fills, 80 texts, 40 bitmap graphics), each on whole
// pixels of a 1000 x 800 canvas at 96 dpi (offscreen, no colour
// management, rulers, grid or snapping), one fill dragged by 60 whole-pixel
// moves; each move is a QMouseEvent and the update it asks for painted, as
// the event loop paints it (the posted events sent): the child frame set,
// the moved item placed again, the page composed where the move changed it
// and the overlays. The lower bound is the least Qt needs to show the same: a
// bare QPainter on a QImage of the canvas's size, kept between moves as a
// window's backing store is, repainting only the dragged object's old and
// new rectangles (background, page and the objects there, from bitmaps
// rendered beforehand). Before timing, the bound's kept canvas is checked
// equal to one drawn whole, and ours to leave the same pixels as the bound
// outside the drag frame.
#include "bench/SideBySide.h"
#include "designer/DesignerSettings.h"
#include "designer/ui/ImageCompositeCtrl.h"
#include "imaging/design/BarcodesFills.h"
#include "imaging/design/Composite.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Graphics.h"
#include "imaging/drawing/RenderTarget.h"
#include "imaging/drawing/Renderer.h"
#include "imaging/design/Text.h"
#include "render/colour/ColorManagementSettings.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace pmvImage;

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 800;
constexpr int kMoves = 60;
constexpr int kObjects = 200;

class NoUser : public CImageCompositeCtrlUser {
public:
    void OnCanvasButtonDown() override {}
    void OnCanvasDoubleClick() override {}
    void OnInsertBegin() override {}
    void OnInsertTrack() override {}
    void OnInsertEnd() override {}
    void OnSelectionChanged() override {}
    void AdjustItemFrame(TPmvFrame&, int) override {}
    void OnImageChanged() override {}
    void OnDragBegin() override {}
    void OnDragEnd() override {}
};

QImage Picture(int seed) {
    QImage image(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 3 + seed * 40) % 256, (y * 2 + seed * 17) % 256, (x + y + seed) % 256));
    return image;
}

struct Scene {
    NoUser user;
    std::shared_ptr<Composite> page;
    std::shared_ptr<IImage> dragged;
    std::unique_ptr<CImageCompositeCtrl> ctrl;
    QRect image;    // the page on the canvas
    double ppi = 0; // pixels per inch
    // Each object's bitmap and where it lies, in stacking order.
    std::vector<std::pair<QImage, QRect>> bitmaps;
    int draggedIndex = 0;
    QPoint grab;

    // A frame in inches covering whole pixels of the canvas.
    TPmvFrame Frame(const QRect& px) const {
        return TPmvFrame::Make(UnitsInch, (px.left() - image.left() + px.width() / 2.0) / ppi,
                               (px.top() - image.top() + px.height() / 2.0) / ppi, px.width() / ppi, px.height() / ppi);
    }
};

std::unique_ptr<Scene> g;

// Counts the canvas's paints, so that a drag that paints nothing is refused.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

void Build() {
    g = std::make_unique<Scene>();
    ColorManagementSettings::SetEnabled(false);
    DesignerSettings& s = TheDesignerSettings();
    s.ShowRulers = false;
    s.ShowGrid = false;
    s.SnapToGrid = false;
    s.ShowCutMarks = false;
    g->page = Composite::make();
    MeasuredSize letter;
    letter.units = UnitsInch;
    letter.width = 8.5;
    letter.height = 11;
    g->page->setSize(letter);
    g->ctrl = std::make_unique<CImageCompositeCtrl>(&g->user, nullptr, false);
    g->ctrl->resize(kWidth, kHeight);
    g->ctrl->show();
    // repaint() paints only a window that is exposed.
    for (int i = 0; i < 100 && !(g->ctrl->windowHandle() && g->ctrl->windowHandle()->isExposed()); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    g->ctrl->SetImage(g->page);
    const pmvImage::Rect r = g->ctrl->Layout().image;
    g->image = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    g->ppi = g->image.height() / 11.0;

    const int pictures = 8;
    std::vector<std::shared_ptr<Dib>> dibs;
    for (int i = 0; i < pictures; ++i) {
        dibs.push_back(Dib::make());
        dibs.back()->attachBitmap(Picture(i));
    }
    unsigned seed = 12345;
    auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(range));
    };
    for (int i = 0; i < kObjects; ++i) {
        const int w = 30 + next(90), h = 20 + next(60);
        const QRect px(g->image.left() + 20 + next(g->image.width() - 160),
                       g->image.top() + 20 + next(g->image.height() - 120), w, h);
        std::shared_ptr<IImage> object;
        if (i % 5 == 0) {
            auto graphic = BitmapGraphic::make();
            graphic->setBitmap(dibs[std::size_t(i / 5 % pictures)]);
            object = graphic;
        } else if (i % 5 == 1 || i % 5 == 3) {
            auto fill = Fill::make();
            const std::uint32_t colour = std::uint32_t(next(0xFFFFFF));
            fill->setColours(colour, colour);
            object = fill;
        } else {
            auto text = Text::make();
            text->setText(QStringLiteral("Spring %1").arg(i));
            object = text;
        }
        g->page->addChild(QString(), QString(), g->Frame(px), ClipRecord(), object);
        if (i == 101) {
            g->dragged = object;
            g->draggedIndex = i;
            g->grab = px.center();
        }
    }

    // Each object rendered alone beforehand, over its whole-pixel bounds.
    const FrameMapping mapping = g->ctrl->GetFrameMapping();
    for (int i = 0; i < kObjects; ++i) {
        auto alone = Composite::make();
        alone->setSize(letter);
        alone->addChild(QString(), QString(), g->page->childFrame(i), ClipRecord(), g->page->child(i)->clone());
        const TPmvFrame device = mapping.MapFrame(g->page->childFrame(i));
        const QRect bounds = QRect(int(device.cx - device.width / 2) - 2, int(device.cy - device.height / 2) - 2,
                                   int(device.width) + 5, int(device.height) + 5);
        QImage layer(bounds.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        RenderTarget target(layer, bounds.topLeft(), 96, 96);
        alone->render(target, mapping, mapping.frame, ClipRecord(), RenderDesignView);
        g->bitmaps.emplace_back(layer, bounds);
    }
}

void Mouse(QEvent::Type type, const QPoint& p) {
    QMouseEvent event(type, p, g->ctrl->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g->ctrl.get(), &event);
}

// The prepared bitmap of object i where it lies with the dragged one moved
// by `offset`.
QRect BitmapRect(int i, int offset) {
    const QRect& at = g->bitmaps[std::size_t(i)].second;
    return i == g->draggedIndex ? at.translated(offset, 0) : at;
}

// Background, page and the objects inside `area`, the dragged one moved by
// `offset`.
void DrawArea(QPainter& p, const QRegion& area, int offset) {
    p.setClipRegion(area);
    const QRect bounds = area.boundingRect();
    p.fillRect(bounds, QColor(194, 194, 194));
    p.fillRect(g->image.intersected(bounds), Qt::white);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(g->image.adjusted(0, 0, -1, -1));
    for (int i = 0; i < kObjects; ++i) {
        const QRect at = BitmapRect(i, offset);
        if (area.intersects(at))
            p.drawImage(at.topLeft(), g->bitmaps[std::size_t(i)].first);
    }
}

// The whole canvas drawn from the prepared bitmaps.
void DrawBound(QImage& canvas, int offset) {
    QPainter p(&canvas);
    DrawArea(p, QRegion(canvas.rect()), offset);
}

// The bound's move: only the dragged object's old and new rectangles
// repainted on the kept canvas.
void MoveBound(QImage& canvas, int from, int to) {
    QPainter p(&canvas);
    DrawArea(p, QRegion(BitmapRect(g->draggedIndex, from)) | BitmapRect(g->draggedIndex, to), to);
}

// The posted events sent as the event loop sends them, so the canvas paints
// what its move invalidated. All of them, for all receivers: sending only
// one receiver's leaves each sent event's empty entry in the thread's list
// (only a send to all clears it), which every later send walks again, so a
// longer run would time a longer walk.
void PaintUpdates() {
    QCoreApplication::sendPostedEvents();
}

// Whether the canvas and the bound's kept canvas show the same pixels
// outside the drag frame, within 2 levels on all but 0.1 % of the pixels;
// and whether the kept canvas is the one drawn whole at `offset`.
bool SamePixels(const QImage& bound, int offset) {
    QImage whole(kWidth, kHeight, QImage::Format_RGB32);
    DrawBound(whole, offset);
    if (whole != bound) {
        std::fprintf(stderr, "The bound's kept canvas is not the canvas drawn whole\n");
        return false;
    }
    QImage shown = g->ctrl->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const pmvImage::Rect f = g->ctrl->DragFrame().Extent();
    const QRect frame(f.left, f.top, f.right - f.left, f.bottom - f.top);
    long off = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (frame.contains(x, y))
                continue;
            const QRgb a = shown.pixel(x, y), b = bound.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 ||
                std::abs(qBlue(a) - qBlue(b)) > 2)
                ++off;
        }
    if (off > kWidth * kHeight / 1000) {
        shown.save(QStringLiteral("/tmp/bench_canvas_shown.png"));
        bound.save(QStringLiteral("/tmp/bench_canvas_bound.png"));
        std::fprintf(stderr, "%ld pixels differ (pictures in /tmp/bench_canvas_*.png)\n", off);
        return false;
    }
    return true;
}

// One drag of 60 moves to the right or back to the start.
void Drag(int direction) {
    for (int i = 1; i <= kMoves; ++i) {
        Mouse(QEvent::MouseMove, g->grab + QPoint(direction > 0 ? i : kMoves - i, 0));
        PaintUpdates();
    }
}

// The bound's same drag on its kept canvas.
void DragBound(QImage& canvas, int direction) {
    for (int i = 1; i <= kMoves; ++i)
        MoveBound(canvas, direction > 0 ? i - 1 : kMoves - i + 1, direction > 0 ? i : kMoves - i);
}

// The bound's canvas with the dragged object at the start, kept between
// runs as the canvas's own backing store is.
QImage& BoundCanvas() {
    static QImage canvas = [] {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        DrawBound(image, 0);
        return image;
    }();
    return canvas;
}

void BM_DragSixtyMovesVsQPainterDamagedRects(benchmark::State& state) {
    SideBySide pair(state);
    QImage& canvas = BoundCanvas();
    int direction = 1;
    for (auto _ : state) {
        pair.Ours([&] { Drag(direction); });
        pair.Bound([&] { DragBound(canvas, direction); });
        benchmark::DoNotOptimize(canvas.constBits());
        direction = -direction;
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(kMoves), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_DragSixtyMovesVsQPainterDamagedRects)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Build();
    // The dragged fill may lie under others: selected first, it is pressed
    // inside its frame.
    g->ctrl->SelectImageObject(g->dragged);
    Mouse(QEvent::MouseButtonPress, g->grab);
    if (g->ctrl->DragStateValue() != CImageCompositeCtrl::DragMoving) {
        std::fprintf(stderr, "The press did not start a drag\n");
        return EXIT_FAILURE;
    }
    PaintCounter counter;
    g->ctrl->installEventFilter(&counter);
    Mouse(QEvent::MouseMove, g->grab + QPoint(7, 0));
    PaintUpdates();
    g->ctrl->removeEventFilter(&counter);
    if (counter.paints != 1) {
        std::fprintf(stderr, "A move and its update painted the canvas %d times\n", counter.paints);
        return EXIT_FAILURE;
    }
    QImage& bound = BoundCanvas();
    MoveBound(bound, 0, 7);
    if (!SamePixels(bound, 7)) {
        std::fprintf(stderr, "The canvas and its bound do not show the same pixels\n");
        return EXIT_FAILURE;
    }
    // After a whole drag, of which each paint renders only what the move changed.
    Drag(1);
    MoveBound(bound, 7, 0);
    DragBound(bound, 1);
    if (!SamePixels(bound, kMoves)) {
        std::fprintf(stderr, "After a drag the canvas and its bound do not show the same pixels\n");
        return EXIT_FAILURE;
    }
    // Both back at the start, where the timed drags begin.
    Mouse(QEvent::MouseMove, g->grab);
    PaintUpdates();
    MoveBound(bound, kMoves, 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Mouse(QEvent::MouseButtonRelease, g->grab);
    g.reset();
    return 0;
}
