// A Qt image of half the size of a 12-megapixel JPEG kept in its file, what
// the Qt windows ask for a scaled original: GetScaledOriginalImage (0.5)
// against the reader alone told to decode the file at that size, timed side
// by side in the same iterations. A full decode and a shrink afterwards would
// cost several times the bound.
#include "base/sql/MySql.h"
#include "bench/BenchJob.h"
#include "bench/BenchPictures.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "document/TheDocument.h"
#include "document/backend/TheDocumentSQL.h"

#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

const int kWidth = BenchSize(4000, 1600); // 12 megapixels
const int kHeight = BenchSize(3000, 1200);
constexpr int kJpegQuality = 90;
const QSize kHalf(kWidth / 2, kHeight / 2);
const char* const kDatabase = "quenvar_bench_qt_images";

unsigned g_port = 0;

struct Context {
    std::shared_ptr<sql::Server> connection;
    std::shared_ptr<BenchBackend> backend;
    int jobId = 0;
    QString folder;
    QString imageId;
};
Context g;

void PrepareData(const QString& folder) {
    g.connection = MakeBenchDatabase(g_port, kDatabase, false);
    sql::Server& c = *g.connection;
    g.jobId = AddBenchJob(c, "BENCH568");
    g.folder = folder;
    WriteTestJpeg(folder + QStringLiteral("/IMG_0001.JPG"), MakeTexturedPicture(kWidth, kHeight), kJpegQuality);
    c.Execute("INSERT INTO Images (JobID,Type,Number,ImageKey,Path,Filename,Name) VALUES (" +
              QByteArray::number(g.jobId) + ",-1,1,'QTIMAGE1','" + folder.toUtf8() + "','IMG_0001.JPG','IMG_0001')");
    g.imageId = QString::number(c.LastInsertId());
}

void BM_ScaledOriginalVsScaledRead(benchmark::State& state) {
    const QString path = g.folder + QStringLiteral("/IMG_0001.JPG");
    SideBySide timing(state);
    for (auto _ : state) {
        QImage ours;
        timing.Ours([&] { ours = g.backend->Images().Edits().GetScaledOriginalImage(g.imageId, 0.5, true); });
        QImage bound;
        timing.Bound([&] {
            QImageReader reader(path);
            reader.setAutoTransform(false);
            reader.setScaledSize(kHalf);
            reader.read(&bound);
        });
        if (ours.size() != kHalf || bound.size() != kHalf)
            state.SkipWithError("the two sides did not read the same picture");
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ScaledOriginalVsScaledRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir folder;
    return RunOnBenchServer(
            argc, argv,
            [&folder](unsigned port) {
                g_port = port;
                PrepareData(folder.path());
                RunBenchmarksOnJob(g.backend, g.connection, g.jobId, "BENCH568");
            },
            [] { g.connection.reset(); });
}
