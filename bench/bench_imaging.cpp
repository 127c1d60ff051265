// Draft decoding and resampling of a 24-megapixel JPEG (6000 x 4000), side
// by side with QImage::scaled and with djpeg -scale 1/8 on the same file.
// The picture is generated into a temporary folder when the program starts.
#include "imaging/Dib.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QString g_jpeg;

void makePicture(const QString& path) {
    // Smooth gradients with fine texture, so the JPEG is of a realistic size.
    QImage image(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x / 24 + (x * y) % 7) & 0xFF, (y / 16 + (x ^ y) % 5) & 0xFF, ((x + y) / 40) & 0xFF);
    }
    auto dib = pmvImage::Dib::make();
    dib->attachBitmap(image);
    dib->saveFile(path, pmvImage::FormatJpeg, 0, 2);
}

void BM_FullDecodeThenDraftResample(benchmark::State& state) {
    for (auto _ : state) {
        pmvImage::Dib dib;
        dib.loadFile(g_jpeg);
        dib.resample(1000, 667, 24, pmvImage::Resample::Draft);
        benchmark::DoNotOptimize(dib.width());
    }
}

void BM_FullDecodeThenFullResample(benchmark::State& state) {
    for (auto _ : state) {
        pmvImage::Dib dib;
        dib.loadFile(g_jpeg);
        dib.resample(1000, 667, 24, pmvImage::Resample::Full);
        benchmark::DoNotOptimize(dib.width());
    }
}

void BM_QImageLoadThenScaled(benchmark::State& state) {
    for (auto _ : state) {
        const QImage image(g_jpeg);
        const QImage scaled = image.scaled(1000, 667, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(scaled.width());
    }
}

// The draft path to a 1,000-pixel picture: decode at 1/4 in the DCT, then
// a draft resample.
void BM_DraftDecodeThenResampleTo1000(benchmark::State& state) {
    for (auto _ : state) {
        pmvImage::Dib dib;
        dib.loadFileDraft(g_jpeg, 1000);
        dib.resample(1000, 667, 24, pmvImage::Resample::Draft);
        benchmark::DoNotOptimize(dib.width());
    }
}

void BM_DraftDecodeEighth(benchmark::State& state) {
    for (auto _ : state) {
        pmvImage::Dib dib;
        dib.loadFileDraft(g_jpeg, 750);
        if (dib.width() != 750)
            state.SkipWithError("the draft decode did not reach 1/8");
        benchmark::DoNotOptimize(dib.width());
    }
}

// djpeg in a child process: includes the process start-up.
void BM_DjpegScaleEighth(benchmark::State& state) {
    for (auto _ : state) {
        QProcess djpeg;
        djpeg.start(QStringLiteral("djpeg"), {QStringLiteral("-scale"), QStringLiteral("1/8"),
                                              QStringLiteral("-outfile"), QStringLiteral("/dev/null"), g_jpeg});
        if (!djpeg.waitForFinished(60000) || djpeg.exitCode() != 0)
            state.SkipWithError("djpeg failed");
    }
}

} // namespace

BENCHMARK(BM_FullDecodeThenDraftResample)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullDecodeThenFullResample)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QImageLoadThenScaled)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DraftDecodeThenResampleTo1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DraftDecodeEighth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DjpegScaleEighth)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    g_jpeg = dir.filePath(QStringLiteral("24mp.jpg"));
    makePicture(g_jpeg);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
