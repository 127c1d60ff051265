#pragma once
// What the spooler did with a document printed on a CUPS queue. Qt's CUPS
// printing sends a document at QPainter::end() and keeps the spooler's
// answer to itself: a queue that refuses jobs loses the document without a
// word, and one that is stopped keeps it waiting. So the queue is asked
// itself (platform/spooler):
// - before a document is drawn, whether the queue takes jobs: one that
//   refuses them fails the document with the queue's own reason;
// - around the sending, which job the document made and in what state: no
//   job (refused), or one the spooler aborted or cancelled, fails it with
//   the queue's or the job's reason; a job that waits (in a stopped queue,
//   or held) is sent, with a warning that names the queue and the job.
// A document whose fate the server cannot tell is a failure too: nothing is
// taken as printed that may not be.
#include "platform/spooler/PrintSpooler.h"

#include <QString>

#include <optional>

struct QueueVerdict {
    QString error;   // why the document failed; empty when it did not
    QString warning; // what waits; empty for nothing
    bool Failed() const { return !error.isEmpty(); }
};

// Before a document is drawn for the queue. A server that cannot be asked
// fails nothing here: the check after the sending decides.
QueueVerdict CheckQueueTakesJobs(const QString& queue);

// The mark taken just before a document is sent: the highest id of this
// user's jobs on the queue. None, with the verdict's error, when the server
// cannot say (the document is then not to be sent).
std::optional<int> MarkQueueJobs(const QString& queue, QueueVerdict& verdict);

// After the sending: the job the document titled `title` made above the
// mark. submitError is the failure the submission itself reported (libcups'
// last error on this thread), empty when none.
QueueVerdict CheckSentJob(const QString& queue, int mark, const QByteArray& title, const QString& submitError);

// The verdict on what the server answered after the sending: the job it
// made (none when it lists none above the mark) and the queue's status (none
// when it could not say).
QueueVerdict JudgeSentJob(const QString& queue, const std::optional<spooler::Job>& job,
                          const std::optional<spooler::QueueStatus>& status, const QString& submitError);
