// The content key of a 24-megapixel bitmap (6000 x 4000), which every added
// background and graphic pays, beside its lower bound: one MD5 over the same
// pixel rows already laid out as BGR in memory (what md5sum would read from
// a file of them). Before timing, both digests are checked to be equal.
#include "base/archive/Base64.h"
#include "bench/BenchPictures.h"
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "document/images/resources/ContentKeys.h"
#include "imaging/bitmap/Dib.h"

#include <QCryptographicHash>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

const int kWidth = BenchSize(6000, 1500);
const int kHeight = BenchSize(4000, 1000);

BitmapPtr g_bitmap;
QByteArray g_bgrRows;

QString KeyOf(const QByteArray& digest) {
    QByteArray key;
    EncodeKey(key, reinterpret_cast<const unsigned char*>(digest.constData()));
    return QString::fromLatin1(key);
}

void BM_CalcBackgroundKeyVsMd5OfBgrRows(benchmark::State& state) {
    SideBySide pair(state);
    for (auto _ : state) {
        QString ours;
        QByteArray bound;
        pair.Ours([&] { ours = CalcBackgroundKey(g_bitmap); });
        pair.Bound([&] { bound = QCryptographicHash::hash(g_bgrRows, QCryptographicHash::Md5); });
        benchmark::DoNotOptimize(ours);
        benchmark::DoNotOptimize(bound);
    }
}

} // namespace

BENCHMARK(BM_CalcBackgroundKeyVsMd5OfBgrRows)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    const QImage picture = MakeBandedPicture(kWidth, kHeight);
    g_bitmap = pmvImage::Dib::make();
    g_bitmap->attachBitmap(picture);
    const QImage bgr = picture.convertToFormat(QImage::Format_RGB888).rgbSwapped();
    g_bgrRows.reserve(kWidth * kHeight * 3);
    for (int y = 0; y < bgr.height(); ++y)
        g_bgrRows.append(reinterpret_cast<const char*>(bgr.constScanLine(y)), kWidth * 3);

    // Both sides must digest the same bytes.
    if (CalcBackgroundKey(g_bitmap) != KeyOf(QCryptographicHash::hash(g_bgrRows, QCryptographicHash::Md5))) {
        std::fprintf(stderr, "The content key is not the MD5 of the BGR rows\n");
        return EXIT_FAILURE;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
