#pragma once
// The open job's row is gone: another workstation deleted the job. Stores
// that find it so throw JobDeletedError; the document then closes the job.
#include "base/Exception.h"

#include <QString>

// "This job was deleted on another workstation."
QString JobDeletedText();

class JobDeletedError : public CMyException {
public:
    JobDeletedError();
};
