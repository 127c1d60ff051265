#include "platform/spooler/PrintSpooler.h"

#include <cups/cups.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace spooler {

namespace {

struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

// The scheduler's own address of a queue: classes are reached under
// /printers/ too. An instance shares its queue.
QByteArray QueueUri(const QString& queue) {
    const QByteArray name = queue.section(QLatin1Char('/'), 0, 0).toUtf8();
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0, "/printers/%s",
                     name.constData());
    return QByteArray(uri);
}

Ipp NewQueueRequest(ipp_op_t operation, const QString& queue) {
    Ipp request(ippNewRequest(operation));
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, QueueUri(queue).constData());
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

// Sends the request on the thread's default connection; the answer, or
// null with the failure's text.
Ipp Send(Ipp request, QString* error) {
    Ipp response(cupsDoRequest(CUPS_HTTP_DEFAULT, request.release(), "/"));
    if (!response || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        if (error)
            *error = QString::fromUtf8(cupsLastErrorString());
        return nullptr;
    }
    return response;
}

QString Text(ipp_attribute_t* attribute) {
    const char* text = attribute ? ippGetString(attribute, 0, nullptr) : nullptr;
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

std::optional<QueueStatus> GetQueueStatus(const QString& queue, QString* error) {
    Ipp request = NewQueueRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
    static const char* const kAttributes[] = {"printer-is-accepting-jobs", "printer-state", "printer-state-message"};
    ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kAttributes)), nullptr, kAttributes);
    const Ipp response = Send(std::move(request), error);
    if (!response)
        return std::nullopt;
    QueueStatus status;
    if (ipp_attribute_t* accepting = ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        status.acceptingJobs = ippGetBoolean(accepting, 0) != 0;
    if (ipp_attribute_t* state = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM))
        status.state = static_cast<QueueState>(ippGetInteger(state, 0));
    status.message = Text(ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT));
    return status;
}

std::optional<QList<Job>> GetOwnJobs(const QString& queue, QString* error) {
    Ipp request = NewQueueRequest(IPP_OP_GET_JOBS, queue);
    ippAddBoolean(request.get(), IPP_TAG_OPERATION, "my-jobs", 1);
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    static const char* const kAttributes[] = {"job-id", "job-name", "job-state", "job-printer-state-message"};
    ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kAttributes)), nullptr, kAttributes);
    const Ipp response = Send(std::move(request), error);
    if (!response)
        return std::nullopt;
    // The answer lists each job as a group of attributes of its own.
    QList<Job> jobs;
    Job* job = nullptr;
    for (ipp_attribute_t* attribute = ippFirstAttribute(response.get()); attribute;
         attribute = ippNextAttribute(response.get())) {
        const char* name = ippGetName(attribute);
        if (ippGetGroupTag(attribute) != IPP_TAG_JOB || !name) {
            job = nullptr; // a separator between two jobs, or another group
            continue;
        }
        if (!job) {
            jobs.append(Job());
            job = &jobs.last();
        }
        const QByteArray key(name);
        if (key == "job-id")
            job->id = ippGetInteger(attribute, 0);
        else if (key == "job-name")
            job->title = QByteArray(ippGetString(attribute, 0, nullptr));
        else if (key == "job-state")
            job->state = static_cast<JobState>(ippGetInteger(attribute, 0));
        else if (key == "job-printer-state-message")
            job->message = Text(attribute);
    }
    return jobs;
}

int HighestJobId(const QList<Job>& jobs) {
    int highest = 0;
    for (const Job& job : jobs)
        highest = std::max(highest, job.id);
    return highest;
}

std::optional<Job> FindSubmittedJob(const QList<Job>& jobs, int mark, const QByteArray& title) {
    std::optional<Job> found;
    for (const Job& job : jobs)
        if (job.id > mark && (title.isEmpty() || job.title == title) && (!found || job.id > found->id))
            found = job;
    return found;
}

QString LastRequestError() {
    if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return QString();
    return QString::fromUtf8(cupsLastErrorString());
}

QString JobStateName(JobState state) {
    return QString::fromUtf8(ippEnumString("job-state", static_cast<int>(state)));
}

} // namespace spooler
