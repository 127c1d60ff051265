#include "document/job/JobDeleted.h"

#include <QCoreApplication>

QString JobDeletedText() {
    return QCoreApplication::translate("CTheDocument", "This job was deleted on another workstation.");
}

JobDeletedError::JobDeletedError() : CMyException(E_FAIL, JobDeletedText()) {}
