// How fast the foundation's serializer, id ordering and digests run.
#include "base/archive/Archive.h"
#include "base/archive/Md5.h"
#include "base/archive/ObjectId.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// Many small typed writes into one owned memory archive.
static void BM_ArchiveSmallWrites(benchmark::State& state) {
    const QString text = "Portrait 12";
    for (auto _ : state) {
        ArchiveMemory archive;
        for (int i = 0; i < 1000; ++i) {
            archive.WriteWord(0x0100);
            archive.WriteInt(i);
            archive.WriteString(text);
        }
        benchmark::DoNotOptimize(archive.Length());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ArchiveSmallWrites);

// Sorting a mix of numeric and text ids, as every id-keyed map does.
static void BM_ObjectIdSort(benchmark::State& state) {
    std::vector<QString> ids;
    for (int i = 0; i < 10000; ++i)
        ids.push_back(i % 3 ? QString::number(i * 7919 % 100003) : QStringLiteral("K%1x").arg(i));
    for (auto _ : state) {
        std::vector<QString> copy = ids;
        std::sort(copy.begin(), copy.end(), ObjectIdLess);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ids.size()));
}
BENCHMARK(BM_ObjectIdSort);

// Hashing a bitmap row by row.
static void BM_Md5Rows(benchmark::State& state) {
    const QByteArray row(4 * 2000, 'p');
    for (auto _ : state) {
        Md5Context context;
        for (int y = 0; y < 100; ++y)
            context.Update(row.constData(), static_cast<std::size_t>(row.size()));
        unsigned char digest[16];
        context.Final(digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * 100 * row.size());
}
BENCHMARK(BM_Md5Rows);

BENCHMARK_MAIN();
