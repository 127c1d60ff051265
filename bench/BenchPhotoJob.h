#pragma once
// The job of the benchmarks that add or refresh one large photograph kept in
// its file: a sub-sample with a three-size auxiliary ladder and a
// 24-megapixel JPEG.
#include "bench/BenchJob.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace sql {
class Server;
}

// The ladder of the job's sub-sample, largest first: (Size in KiB, quality).
const std::vector<std::pair<int, int>>& PhotoLadder();

struct PhotoBenchJob {
    std::shared_ptr<sql::Server> connection;
    std::shared_ptr<BenchBackend> backend;
    int jobId = 0;
    QString jpegPath;
    QByteArray aux; // the quoted name of the shared auxiliary database
};

// The program of such a benchmark: on the bench server, makes the database
// (with its auxiliary database), the job with its sub-sample ladder and the
// JPEG in a temporary folder, then runs the registered benchmarks with the
// job open and its auxiliary store made. Answers the exit code.
int RunPhotoJobBenchmarks(int argc, char** argv, PhotoBenchJob& job, const char* database);
