#pragma once
// Look-ups of jobs by key and by id, over all jobs of the job database.
#include <QString>

namespace sql {
class Server;
}

struct JobByKey {
    QString Reference; // empty when no job has the key
    int JobID = 0;
};

JobByKey FindJobByKeyIn(sql::Server& connection, const QString& key);
// The job's reference; empty when there is no such job.
QString FindJobReferenceIn(sql::Server& connection, int jobId);
