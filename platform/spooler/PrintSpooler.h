#pragma once
// The print spooler as CUPS holds it: whether a queue takes jobs and whether
// it is stopped, each with the reason the queue gives, and the jobs the
// calling user has on it. Printing itself goes through Qt (QPrinter); this
// is what Qt does not tell: whether the spooler took the document and what
// became of it.
//
// The server asked is the one Qt prints through: libcups' default
// connection of the calling thread, that is the CUPS_SERVER setting, else
// the client configuration (client.conf), else the local scheduler. Every
// call is one IPP request, answered before it returns; nothing is cached,
// so each answer is the state of that moment, and nothing here changes a
// queue or a job.
//
// A call the server cannot answer (no server, a queue it does not know, a
// request it refuses) returns false, or no value, with the server's own text
// for the failure in `error`; none throws. A queue is named as QPrinterInfo
// names it; an instance ("queue/instance") is the queue's own.
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace spooler {

// IPP "printer-state".
enum class QueueState : int {
    Idle = 3,
    Processing = 4,
    Stopped = 5,
};

struct QueueStatus {
    bool acceptingJobs = true; // "printer-is-accepting-jobs"
    QueueState state = QueueState::Idle;
    // "printer-state-message": why the queue refuses jobs or stopped, as its
    // operator or the scheduler put it; may be empty.
    QString message;
};

// IPP "job-state".
enum class JobState : int {
    Pending = 3,
    Held = 4,
    Processing = 5,
    Stopped = 6,
    Canceled = 7,
    Aborted = 8,
    Completed = 9,
};

struct Job {
    int id = 0;
    QByteArray title; // "job-name", the bytes the submitter gave
    JobState state = JobState::Pending;
    // "job-printer-state-message": what the printer said last while the job
    // ran; may be empty.
    QString message;
};

// The queue's status now; none when the server cannot say.
std::optional<QueueStatus> GetQueueStatus(const QString& queue, QString* error);

// The calling user's jobs on the queue, of every state the server still
// keeps, in the server's order; none when the server cannot say.
std::optional<QList<Job>> GetOwnJobs(const QString& queue, QString* error);

// The highest id among the jobs (0 for none): taken before a document is
// handed to the spooler, every job that document makes has a higher one
// (the scheduler numbers the jobs of all its queues in one rising count).
int HighestJobId(const QList<Job>& jobs);

// The job a document handed over after `mark` (HighestJobId before it) made:
// the newest of the jobs above the mark with the document's title (any
// title when it is empty). None when the spooler made no such job.
std::optional<Job> FindSubmittedJob(const QList<Job>& jobs, int mark, const QByteArray& title);

// The outcome of the last request libcups made on this thread, whoever made
// it (Qt's submission of a document included): its text when it failed,
// else empty.
QString LastRequestError();

// The name of a job state, as the scheduler words it ("aborted").
QString JobStateName(JobState state);

} // namespace spooler
