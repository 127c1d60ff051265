// Rebuilding an image's stored thumbnail from its file, what the operator
// waits for after editing an image outside: RefreshImageThumbnail of a
// 24-megapixel JPEG kept in its file (auxiliary store with a three-size
// ladder) against loading the same file with the imaging module, shrinking
// it to the thumbnail and ladder sizes and encoding them, timed side by side
// in the same iterations.
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "bench/BenchJob.h"
#include "bench/BenchPhotoJob.h"
#include "bench/BenchPictures.h"
#include "bench/SideBySide.h"
#include "document/TheDocument.h"
#include "document/sql/TheDocumentSQL.h"
#include "imaging/Dib.h"
#include "document/images/BitmapRoutines.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

namespace {

const char* const kDatabase = "quenvar_bench_replace_images";
const int kLadderSizes = static_cast<int>(PhotoLadder().size());

PhotoBenchJob g;

constexpr int kKiB = 1024;
constexpr int kStoredQuality = 85;

QByteArray Encode(const BitmapPtr& bitmap, int quality) {
    QByteArray bytes;
    WriteBitmapToTempFile(
            bitmap,
            [&bytes](const char* data, int length) {
                bytes.append(data, length);
                return true;
            },
            quality);
    return bytes;
}

int LadderRows(const QString& imageId) {
    auto rows = g.connection->Execute("SELECT COUNT(*) FROM " + g.aux + ".Images WHERE ImageID=" + imageId.toLatin1());
    sql::Value count;
    return rows->Next() && rows->Get(0, &count) ? count.ToInt() : 0;
}

void BM_RefreshThumbnailVsDecodeShrinkEncode(benchmark::State& state) {
    NewImageSource source;
    source.Bitmap = DecodeTestPicture(g.jpegPath);
    source.PathFileName = g.jpegPath;
    const QString imageId =
            g.backend->Images().AddImage(-1, kAddImageAtEnd, source, AddImageKeepsFile, ImageAdjustments());
    source.Bitmap.reset();
    if (LadderRows(imageId) != kLadderSizes) {
        state.SkipWithError("the image has no whole ladder");
        return;
    }
    SideBySide timing(state);
    for (auto _ : state) {
        bool refreshed = false;
        timing.Ours([&] { refreshed = g.backend->Images().RefreshImageThumbnail(imageId); });
        int encoded = 0;
        timing.Bound([&] {
            BitmapPtr bitmap = pmvImage::Dib::make();
            if (!bitmap->loadFile(g.jpegPath, 24).isOk())
                return;
            // Each copy from the one before; the thumbnail from the largest.
            BitmapPtr from = bitmap;
            BitmapPtr largest;
            for (const auto& size : PhotoLadder()) {
                from = ShrinkColourBitmap(from, std::int64_t(size.first) * kKiB, false);
                if (!largest)
                    largest = from;
                encoded += Encode(from, size.second).isEmpty() ? 0 : 1;
            }
            encoded +=
                    Encode(ShrinkColourBitmap(largest, ImageFlagsForSize(-1), true), kStoredQuality).isEmpty() ? 0 : 1;
        });
        // Both made and encoded the thumbnail and the whole ladder.
        if (!refreshed || encoded != kLadderSizes + 1 || LadderRows(imageId) != kLadderSizes)
            state.SkipWithError("the two sides did not do the same work");
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_RefreshThumbnailVsDecodeShrinkEncode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char** argv) {
    return RunPhotoJobBenchmarks(argc, argv, g, kDatabase);
}
