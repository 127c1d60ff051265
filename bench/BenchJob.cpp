#include "bench/BenchJob.h"

#include "base/sql/MySql.h"
#include "bench/BenchServer.h"
#include "document/TheDocument.h"
#include "document/schema/JobSchema.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

std::shared_ptr<sql::MySql> MakeBenchDatabase(unsigned port, const char* database, bool withAuxiliary) {
    {
        auto server = ConnectToBenchServer(port, QString());
        server->Execute(QByteArray("DROP DATABASE IF EXISTS ") + database);
        if (withAuxiliary)
            server->Execute(QByteArray("DROP DATABASE IF EXISTS ") + database + "_aux");
        server->Execute(QByteArray("CREATE DATABASE ") + database + " CHARACTER SET utf8mb4");
    }
    auto connection = ConnectToBenchServer(port, QString::fromLatin1(database));
    if (!sql::CreateJobSchema(*connection) ||
        (withAuxiliary && !sql::CreateAuxiliarySchema(*connection, QString::fromLatin1(database))))
        throw std::runtime_error("the job schema was not made");
    return connection;
}

int AddBenchJob(sql::Server& connection, const char* key) {
    connection.Execute(QByteArray("INSERT INTO Jobs (JobKey,Name) VALUES ('") + key + "','Bench')");
    return static_cast<int>(connection.LastInsertId());
}

namespace {

void OpenJob(BenchBackend& backend, int jobId, const char* key) {
    BenchBackend::JobIdentity job;
    job.JobID = jobId;
    job.Name = QStringLiteral("Bench");
    job.Key = QString::fromLatin1(key);
    backend.SetOpenJob(job);
}

} // namespace

std::shared_ptr<BenchBackend> OpenBenchJob(std::shared_ptr<sql::Server> connection, CTheDocument* document, int jobId,
                                           const char* key) {
    auto backend = std::make_shared<BenchBackend>(std::move(connection), document);
    OpenJob(*backend, jobId, key);
    return backend;
}

std::shared_ptr<BenchBackend> InstallBenchJob(CTheDocument& document, std::shared_ptr<sql::Server> connection,
                                              int jobId, const char* key) {
    auto backend = std::make_shared<BenchBackend>(std::move(connection), &document);
    if (!document.SetBackend(backend))
        throw std::runtime_error("the back-end was not installed");
    OpenJob(*backend, jobId, key);
    return backend;
}

void RunBenchmarksOnJob(std::shared_ptr<BenchBackend>& backend, std::shared_ptr<sql::Server> connection, int jobId,
                        const char* key, const std::function<void()>& prepare) {
    CTheDocument* openDocument = nullptr;
    RunBenchmarksInDocument(backend, std::move(connection), jobId, key, openDocument, prepare);
}

void RunBenchmarksInDocument(std::shared_ptr<BenchBackend>& backend, std::shared_ptr<sql::Server> connection, int jobId,
                             const char* key, CTheDocument*& openDocument, const std::function<void()>& prepare) {
    CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
    openDocument = &document;
    backend = InstallBenchJob(document, std::move(connection), jobId, key);
    if (prepare)
        prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    document.SetBackend(nullptr);
    backend.reset();
    openDocument = nullptr;
}
