// A Qt image of half the size of a 12-megapixel JPEG kept in its file, what
// the Qt windows ask for a scaled original: GetScaledOriginalImage (0.5)
// against the reader alone told to decode the file at that size, timed side
// by side in the same iterations. A full decode and a shrink afterwards would
// cost several times the bound.
#include "base/sql/MySql.h"
#include "bench/BenchServer.h"
#include "bench/SideBySide.h"
#include "document/TheDocument.h"
#include "document/schema/JobSchema.h"
#include "document/sql/TheDocumentSQL.h"
#include "imaging/JpegCodec.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

constexpr int kWidth = 4000; // 12 megapixels
constexpr int kHeight = 3000;
constexpr int kJpegQuality = 90;
const QSize kHalf(kWidth / 2, kHeight / 2);
const char* const kDatabase = "quenvar_bench_qt_images";

unsigned g_port = 0;

class BenchBackend : public CTheDocumentSQL {
public:
    using CTheDocumentSQL::CTheDocumentSQL;
    using CTheDocumentSQL::JobIdentity;
    using CTheDocumentSQL::SetOpenJob;
};

struct Context {
    std::shared_ptr<sql::Server> connection;
    std::shared_ptr<BenchBackend> backend;
    int jobId = 0;
    QString folder;
    QString imageId;
};
Context g;

// Smooth gradients with fine texture, so that the JPEG has a realistic size.
QImage MakePicture() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const int texture = ((x * 7 + y * 13) ^ (x * y)) & 15;
            line[x] = qRgb((x * 255 / kWidth + texture) & 255, (y * 255 / kHeight + texture) & 255,
                           ((x + y) * 255 / (kWidth + kHeight)) ^ texture);
        }
    }
    return image;
}

void PrepareData(const QString& folder) {
    {
        auto server = ConnectToBenchServer(g_port, QString());
        server->Execute(QByteArray("DROP DATABASE IF EXISTS ") + kDatabase);
        server->Execute(QByteArray("CREATE DATABASE ") + kDatabase + " CHARACTER SET utf8mb4");
    }
    g.connection = ConnectToBenchServer(g_port, QString::fromLatin1(kDatabase));
    sql::Server& c = *g.connection;
    if (!sql::CreateJobSchema(c))
        throw std::runtime_error("the job schema was not made");
    c.Execute("INSERT INTO Jobs (JobKey,Name) VALUES ('BENCH568','Bench')");
    g.jobId = static_cast<int>(c.LastInsertId());
    g.folder = folder;
    QFile file(folder + QStringLiteral("/IMG_0001.JPG"));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(pmvImage::encodeJpeg(MakePicture(), 300, 300, kJpegQuality)) <= 0)
        throw std::runtime_error("the test picture was not written");
    c.Execute("INSERT INTO Images (JobID,Type,Number,ImageKey,Path,Filename,Name) VALUES (" +
              QByteArray::number(g.jobId) + ",-1,1,'QTIMAGE1','" + folder.toUtf8() + "','IMG_0001.JPG','IMG_0001')");
    g.imageId = QString::number(c.LastInsertId());
}

void BM_ScaledOriginalVsScaledRead(benchmark::State& state) {
    const QString path = g.folder + QStringLiteral("/IMG_0001.JPG");
    SideBySide timing(state);
    for (auto _ : state) {
        QImage ours;
        timing.Ours([&] { ours = g.backend->GetScaledOriginalImage(g.imageId, 0.5, true); });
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
                CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
                g.backend = std::make_shared<BenchBackend>(g.connection, &document);
                if (!document.SetBackend(g.backend))
                    throw std::runtime_error("the back-end was not installed");
                BenchBackend::JobIdentity job;
                job.JobID = g.jobId;
                job.Name = QStringLiteral("Bench");
                job.Key = QStringLiteral("BENCH568");
                g.backend->SetOpenJob(job);
                benchmark::RunSpecifiedBenchmarks();
                benchmark::Shutdown();
                document.SetBackend(nullptr);
                g.backend.reset();
            },
            [] { g.connection.reset(); });
}
