// Adding an image beside the plain way of storing the same thing: AddImage
// of a 24-megapixel JPEG kept in its file (decoding included; thumbnail and
// a three-size auxiliary ladder written) against decoding the file and
// inserting the same Images, ImageBitmaps and auxiliary rows with the same
// bytes, timed side by side in the same iterations.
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
#include "document/backend/TheDocumentSQL.h"
#include "imaging/bitmap/Dib.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

namespace {

const char* const kDatabase = "quenvar_bench_add_images";
// The row count both sides are checked against: an add whose stored ladder has any other length
// fails the run.
const int kLadderSizes = static_cast<int>(PhotoLadder().size());

// Shared by the whole run: main hands it to RunPhotoJobBenchmarks, and the benchmark takes its
// connection, backend, job id and picture path from it.
PhotoBenchJob g;

// What one add stores, read back from the database to be written again by
// the plain inserts.
struct StoredAdd {
    QByteArray thumbnail;
    std::vector<std::pair<int, QByteArray>> ladder; // (Size, bytes)
};

// A missing row or an empty thumbnail leaves the thumbnail empty, and missing sizes leave the
// ladder short; nothing is thrown here for either, so callers must check both.
StoredAdd ReadStoredAdd(const QString& imageId) {
    StoredAdd stored;
    sql::Value value;
    auto thumbnail = g.connection->Execute("SELECT Thumbnail FROM ImageBitmaps WHERE ImageID=" + imageId.toLatin1());
    if (thumbnail->Next() && thumbnail->Get(0, &value))
        stored.thumbnail = value.GetBlob();
    auto ladder = g.connection->Execute("SELECT Size,Image FROM " + g.aux +
                                        ".Images WHERE ImageID=" + imageId.toLatin1() + " ORDER BY Size");
    while (ladder->Next()) {
        sql::Value size;
        ladder->Get(0, &size);
        ladder->Get(1, &value);
        stored.ladder.emplace_back(size.ToInt(), value.GetBlob());
    }
    return stored;
}

// An untimed first add supplies the bytes for the plain inserts, so the bound pays for decoding
// and storing but not for making the thumbnail or ladder. Each round then times our add, times the
// inserts, and reads our add back outside both timed parts.
void BM_AddImageVsPlainInserts(benchmark::State& state) {
    NewImageSource source;
    source.PathFileName = g.jpegPath;
    const StoredAdd stored = ReadStoredAdd(g.backend->Images().Edits().AddImage(
            -1, kAddImageAtEnd,
            [] {
                NewImageSource first;
                first.Bitmap = DecodeTestPicture(g.jpegPath);
                first.PathFileName = g.jpegPath;
                return first;
            }(),
            AddImageKeepsFile, ImageAdjustments()));
    // Checked before any timing, because an incomplete add would leave the bound with fewer bytes
    // to write and make the comparison unequal.
    if (stored.thumbnail.isEmpty() || stored.ladder.size() != kLadderSizes) {
        state.SkipWithError("the add stored no thumbnail or not the whole ladder");
        return;
    }

    // The three statements are prepared once, outside the timing, so a round pays only for binding
    // and executing. The last argument matches the number of question marks: 4, 1 and 3.
    auto image = g.connection->Prepare(
            "INSERT INTO Images (JobID,ImageGID,ImageKey,Type,Number,CreatedAt,CreatedBy,Path,Filename,Name,"
            "Orientation,FlipVertical,FlipHorizontal,SharpenOn,SharpenKernel,SharpenStrength) VALUES "
            "(?,?,?,-1,?,NOW(),'bench@host','/bench','IMG_0001.JPG','IMG_0001',0,0,0,0,3,100)",
            4);
    // LAST_INSERT_ID() is kept per connection, so this must run right after the Images insert on
    // the same connection.
    auto bitmaps = g.connection->Prepare(
            "INSERT INTO ImageBitmaps (ImageID,Thumbnail,Original) VALUES (LAST_INSERT_ID(),?,NULL)", 1);
    auto ladder = g.connection->Prepare(
            "INSERT INTO " + g.aux + ".Images (ImageID,Filename,Size,Quality,Image) VALUES (?,'IMG_0001.JPG',?,85,?)",
            3);
    // Raised before each use, so the first plain row gets number 1000001, GID G1000001 and key
    // P1000001.
    int plainNumber = 1000000;
    SideBySide timing(state);
    for (auto _ : state) {
        QString added;
        timing.Ours([&] {
            // Decoded anew inside the timed part, since the bound decodes the file in each round
            // too.
            source.Bitmap = DecodeTestPicture(g.jpegPath);
            added = g.backend->Images().Edits().AddImage(-1, kAddImageAtEnd, source, AddImageKeepsFile,
                                                         ImageAdjustments());
        });
        int rows = 0;
        timing.Bound([&] {
            BitmapPtr bitmap = DecodeTestPicture(g.jpegPath);
            // The inserts use the stored bytes and never this bitmap; the decode is here for its
            // cost alone.
            benchmark::DoNotOptimize(bitmap.get());
            sql::Transaction transaction(*g.connection);
            ++plainNumber;
            image->BindValue(0, sql::Value(g.jobId));
            image->BindValue(1, sql::Value::FromText(QStringLiteral("G%1").arg(plainNumber)));
            image->BindValue(2, sql::Value::FromText(QStringLiteral("P%1").arg(plainNumber)));
            image->BindValue(3, sql::Value(plainNumber));
            image->Execute();
            // Kept now because the ladder rows need this image's id after another insert has run.
            const int id = static_cast<int>(g.connection->LastInsertId());
            rows += 1;
            bitmaps->BindValue(0, sql::Value::FromBlob(stored.thumbnail));
            bitmaps->Execute();
            rows += 1;
            transaction.Commit();
            // The ladder is written after the commit, outside the transaction that holds the first
            // two rows.
            for (const auto& copy : stored.ladder) {
                ladder->BindValue(0, sql::Value(id));
                ladder->BindValue(1, sql::Value(copy.first));
                ladder->BindValue(2, sql::Value::FromBlob(copy.second));
                ladder->Execute();
                ++rows;
            }
        });
        // Both stored an image row, its bitmaps row and the whole ladder.
        const StoredAdd ours = ReadStoredAdd(added);
        // With a ladder of three sizes, rows must be 2 + 3 = 5.
        if (ours.ladder.size() != kLadderSizes || ours.thumbnail.isEmpty() || rows != 2 + kLadderSizes)
            state.SkipWithError("the two sides did not store the same rows");
    }
    state.SetItemsProcessed(state.iterations());
}

// The count is fixed because each round leaves two more images in the database: 8 rounds and the
// first add make 17.
BENCHMARK(BM_AddImageVsPlainInserts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char** argv) {
    return RunPhotoJobBenchmarks(argc, argv, g, kDatabase);
}
