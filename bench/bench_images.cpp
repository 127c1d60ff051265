// The image store beside the plain way of doing the same work: the first
// screen of 1,000 image records (the type's list, then every record, after
// the caches were emptied, the emptying not timed) against one SELECT of the
// same rows and columns, timed side by side in the same iterations.
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "document/TheDocument.h"
#include "document/backend/TheDocumentSQL.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

namespace {

// Fills one job with image records of type -1 and times two ways of reading them all. Our side
// asks the backend's record store for the type's id list and then for each record by id; the bound
// runs one prepared statement and reads every column of every row. PrepareData must run before the
// benchmark, and the connection, backend and job id reach it through the global g. Each iteration
// empties the stores first and afterwards checks that both sides counted kImages.
const int kImages = BenchSize(1000, 100);
// Must equal the number of columns in kPlainSelect: it sizes the value array and bounds the loop
// that reads each row.
constexpr int kColumns = 45;
const char* const kDatabase = "quenvar_bench_images";
// The record loader's columns and joins, for every image of the type.
const char* const kPlainSelect =
        "SELECT Images.ImageID,Images.CreatedAt,Images.CreatedBy,Images.Type,Images.ImageGID,Images.ImageKey,"
        "Images.Path,Images.Filename,Images.Orientation,Images.FlipVertical,Images.FlipHorizontal,Images.Rotate,"
        "Images.TrimX,Images.TrimY,Images.Scale,Images.CropX,Images.CropY,Images.SharpenOn,Images.SharpenKernel,"
        "Images.SharpenStrength,Images.CcRed,Images.CcGreen,Images.CcBlue,Images.CcIntensity,Images.CcContrast,"
        "Images.CcSaturation,ck.IsOn,ck.Profile,ck.Opaque,ck.Garbage,Images.IsOff,Images.IsTagged,Images.IsDuplicate,"
        "Images.IsInLab,Images.Preference,Images.MaskOn,Images.MaskID,Images.BackgroundOn,Images.BackgroundID,"
        "ISNULL(ImageBitmaps.Thumbnail),MID(ImageBitmaps.Thumbnail,1,26),ImageMasks.Filename,ImageMarks.Head,"
        "ImageMarks.Feet,ImageMarks.Navel FROM Images LEFT JOIN "
        "ImageDetails AS details USING (ImageID) LEFT JOIN ImageChromaKeys AS ck USING (ImageID) LEFT JOIN "
        "ImageBitmaps USING (ImageID) LEFT JOIN ImageMasks USING (ImageID) LEFT JOIN ImageMarks USING (ImageID) WHERE "
        "Images.JobID=? AND Images.Type=? "
        "ORDER BY Number,ImageID";

unsigned g_port = 0;

// PrepareData sets the connection and the job id; the backend stays null until main hands it to
// RunBenchmarksOnJob.
struct Context {
    std::shared_ptr<sql::Server> connection;
    std::shared_ptr<BenchBackend> backend;
    int jobId = 0;
};
Context g;

void PrepareData() {
    g.connection = MakeBenchDatabase(g_port, kDatabase, false);
    sql::Server& c = *g.connection;
    // The key must be the one main passes to RunBenchmarksOnJob, since both name the same job.
    g.jobId = AddBenchJob(c, "BENCH234");
    const QByteArray job = QByteArray::number(g.jobId);
    // One statement makes all records from a sequence table. Record 7 gets key K7, file IMG_7.JPG,
    // orientation 7%4=3 and CcRed 7.
    c.Execute("INSERT INTO Images (JobID,Type,Number,ImageKey,ImageGID,CreatedAt,CreatedBy,Path,Filename,Orientation,"
              "CropX,CropY,Scale,CcRed) SELECT " +
              job +
              ",-1,seq,CONCAT('K',seq),CONCAT('GID',seq),'2026-01-01 08:00:00','bench@host','/photos',"
              "CONCAT('IMG_',seq,'.JPG'),seq%4,0.1,0.2,1.1,seq%10 FROM seq_1_to_" +
              QByteArray::number(kImages));
    // Gives the marks join a row for each image. Navel is not filled, and the details, chroma key,
    // bitmap and mask tables get no rows here, so the LEFT JOINs return NULL for them and still
    // keep the image.
    c.Execute("INSERT INTO ImageMarks (ImageID,Head,Feet) SELECT ImageID,0.2,0.9 FROM Images");
}

void BM_FirstScreenVsPlainSelect(benchmark::State& state) {
    // Prepared and bound once before the loop, so the bound's time covers only executing and
    // fetching.
    auto plain = g.connection->Prepare(kPlainSelect, 2);
    plain->BindValue(0, sql::Value(g.jobId));
    plain->BindValue(1, sql::Value(static_cast<std::int16_t>(-1)));
    sql::Value values[kColumns];
    SideBySide timing(state);
    for (auto _ : state) {
        // Counted afresh in each iteration, as is rows below, so the check after the timing covers
        // this iteration alone.
        int records = 0;
        // The caches emptied (last iteration's records freed) before the
        // timing: the first screen starts from empty caches.
        g.backend->ResetStores();
        timing.Ours([&] {
            const KeyIndex& list = g.backend->Images().Records().GetImageIdsByType(-1);
            for (const QString& id : list.References())
                records += g.backend->Images().Records().GetImageInfo(id).Number == -1 ? 1 : 0;
        });
        int rows = 0;
        timing.Bound([&] {
            auto result = plain->Execute();
            while (result->Next()) {
                // Every column is read out, so the bound also pays for converting the values and
                // not just for stepping through rows.
                for (unsigned i = 0; i < kColumns; ++i)
                    result->Get(i, &values[i]);
                ++rows;
            }
        });
        // Marks the values as used, so the compiler cannot drop the reads that filled them.
        benchmark::DoNotOptimize(values);
        if (records != kImages || rows != kImages)
            state.SkipWithError("wrong record or row count");
    }
    // One iteration counts as kImages items, although both sides read that many.
    state.SetItemsProcessed(state.iterations() * kImages);
}

BENCHMARK(BM_FirstScreenVsPlainSelect)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                // Set before PrepareData, which opens the database on this port.
                g_port = port;
                PrepareData();
                RunBenchmarksOnJob(g.backend, g.connection, g.jobId, "BENCH234");
            },
            [] { g.connection.reset(); });
}
