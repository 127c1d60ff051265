#pragma once
// A job's production queue of pages of every kind but composites, for the
// benchmarks that build package pages from queue pages: page id p is of
// kind (p - 1) % 7: a pack page showing a subject, a family, a folder or
// an image, a collage of two subjects, a group page (without a design) and
// a digital image page. Pack and collage pages use the pack layout "Stat"
// (8 x 10 in, one hole), which SaveQueuePagesTemplate writes into a folder
// for the catalogue to scan; the pictures are small PNG files there too.
#include <QString>

namespace sql {
class Server;
}

constexpr int kQueuePageKinds = 7;

// Writes "Stat.plt" and the pictures into the folder.
void SaveQueuePagesFiles(const QString& folder);
// The folder, subjects, families, pictures and the pages 1 to count of the
// job; the pictures' files are in the folder.
void SeedQueuePages(sql::Server& connection, int jobId, const QString& folder, int count);
