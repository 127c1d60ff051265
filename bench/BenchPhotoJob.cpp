#include "bench/BenchPhotoJob.h"

#include "base/sql/MySql.h"
#include "bench/BenchPictures.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"

#include <QTemporaryDir>

#include <stdexcept>

namespace {

const int kWidth = BenchSize(6000, 1500); // 24 megapixels
const int kHeight = BenchSize(4000, 1000);
constexpr int kJpegQuality = 90;
const char* const kJobKey = "BENCH567";

} // namespace

const std::vector<std::pair<int, int>>& PhotoLadder() {
    static const std::vector<std::pair<int, int>> ladder{{2000, 90}, {600, 85}, {150, 80}};
    return ladder;
}

namespace {

void PreparePhotoBenchJob(PhotoBenchJob& job, unsigned port, const char* database, const QString& folder) {
    job.connection = MakeBenchDatabase(port, database, true);
    sql::Server& c = *job.connection;
    job.aux = c.QuoteIdentifier(QString::fromLatin1(database) + QStringLiteral("_aux"));
    job.jobId = AddBenchJob(c, kJobKey);
    c.Execute("INSERT INTO SubSamples (SubSampleID,Type,Description,IsDefault) VALUES (1,-1,'Studio',1)");
    for (const auto& [size, quality] : PhotoLadder())
        c.Execute("INSERT INTO SubSampleSizes (SubSampleID,Size,Quality) VALUES (1," + QByteArray::number(size) + "," +
                  QByteArray::number(quality) + ")");

    job.jpegPath = folder + QStringLiteral("/IMG_0001.JPG");
    WriteTestJpeg(job.jpegPath, MakeTexturedPicture(kWidth, kHeight), kJpegQuality);
}

void RunBenchmarksOnPhotoJob(PhotoBenchJob& job) {
    RunBenchmarksOnJob(job.backend, job.connection, job.jobId, kJobKey, [&job] {
        if (!job.backend->CreateAuxiliary(QString(), QString(), 1))
            throw std::runtime_error("the auxiliary store was not made");
    });
}

} // namespace

int RunPhotoJobBenchmarks(int argc, char** argv, PhotoBenchJob& job, const char* database) {
    QTemporaryDir folder;
    return RunOnBenchServer(
            argc, argv,
            [&](unsigned port) {
                PreparePhotoBenchJob(job, port, database, folder.path());
                RunBenchmarksOnPhotoJob(job);
            },
            [&job] { job.connection.reset(); });
}
