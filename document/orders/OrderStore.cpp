// Orders, customers and production queues.
//
// Not built yet: queries answer empty and changes throw CMyException
// E_NOTIMPL, so nothing is ever lost silently.
#include "document/sql/TheDocumentSQL.h"

CustomerRecord CTheDocumentSQL::GetCustomer(const QString&) {
    return {};
}

IdList CTheDocumentSQL::FindObjectQueuePages(const ObjectRef&, const QString&) {
    return {};
}

void CTheDocumentSQL::AssignDigitalPageCustomer(const QString&) {
    ThrowNotAvailable("AssignDigitalPageCustomer");
}
