#pragma once
// A job's production queue of pages of every kind but composites, for the
// benchmarks that build package pages from queue pages: page id p is of
// kind (p - 1) % 7: a pack page showing a subject, a family, a folder or
// an image, a collage of two subjects, a group page (without a design) and
// a digital image page. Pack and collage pages use the pack layout "Stat"
// (8 x 10 in, one hole), which SaveQueuePagesTemplate writes into a folder
// for the catalogue to scan; the pictures are small PNG files there too.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BenchBackend;
class CTheDocument;

namespace sql {
class MySql;
class Server;
} // namespace sql

constexpr int kQueuePageKinds = 7;

// Writes "Stat.plt" and the pictures into the folder.
void SaveQueuePagesFiles(const QString& folder);
// The folder, subjects, families, pictures and the pages 1 to count of the
// job; the pictures' files are in the folder.
void SeedQueuePages(sql::Server& connection, int jobId, const QString& folder, int count);

// The open job of a queue pages benchmark, there while its benchmarks run.
struct QueuePagesJob {
    std::shared_ptr<sql::MySql> connection;
    std::shared_ptr<BenchBackend> backend;
    CTheDocument* document = nullptr;
    int job = 0;
    // The default queue's pages as FindQueuePages gives them.
    QStringList pageIds;
};

// The main of a queue pages benchmark program: on a private server, the
// database of the name with the job of the key and its pages 1 to pages
// seeded, the pictures and the layout in a temporary folder the catalogue
// and the settings use, a document with the job open; then the registered
// benchmarks run with job filled. prepare, when given, runs once the pages
// are seeded and before the job is opened (a program's other data, or
// states given to the pages). Answers the program's exit code.
int RunQueuePagesBenchmarks(int argc, char** argv, const char* database, const char* jobKey, int pages,
                            QueuePagesJob& job, const std::function<void(unsigned port)>& prepare = {});

// The statements the session has run: plain SELECTs and executions of
// prepared ones (the back-end's reads are prepared).
long SessionStatements(sql::Server& connection);
