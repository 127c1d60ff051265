#pragma once
// The open job's row is gone: another workstation deleted the job. Stores
// that find it so throw JobDeletedError; the document then closes the job.
#include "base/errors/Exception.h"

#include <QString>

class JobOps;

// "This job was deleted on another workstation."
QString JobDeletedText();

class JobDeletedError : public CMyException {
public:
    JobDeletedError();
};

// Whether the open job of a back-end's job family has no row any more
// (another workstation deleted it): asks the database of a SQL back-end,
// false for any other or without an open job.
bool IsJobDeletedElsewhere(JobOps& jobs);
