// A design of 1,000 objects (nested composites, holders sharing one
// placeholder, texts) put into an image collection and got back, against
// the lower bound: writing the same number of bytes as one flat stream of
// the same storage and reading them back. Two storages: the in-memory one,
// where the flat stream costs little more than an allocation, and a
// compound file on disk, saved and reopened as a template file is. Before
// timing, each pair checks that both sides stored the same number of bytes
// and read back what they wrote.
//
// A third pair puts the design into the in-memory storage against the
// floor of encoding and decoding it: the design's field values, taken from
// it beforehand into plain structs, written as the same tagged fields into
// one stream of the same storage and read back into as many plain objects,
// linked as the design is. Before timing it checks that the floor writes
// the very bytes ours does.
#include "bench/BigDesign.h"
#include "bench/PlainDesignFloor.h"
#include "bench/SideBySide.h"
#include "imaging/design/ImageCollection.h"
#include "imaging/persistence/MemoryStorage.h"
#include "templates/file/CompoundFile.h"
#include "templates/file/CompoundStorage.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace pmvImage;

namespace {

const QString kItem = QStringLiteral("Default");
const QString kFlatStream = QStringLiteral("Flat");
const QString kImages = QStringLiteral("@Images"); // a template's image collection

std::int64_t storedBytes(const Storage& storage) {
    std::int64_t total = 0;
    for (const QString& name : storage.streamNames())
        total += storage.streamSize(name);
    return total;
}

// The bound's bytes, made afresh each time so that every byte is written.
QByteArray flatBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    char* out = bytes.data();
    for (int i = 0; i < size; ++i)
        out[i] = char(i * 31);
    return bytes;
}

// Reads every byte of what came back.
unsigned touchAll(const QByteArray& bytes) {
    unsigned sum = 0;
    for (const char c : bytes)
        sum += static_cast<unsigned char>(c);
    return sum;
}

// Both sides in one storage kind: `putAndGet(design, stored)` runs ours and
// reports the bytes it stored; `flat(bytes)` runs the bound and gives back
// what it read.
template <class PutAndGet, class Flat>
void runPair(benchmark::State& state, PutAndGet putAndGet, Flat flat) {
    const auto design = bench::bigDesign();
    if (bench::countObjects(design) != bench::kBigDesignObjects) {
        state.SkipWithError("the design does not have 1,000 objects");
        return;
    }
    std::int64_t stored = 0;
    const auto back = putAndGet(design, stored);
    if (!back || saveToStream(back) != saveToStream(design)) {
        state.SkipWithError("the design came back different");
        return;
    }
    const QByteArray written = flatBytes(int(stored));
    if (flat(written) != written) {
        state.SkipWithError("the flat stream came back different");
        return;
    }
    SideBySide pair(state);
    for (auto _ : state) {
        pair.Ours([&] {
            std::int64_t bytes = 0;
            benchmark::DoNotOptimize(putAndGet(design, bytes).get());
        });
        pair.Bound([&] { benchmark::DoNotOptimize(touchAll(flat(flatBytes(int(stored))))); });
    }
    state.counters["bytes"] = double(stored);
}

// Ours in the in-memory storage: the design put into an image collection
// and got back.
std::shared_ptr<IImage> putAndGetInMemory(const std::shared_ptr<Composite>& design, std::int64_t& stored) {
    MemoryStorage storage;
    ImageCollection collection;
    collection.attach(storage);
    collection.put(kItem, design);
    stored = storedBytes(storage);
    return collection.get(kItem);
}

void BM_DesignInMemoryStorageVsFlatStream(benchmark::State& state) {
    runPair(state, putAndGetInMemory, [](const QByteArray& bytes) {
        MemoryStorage storage;
        storage.writeStream(kFlatStream, bytes);
        return storage.readStream(kFlatStream);
    });
}

void BM_DesignEncodingVsPlainFieldFloor(benchmark::State& state) {
    const auto design = bench::bigDesign();
    const QByteArray saved = saveToStream(design);
    const bench::PlainDesign plain = bench::loadPlainDesign(saved);
    if (int(plain.objects.size()) != bench::kBigDesignObjects || bench::savePlainDesign(plain) != saved) {
        state.SkipWithError("the floor does not write the design's bytes");
        return;
    }
    std::int64_t stored = 0;
    const auto back = putAndGetInMemory(design, stored);
    if (!back || saveToStream(back) != saved) {
        state.SkipWithError("the design came back different");
        return;
    }
    const auto floor = [&] {
        MemoryStorage storage;
        storage.writeStream(kFlatStream, bench::savePlainDesign(plain));
        return bench::loadPlainDesign(storage.readStream(kFlatStream));
    };
    const bench::PlainDesign floorBack = floor();
    if (int(floorBack.objects.size()) != bench::kBigDesignObjects || bench::savePlainDesign(floorBack) != saved) {
        state.SkipWithError("the floor's design came back different");
        return;
    }
    SideBySide pair(state);
    for (auto _ : state) {
        pair.Ours([&] {
            std::int64_t bytes = 0;
            benchmark::DoNotOptimize(putAndGetInMemory(design, bytes).get());
        });
        pair.Bound([&] { benchmark::DoNotOptimize(floor().objects.data()); });
    }
    state.counters["bytes"] = double(saved.size());
}

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

void BM_DesignInCompoundFileVsFlatStream(benchmark::State& state) {
    const QString designPath = scratch().filePath(QStringLiteral("design.oht"));
    const QString flatPath = scratch().filePath(QStringLiteral("flat.oht"));
    runPair(
            state,
            [&](const std::shared_ptr<Composite>& design, std::int64_t& stored) {
                {
                    auto file = cfile::CompoundFile::create(designPath);
                    ImageCollection collection;
                    collection.attach(*file->root().createStorage(kImages));
                    collection.put(kItem, design);
                    file->save();
                }
                auto file = cfile::CompoundFile::open(designPath, cfile::OpenMode::Read);
                Storage* images = file->root().openStorage(kImages);
                stored = images ? storedBytes(*images) : 0;
                ImageCollection collection;
                collection.attach(*images);
                return collection.get(kItem);
            },
            [&](const QByteArray& bytes) {
                {
                    auto file = cfile::CompoundFile::create(flatPath);
                    file->root().createStorage(kImages)->writeStream(kFlatStream, bytes);
                    file->save();
                }
                auto file = cfile::CompoundFile::open(flatPath, cfile::OpenMode::Read);
                Storage* images = file->root().openStorage(kImages);
                return images ? images->readStream(kFlatStream) : QByteArray();
            });
}

// The two halves of our side, for reading the figures.
void BM_SaveDesignOnly(benchmark::State& state) {
    const auto design = bench::bigDesign();
    for (auto _ : state)
        benchmark::DoNotOptimize(saveToStream(design).size());
}

void BM_LoadDesignOnly(benchmark::State& state) {
    const QByteArray bytes = saveToStream(bench::bigDesign());
    for (auto _ : state)
        benchmark::DoNotOptimize(loadFromStream(bytes).get());
}

} // namespace

BENCHMARK(BM_SaveDesignOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadDesignOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DesignInMemoryStorageVsFlatStream)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_DesignEncodingVsPlainFieldFloor)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_DesignInCompoundFileVsFlatStream)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK_MAIN();
