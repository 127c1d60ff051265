// A 24-megapixel JPEG (6000 x 4000, generated when the program starts):
// our encoder and decoders side by side with libjpeg-turbo's TurboJPEG API
// working in memory, the lower bound; then draft and full resampling beside
// QImage::scaled. Before a pair reports, both sides are checked to have made
// the same bytes or the same pixels.
#include "bench/BenchPictures.h"
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "bench/TurboJpeg.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/bitmap/PixelPool.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

const int kWidth = BenchSize(6000, 1504);
const int kHeight = BenchSize(4000, 1000);
constexpr int kQualityCode = 2; // JPEG quality 90
constexpr int kQuality = 90;
constexpr int kEighth = 8;
// The JFIF header's resolution fields differ (TurboJPEG leaves the unit
// out); every byte after them must match.
constexpr int kJfifHeaderEnd = 18;

QString g_jpeg;
QByteArray g_jpegBytes;
std::shared_ptr<pmvImage::Dib> g_picture;

// The bound's encoder: one compressor and an output buffer made once, big
// enough for any JPEG of the picture.
class TurboEncoder {
public:
    TurboEncoder() : m_handle(tjInitCompress()), m_buffer(tjBufSize(kWidth, kHeight, TJSAMP_420)) {}
    unsigned long Encode(const QImage& image) {
        unsigned char* out = m_buffer.data();
        unsigned long size = m_buffer.size();
        if (tjCompress2(m_handle.get(), image.constBits(), image.width(), image.bytesPerLine(), image.height(),
                        TJPF_BGRX, &out, &size, TJSAMP_420, kQuality, TJFLAG_ACCURATEDCT | TJFLAG_NOREALLOC) != 0)
            return 0;
        return size;
    }
    const unsigned char* Bytes() const { return m_buffer.data(); }

private:
    TjHandle m_handle;
    std::vector<unsigned char> m_buffer;
};

void BM_JpegEncodeVsTurbo(benchmark::State& state) {
    TurboEncoder bound;
    const QByteArray ours = g_picture->saveBytes(pmvImage::FormatJpeg, 0, kQualityCode);
    const unsigned long size = bound.Encode(g_picture->image());
    if (size != static_cast<unsigned long>(ours.size()) ||
        std::memcmp(ours.constData() + kJfifHeaderEnd, bound.Bytes() + kJfifHeaderEnd, size - kJfifHeaderEnd) != 0) {
        state.SkipWithError("the two encoders made different bytes");
        return;
    }
    SideBySide pair(state);
    for (auto _ : state) {
        pair.Ours([] { benchmark::DoNotOptimize(g_picture->saveBytes(pmvImage::FormatJpeg, 0, kQualityCode)); });
        pair.Bound([&] { benchmark::DoNotOptimize(bound.Encode(g_picture->image())); });
    }
}

bool SamePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 4) != 0)
            return false;
    return true;
}

void BM_JpegDraftDecodeEighthVsTurbo(benchmark::State& state) {
    TurboDecoder bound(kWidth, kHeight, kEighth);
    pmvImage::Dib check;
    if (!check.loadFileDraft(g_jpeg, kWidth / kEighth).isOk() || !bound.Decode(g_jpegBytes) ||
        !SamePixels(check.image(), bound.Image())) {
        state.SkipWithError("the two decoders made different pixels");
        return;
    }
    SideBySide pair(state);
    for (auto _ : state) {
        pair.Ours([] {
            pmvImage::Dib dib;
            dib.loadFileDraft(g_jpeg, kWidth / kEighth);
            benchmark::DoNotOptimize(dib.width());
        });
        pair.Bound([&] { benchmark::DoNotOptimize(bound.Decode(g_jpegBytes)); });
    }
}

// Ours into a fresh bitmap each time, as a caller that makes a new Dib per
// picture does; the bound into one buffer made once.
void BM_JpegFullDecodeFreshVsTurboReused(benchmark::State& state) {
    TurboDecoder bound(kWidth, kHeight);
    {
        // Checked on a Dib that goes before timing starts: its buffer, faulted
        // in once, is the one the pool hands on, as in a running render loop.
        pmvImage::Dib check;
        if (!check.loadBytes(g_jpegBytes).isOk() || !bound.Decode(g_jpegBytes) ||
            !SamePixels(check.image(), bound.Image())) {
            state.SkipWithError("the two decoders made different pixels");
            return;
        }
    }
    SideBySide pair(state);
    for (auto _ : state) {
        pair.Ours([] {
            pmvImage::Dib dib;
            dib.loadBytes(g_jpegBytes);
            benchmark::DoNotOptimize(dib.width());
        });
        pair.Bound([&] { benchmark::DoNotOptimize(bound.Decode(g_jpegBytes)); });
    }
}

// The same with the pixel pool emptied before each decode: the cost of a
// first 24-megapixel bitmap, its buffer faulted in page by page. Its bound
// is TurboJPEG decoding into a freshly allocated buffer.
void BM_JpegFullDecodeColdVsTurboFresh(benchmark::State& state) {
    SideBySide pair(state);
    for (auto _ : state) {
        pmvImage::releasePixelPool();
        pair.Ours([] {
            pmvImage::Dib dib;
            dib.loadBytes(g_jpegBytes);
            benchmark::DoNotOptimize(dib.width());
        });
        pair.Bound([] {
            TurboDecoder fresh(kWidth, kHeight);
            benchmark::DoNotOptimize(fresh.Decode(g_jpegBytes));
        });
    }
}

// Ours decoding again and again into one Dib, as a render loop does.
void BM_JpegFullDecodeReusedVsTurboReused(benchmark::State& state) {
    TurboDecoder bound(kWidth, kHeight);
    pmvImage::Dib dib;
    // Loaded twice before timing: from then on the Dib's previous buffer
    // serves its next load.
    if (!dib.loadBytes(g_jpegBytes).isOk() || !dib.loadBytes(g_jpegBytes).isOk() || !bound.Decode(g_jpegBytes) ||
        !SamePixels(dib.image(), bound.Image())) {
        state.SkipWithError("the two decoders made different pixels");
        return;
    }
    SideBySide pair(state);
    for (auto _ : state) {
        pair.Ours([&] { benchmark::DoNotOptimize(dib.loadBytes(g_jpegBytes).isOk()); });
        pair.Bound([&] { benchmark::DoNotOptimize(bound.Decode(g_jpegBytes)); });
    }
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

} // namespace

BENCHMARK(BM_JpegEncodeVsTurbo)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_JpegDraftDecodeEighthVsTurbo)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_JpegFullDecodeFreshVsTurboReused)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_JpegFullDecodeColdVsTurboFresh)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
BENCHMARK(BM_JpegFullDecodeReusedVsTurboReused)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_FullDecodeThenDraftResample)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullDecodeThenFullResample)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QImageLoadThenScaled)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DraftDecodeThenResampleTo1000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    g_jpeg = dir.filePath(QStringLiteral("24mp.jpg"));
    g_picture = pmvImage::Dib::make();
    g_picture->attachBitmap(MakeBandedPicture(kWidth, kHeight));
    g_picture->saveFile(g_jpeg, pmvImage::FormatJpeg, 0, kQualityCode);
    QFile file(g_jpeg);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    g_jpegBytes = file.readAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
