// A design of 1,000 objects (nested composites, holders sharing one
// placeholder, texts) put into an image collection and got back, against
// the lower bound: writing the same number of bytes as one flat stream of
// the same storage and reading them back. Both runs check that they moved
// the same number of bytes, and the design run that it got every object
// back.
#include "imaging/Composite.h"
#include "imaging/Holders.h"
#include "imaging/ImageCollection.h"
#include "imaging/MemoryStorage.h"
#include "imaging/Text.h"

#include <QSet>

#include <benchmark/benchmark.h>

#include <vector>

using namespace pmvImage;

namespace {

constexpr int kObjects = 1000;
constexpr int kGroups = 40;
const QString kItem = QStringLiteral("Default");

// 1 page + 1 placeholder + 40 groups of (1 composite + 12 holders +
// 12 texts) = 1002 - 2 spare texts dropped = 1000 objects.
std::shared_ptr<Composite> bigDesign() {
    auto page = Composite::make();
    page->setSize(MeasuredSize{UnitsInch, 0, 10, 8, 0});
    auto placeholder = Holder::make();
    page->defineNamedContent(QStringLiteral("default"), 0, placeholder);
    int made = 2;
    for (int g = 0; g < kGroups; ++g) {
        auto group = Composite::make();
        ++made;
        for (int i = 0; i < 12 && made < kObjects; ++i) {
            auto holder = Holder::make();
            holder->setImage(placeholder);
            holder->setNamedValue(QStringLiteral("fill"), Variant::FromI2(1));
            group->addChild(QString(), QStringLiteral("hole %1").arg(i),
                            TPmvFrame::Make(UnitsRelative, (i % 4 + 0.5) / 4, (i / 4 + 0.5) / 3, 0.2, 0.3),
                            ClipRecord(), holder);
            ++made;
            if (made >= kObjects)
                break;
            auto text = Text::make();
            text->setText(QStringLiteral("[@name] %1-%2").arg(g).arg(i));
            group->addChild(QString(), QStringLiteral("name %1").arg(i),
                            TPmvFrame::Make(UnitsRelative, (i % 4 + 0.5) / 4, (i / 4 + 0.9) / 3, 0.2, 0.05),
                            ClipRecord(), text);
            ++made;
        }
        page->addChild(QString(), QStringLiteral("group %1").arg(g),
                       TPmvFrame::Make(UnitsInch, 1 + (g % 8), 1 + (g / 8) * 1.5, 1, 1.4), ClipRecord(), group);
    }
    return page;
}

int countObjects(const std::shared_ptr<IImage>& root) {
    QSet<const IImage*> seen;
    std::vector<std::shared_ptr<IImage>> pending{root}, refs;
    while (!pending.empty()) {
        auto at = pending.back();
        pending.pop_back();
        if (seen.contains(at.get()))
            continue;
        seen.insert(at.get());
        refs.clear();
        at->collectReferences(refs);
        pending.insert(pending.end(), refs.begin(), refs.end());
    }
    return seen.size();
}

std::int64_t storedBytes(const MemoryStorage& storage) {
    std::int64_t total = 0;
    for (const QString& name : storage.streamNames())
        total += storage.streamSize(name);
    return total;
}

std::int64_t g_designBytes = 0;

void BM_PutAndGetDesign(benchmark::State& state) {
    const auto design = bigDesign();
    if (countObjects(design) != kObjects) {
        state.SkipWithError("the design does not have 1,000 objects");
        return;
    }
    for (auto _ : state) {
        MemoryStorage storage;
        ImageCollection collection;
        collection.attach(storage);
        collection.put(kItem, design);
        const auto back = collection.get(kItem);
        benchmark::DoNotOptimize(back.get());
        state.PauseTiming();
        g_designBytes = storedBytes(storage);
        if (countObjects(back) != kObjects)
            state.SkipWithError("the design came back incomplete");
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(g_designBytes);
    state.SetBytesProcessed(state.iterations() * g_designBytes);
}

// The lower bound: the same number of bytes written as one stream and read
// back, every byte touched on both sides.
void BM_FlatStreamLowerBound(benchmark::State& state) {
    if (g_designBytes == 0) {
        state.SkipWithError("run after BM_PutAndGetDesign");
        return;
    }
    const int size = int(g_designBytes);
    for (auto _ : state) {
        MemoryStorage storage;
        QByteArray bytes(size, Qt::Uninitialized);
        char* out = bytes.data();
        for (int i = 0; i < size; ++i)
            out[i] = char(i * 31);
        storage.writeStream(kItem, bytes);
        const QByteArray back = storage.readStream(kItem);
        const char* in = back.constData();
        unsigned sum = 0;
        for (int i = 0; i < size; ++i)
            sum += static_cast<unsigned char>(in[i]);
        benchmark::DoNotOptimize(sum);
        if (back.size() != size)
            state.SkipWithError("the flat stream lost bytes");
    }
    state.counters["bytes"] = double(size);
    state.SetBytesProcessed(state.iterations() * size);
}

// The two halves of the design run, for reading the figures.
void BM_SaveDesignOnly(benchmark::State& state) {
    const auto design = bigDesign();
    for (auto _ : state)
        benchmark::DoNotOptimize(saveToStream(design).size());
}

void BM_LoadDesignOnly(benchmark::State& state) {
    const QByteArray bytes = saveToStream(bigDesign());
    for (auto _ : state)
        benchmark::DoNotOptimize(loadFromStream(bytes).get());
}

} // namespace

BENCHMARK(BM_SaveDesignOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadDesignOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PutAndGetDesign)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatStreamLowerBound)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
