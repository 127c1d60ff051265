#pragma once
// Making a job back-end on a connection of one's own without compiling
// against the SQL back-end's stores: what the production engine and the
// delivery tasks open jobs on. backend/ implements it.
#include <memory>

class CTheDocument;
class QString;
class CTheDocumentImpl;

namespace sql {
class Server;
} // namespace sql

// The SQL back-end on the connection. owner: the document whose events it
// raises; null for a back-end of a worker or the production engine, which
// then raises no events and ignores barcode input.
std::shared_ptr<CTheDocumentImpl> NewSqlBackend(std::shared_ptr<sql::Server> connection, CTheDocument* owner);

// What the SQL back-end answers beyond the family interfaces; backend is one
// NewSqlBackend made (std::invalid_argument for any other).
// Opens the job of the id (closing the open one first); false when it cannot
// be opened.
bool OpenSqlJob(CTheDocumentImpl& backend, int jobId, int bits);
// The JobID of a family's or a folder's row; 0 for none.
int GetSqlFamilyJobId(CTheDocumentImpl& backend, const QString& familyId);
int GetSqlFolderJobId(CTheDocumentImpl& backend, const QString& folderId);
