#pragma once
// The job back-ends the engine opens: made on its connection without a
// document, and the documents made over them.
#include <memory>

class CTheDocument;
class CTheDocumentImpl;

namespace sql {
class Server;
} // namespace sql

// A back-end on the connection with no document: it raises no events and
// never takes scanned keys from the program's event source.
std::shared_ptr<CTheDocumentImpl> QuenvarNewBackend(const std::shared_ptr<sql::Server>& connection);
// A document over the back-end, recorded on it as its document until the
// document goes (another page's document may have replaced it by then).
std::shared_ptr<CTheDocument> QuenvarDocumentOver(const std::shared_ptr<CTheDocumentImpl>& backend);
