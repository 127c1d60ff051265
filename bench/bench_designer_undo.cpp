// One undo state of the designer: a 40-object template (12 fills, 12
// texts, 10 holes, 4 barcodes and 2 bitmap graphics of 24-megapixel
// pictures) recorded into the undo ring (its size, a deep clone, the
// selection). The lower bound is the least a state that survives later
// edits needs: a std::vector copy of plain records holding the 40 objects'
// fields plus two QImage copies (pixels shared copy-on-write on both
// sides), kept in a ring of 32 as the undo ring keeps its states. Both are
// checked to hold the 40 objects first.
//
// After 40 recorded changes the program also checks that every state shares
// its bitmaps' pixels (constBits) with the edited image, and that the heap
// the ring holds stays within 2 x 32 x the bound's record bytes; either
// failure ends that benchmark with an error.
#include "bench/SideBySide.h"
#include "designer/UndoRing.h"
#include "imaging/design/BarcodesFills.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Graphics.h"
#include "imaging/design/Holders.h"
#include "imaging/design/Text.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

using namespace pmvImage;

namespace {

constexpr int kObjects = 40;

// What a plain state keeps of one object.
struct PlainRecord {
    int kind = 0;
    QString name;
    TPmvFrame frame;
    ClipRecord placement;
    int fillMode = 0;
    std::uint32_t colour = 0;
    QString text;
};

struct PlainState {
    MeasuredSize size;
    std::vector<PlainRecord> records;
    QImage pictures[2];
    std::vector<int> selection;
};

QImage Picture(int seed) {
    QImage image(6000, 4000, QImage::Format_RGB888); // 24 megapixels
    image.fill(QColor(seed * 90, 120, 200 - seed * 50));
    return image;
}

struct Scene {
    std::shared_ptr<Composite> page = Composite::make();
    PlainState plain;

    Scene() {
        MeasuredSize size;
        size.units = UnitsInch;
        size.width = 10;
        size.height = 8;
        page->setSize(size);
        plain.size = size;
        for (int i = 0; i < kObjects; ++i) {
            const TPmvFrame frame = TPmvFrame::Make(UnitsInch, 1 + i % 8, 1 + i / 8, 0.8, 0.6);
            std::shared_ptr<IImage> object;
            PlainRecord record;
            record.frame = frame;
            record.placement.kind = 1;
            record.placement.frame = frame;
            if (i < 12) {
                auto fill = Fill::make();
                fill->setColours(0x00FF0000u + i, 0x0000FF00u);
                record.colour = 0x00FF0000u + i;
                object = fill;
            } else if (i < 24) {
                auto text = Text::make();
                record.text = QStringLiteral("Name of subject %1").arg(i);
                text->setText(record.text);
                object = text;
            } else if (i < 34) {
                object = Holder::make();
            } else if (i < 38) {
                auto barcode = Barcode::make();
                record.text = QStringLiteral("12345%1").arg(i);
                barcode->setText(record.text);
                object = barcode;
            } else {
                auto dib = Dib::make();
                plain.pictures[i - 38] = Picture(i - 38);
                dib->attachBitmap(plain.pictures[i - 38]);
                auto graphic = BitmapGraphic::make();
                graphic->setBitmap(dib);
                object = graphic;
            }
            record.kind = i;
            page->addChild(QString(), QString(), frame, record.placement, object);
            plain.records.push_back(record);
        }
        plain.selection = {3, 7};
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// The pixels of the page's two bitmap graphics.
std::vector<const uchar*> PicturePixels(const Composite& page) {
    std::vector<const uchar*> pixels;
    for (int i = 0; i < page.childCount(); ++i)
        if (auto graphic = std::dynamic_pointer_cast<BitmapGraphic>(page.child(i)))
            pixels.push_back(graphic->bitmap()->image().constBits());
    return pixels;
}

void BM_RecordOneState(benchmark::State& state) {
    Scene& scene = TheScene();
    CUndoRing ring;
    ring.Reset(*scene.page);
    ring.Record(*scene.page);
    if (ring.Current().image->childCount() != kObjects || scene.plain.records.size() != kObjects) {
        state.SkipWithError("the two sides do not hold the 40 objects");
        return;
    }
    // The bound keeps its copies in a ring of the same size, so that both
    // sides give up their oldest state as they go.
    std::vector<PlainState> kept(CUndoRing::kCapacity);
    std::size_t next = 0;
    SideBySide sides(state);
    for (auto _ : state) {
        sides.Ours([&] {
            ring.Record(*scene.page);
            ring.StoreSelection({3, 7});
        });
        sides.Bound([&] { kept[next] = PlainState(scene.plain); });
        next = (next + 1) % kept.size();
    }
    benchmark::DoNotOptimize(kept.data());
}
BENCHMARK(BM_RecordOneState)->UseManualTime()->Unit(benchmark::kMicrosecond);

// After 40 changes: do the states share the pictures' pixels, and how much
// heap does the ring hold against the bound's record bytes?
void BM_RingMemoryAfterFortyChanges(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        CUndoRing ring;
        ring.Reset(*scene.page);
        for (int i = 0; i < 40; ++i) {
            TPmvFrame frame = scene.page->childFrame(i);
            frame.cx += 0.01;
            scene.page->setChildFrame(i, frame);
            ring.Record(*scene.page);
        }
        const std::size_t held = mallinfo2().uordblks - before;

        const std::vector<const uchar*> pixels = PicturePixels(*scene.page);
        bool shared = pixels.size() == 2;
        for (int s = 0; s < 31 && shared; ++s) {
            shared = PicturePixels(*ring.Current().image) == pixels;
            ring.Undo(*scene.page);
        }
        std::size_t recordBytes = sizeof(PlainState) + kObjects * sizeof(PlainRecord);
        for (const PlainRecord& record : scene.plain.records)
            recordBytes += record.text.capacity() * sizeof(QChar);
        const double limit = 2.0 * CUndoRing::kCapacity * recordBytes;
        state.counters["pixels_shared"] = shared ? 1 : 0;
        state.counters["ring_kib"] = held / 1024.0;
        state.counters["limit_kib"] = limit / 1024.0;
        if (!shared)
            state.SkipWithError("a state does not share the pictures' pixels");
        else if (held > limit)
            state.SkipWithError("the ring holds more than twice the bound's records");
    }
}
BENCHMARK(BM_RingMemoryAfterFortyChanges)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
