#pragma once
// A job on the private bench server, opened by the document's SQL back-end
// the way the program opens one, for benchmarks that time the back-end.
#include "document/backend/TheDocumentSQL.h"

#include <QString>

#include <functional>
#include <memory>

class CTheDocument;

namespace sql {
class MySql;
class Server;
} // namespace sql

// The SQL back-end with the members that open a job reachable.
class BenchBackend : public CTheDocumentSQL {
public:
    using CTheDocumentSQL::CTheDocumentSQL;
    using JobIdentity = JobStore::JobIdentity;
    void SetOpenJob(const JobIdentity& job) { Jobs().SetOpenJob(job); }
};

// Drops the database of the name (and its auxiliary database) on the server,
// makes it again in utf8mb4 with the job schema, with the auxiliary schema
// too when asked, and answers a connection to it. Throws std::runtime_error
// when a schema was not made.
std::shared_ptr<sql::MySql> MakeBenchDatabase(unsigned port, const char* database, bool withAuxiliary);

// Adds the job "Bench" with the key to the Jobs table; answers its JobID.
int AddBenchJob(sql::Server& connection, const char* key);

// A back-end on the connection, owned by the document (may be null), with the
// job "Bench" of the id and key open.
std::shared_ptr<BenchBackend> OpenBenchJob(std::shared_ptr<sql::Server> connection, CTheDocument* document, int jobId,
                                           const char* key);

// A back-end on the connection installed as the document's back-end, then
// given the job open; throws std::runtime_error when the document refused it.
std::shared_ptr<BenchBackend> InstallBenchJob(CTheDocument& document, std::shared_ptr<sql::Server> connection,
                                              int jobId, const char* key);

// Runs the registered benchmarks in a document with backend installed on the
// connection and the job open; prepare, when given, runs first on the open
// job. Afterwards the back-end leaves the document and backend is emptied.
void RunBenchmarksOnJob(std::shared_ptr<BenchBackend>& backend, std::shared_ptr<sql::Server> connection, int jobId,
                        const char* key, const std::function<void()>& prepare = {});

// As RunBenchmarksOnJob, with the document kept in openDocument while the job
// is open (set before the back-end is installed, null again afterwards).
void RunBenchmarksInDocument(std::shared_ptr<BenchBackend>& backend, std::shared_ptr<sql::Server> connection, int jobId,
                             const char* key, CTheDocument*& openDocument, const std::function<void()>& prepare = {});
