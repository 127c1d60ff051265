// Rebuilding an image's stored thumbnail from its file, what the operator
// waits for after editing an image outside: RefreshImageThumbnail of a
// 24-megapixel JPEG kept in its file (auxiliary store with a three-size
// ladder) against the least that work needs: reading the file, TurboJPEG's
// own decode at the smallest DCT scale that still covers the ladder's
// largest copy, the same resample to that copy's size and down the ladder,
// and the same encoding of the copies and the thumbnail, timed side by side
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
#include "bench/TurboJpeg.h"
#include "document/TheDocument.h"
#include "document/backend/TheDocumentSQL.h"
#include "imaging/bitmap/Dib.h"
#include "document/images/BitmapRoutines.h"

#include <QFile>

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

// The size of the ladder's largest stored copy.
QSize LargestStoredCopy(const QString& imageId) {
    auto rows = g.connection->Execute("SELECT Image FROM " + g.aux + ".Images WHERE ImageID=" + imageId.toLatin1() +
                                      " ORDER BY Size DESC LIMIT 1");
    sql::Value bytes;
    BitmapPtr copy = pmvImage::Dib::make();
    if (!rows->Next() || !rows->Get(0, &bytes) || !copy->loadBytes(bytes.GetBlob()).isOk())
        return QSize();
    return QSize(copy->width(), copy->height());
}

void BM_RefreshThumbnailVsScaledDecodeShrinkEncode(benchmark::State& state) {
    NewImageSource source;
    source.Bitmap = DecodeTestPicture(g.jpegPath);
    source.PathFileName = g.jpegPath;
    const QString imageId =
            g.backend->Images().Edits().AddImage(-1, kAddImageAtEnd, source, AddImageKeepsFile, ImageAdjustments());
    source.Bitmap.reset();
    if (LadderRows(imageId) != kLadderSizes) {
        state.SkipWithError("the image has no whole ladder");
        return;
    }
    // The decoder's scale: the smallest whose picture still covers the
    // largest copy (both sides), as libjpeg-turbo rounds.
    QByteArray jpeg;
    {
        QFile file(g.jpegPath);
        if (file.open(QIODevice::ReadOnly))
            jpeg = file.readAll();
    }
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    {
        const TjHandle header(tjInitDecompress());
        tjDecompressHeader3(header.get(), reinterpret_cast<const unsigned char*>(jpeg.constData()),
                            static_cast<unsigned long>(jpeg.size()), &width, &height, &subsampling, &colourspace);
    }
    const QSize largest = ShrunkSizeForBytes(QSize(width, height), std::int64_t(PhotoLadder().front().first) * kKiB, 3);
    int denominator = 1;
    while (denominator < 8 && TJSCALED(width, (tjscalingfactor{1, denominator * 2})) >= largest.width() &&
           TJSCALED(height, (tjscalingfactor{1, denominator * 2})) >= largest.height())
        denominator *= 2;
    TurboDecoder decoder(width, height, denominator);

    SideBySide timing(state);
    for (auto _ : state) {
        bool refreshed = false;
        timing.Ours([&] { refreshed = g.backend->Images().RefreshImageThumbnail(imageId); });
        int encoded = 0;
        QSize boundLargest;
        timing.Bound([&] {
            QFile file(g.jpegPath);
            if (!file.open(QIODevice::ReadOnly) || !decoder.Decode(file.readAll()))
                return;
            BitmapPtr bitmap = pmvImage::Dib::make();
            bitmap->attachBitmap(decoder.Image());
            bitmap->resample(largest.width(), largest.height(), 24);
            boundLargest = QSize(bitmap->width(), bitmap->height());
            // Each copy from the one before; the thumbnail from the largest.
            BitmapPtr from = bitmap;
            for (const auto& size : PhotoLadder()) {
                from = ShrinkColourBitmap(from, std::int64_t(size.first) * kKiB, false);
                encoded += Encode(from, size.second).isEmpty() ? 0 : 1;
            }
            encoded +=
                    Encode(ShrinkColourBitmap(bitmap, ImageFlagsForSize(-1), true), kStoredQuality).isEmpty() ? 0 : 1;
        });
        // Both made and encoded the thumbnail and the whole ladder, the
        // largest copy at one size.
        if (!refreshed || encoded != kLadderSizes + 1 || LadderRows(imageId) != kLadderSizes ||
            boundLargest != LargestStoredCopy(imageId))
            state.SkipWithError("the two sides did not do the same work");
    }
    state.counters["scale_1_over"] = denominator;
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_RefreshThumbnailVsScaledDecodeShrinkEncode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char** argv) {
    return RunPhotoJobBenchmarks(argc, argv, g, kDatabase);
}
