#include "print/ui/QueueJobCheck.h"

namespace {

const QString kRefuses = QStringLiteral("The printer queue \"%1\" does not accept jobs");
const QString kNotTaken = QStringLiteral("The printer queue \"%1\" did not take the job");
const QString kJobEnded = QStringLiteral("The job %2 on the printer queue \"%1\" was %3");
const QString kCannotAsk = QStringLiteral("Cannot ask the print server about the printer queue \"%1\"");
const QString kCannotTell =
        QStringLiteral("The print server cannot tell whether the printer queue \"%1\" took the job");
const QString kStopped = QStringLiteral("The printer queue \"%1\" is stopped%2: the job %3 waits there until the queue "
                                        "is started again.");
const QString kHeld = QStringLiteral("The printer queue \"%1\" holds the job %2: it waits there until it is released.");

// The sentence with its reason after a colon, or ended where none is given.
QString WithReason(const QString& sentence, const QString& reason) {
    return reason.isEmpty() ? sentence + QLatin1Char('.') : sentence + QStringLiteral(": ") + reason;
}

// A job as lpstat and the scheduler's log name it.
QString JobName(const QString& queue, int id) {
    return QStringLiteral("%1-%2").arg(queue.section(QLatin1Char('/'), 0, 0), QString::number(id));
}

QString Refusal(const QString& queue, const spooler::QueueStatus& status, const QString& submitError) {
    return WithReason(kRefuses.arg(queue), status.message.isEmpty() ? submitError : status.message);
}

} // namespace

QueueVerdict CheckQueueTakesJobs(const QString& queue) {
    const std::optional<spooler::QueueStatus> status = spooler::GetQueueStatus(queue, nullptr);
    if (status && !status->acceptingJobs)
        return {Refusal(queue, *status, QString()), QString()};
    return {};
}

std::optional<int> MarkQueueJobs(const QString& queue, QueueVerdict& verdict) {
    QString error;
    const std::optional<QList<spooler::Job>> jobs = spooler::GetOwnJobs(queue, &error);
    if (!jobs) {
        verdict.error = WithReason(kCannotAsk.arg(queue), error);
        return std::nullopt;
    }
    return spooler::HighestJobId(*jobs);
}

QueueVerdict CheckSentJob(const QString& queue, int mark, const QByteArray& title, const QString& submitError) {
    QString error;
    const std::optional<QList<spooler::Job>> jobs = spooler::GetOwnJobs(queue, &error);
    if (!jobs)
        return {WithReason(kCannotTell.arg(queue), error), QString()};
    // The document's job is the newest of this user's jobs on the queue
    // that came after the mark and bear its title: job ids rise across the
    // whole server, so no job made before the sending can pass, and the
    // title keeps out a job this user sent meanwhile from another program.
    const std::optional<spooler::Job> job = spooler::FindSubmittedJob(*jobs, mark, title);
    return JudgeSentJob(queue, job, spooler::GetQueueStatus(queue, nullptr), submitError);
}

QueueVerdict JudgeSentJob(const QString& queue, const std::optional<spooler::Job>& job,
                          const std::optional<spooler::QueueStatus>& status, const QString& submitError) {
    if (!job) {
        if (status && !status->acceptingJobs)
            return {Refusal(queue, *status, submitError), QString()};
        if (!submitError.isEmpty())
            return {WithReason(kNotTaken.arg(queue), submitError), QString()};
        // Taken without a failure, and already gone: a server that keeps no
        // job history forgets a finished job at once.
        return {};
    }
    const QString name = JobName(queue, job->id);
    switch (job->state) {
    case spooler::JobState::Canceled:
    case spooler::JobState::Aborted:
        return {WithReason(kJobEnded.arg(queue, name, spooler::JobStateName(job->state)),
                           job->message.isEmpty() && status ? status->message : job->message),
                QString()};
    case spooler::JobState::Held:
        return {QString(), kHeld.arg(queue, name)};
    case spooler::JobState::Completed:
        return {};
    case spooler::JobState::Pending:
    case spooler::JobState::Processing:
    case spooler::JobState::Stopped:
        break;
    }
    const bool queueStopped = status && status->state == spooler::QueueState::Stopped;
    if (!queueStopped && job->state != spooler::JobState::Stopped)
        return {};
    const QString reason =
            status && !status->message.isEmpty() ? QStringLiteral(" (%1)").arg(status->message) : QString();
    return {QString(), kStopped.arg(queue, reason, name)};
}
