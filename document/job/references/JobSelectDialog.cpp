/*
 * Passes each dialog request to a runner that can be exchanged, so callers need no widget code.
 * Each dialog has a holder of its own; the Run functions ask it for the current runner at every
 * call, so a replacement takes effect with the next run. The job selection also tests the database
 * connection before its dialog opens.
 */
#include "document/job/references/JobSelectDialog.h"

#include "base/ReplaceableRunner.h"
#include "base/sql/MySql.h"

namespace {

// The holder is made on first use, so a runner can be installed during start-up whatever the order
// in which other static objects are made.
ReplaceableRunner<JobSelectDialogRunner>& JobSelectRunner() {
    static ReplaceableRunner<JobSelectDialogRunner> runner;
    return runner;
}

ReplaceableRunner<FindObjectDialogRunner>& FindImageRunner() {
    static ReplaceableRunner<FindObjectDialogRunner> runner;
    return runner;
}

// Has the same runner type as the image dialog but a separate holder, so replacing one find dialog
// leaves the other alone.
ReplaceableRunner<FindObjectDialogRunner>& FindSubjectRunner() {
    static ReplaceableRunner<FindObjectDialogRunner> runner;
    return runner;
}

ReplaceableRunner<DraftSizeDialogRunner>& DraftSizeRunner() {
    static ReplaceableRunner<DraftSizeDialogRunner> runner;
    return runner;
}

} // namespace

bool RunJobSelectDialog(const JobSelectRequest& request, JobSelectResult& result) {
    // A server gone since the database was opened would give a dialog with
    // empty lists and an OK that never enables: the operator hears of it
    // now instead. The client connects again by itself once it answers.
    const auto* server = dynamic_cast<sql::MySql*>(request.database);
    // The answer is dropped; the query is run only for the error it raises. The cast gives null
    // for a missing database or another kind of server, and the test is then skipped.
    if (server && server->IsOpen())
        request.database->Execute("SELECT 1");
    const JobSelectDialogRunner& runner = JobSelectRunner().Current();
    // Calling an empty std::function would throw, so it is tested first and counts as a cancel.
    return runner && runner(request, result);
}

JobSelectDialogRunner SetJobSelectDialog(JobSelectDialogRunner runner) {
    return JobSelectRunner().Set(std::move(runner));
}

void SetDefaultJobSelectDialog(JobSelectDialogRunner runner) {
    JobSelectRunner().SetDefault(std::move(runner));
}

bool RunFindImageDialog(QWidget* parent, sql::Server& database, QString& imageId) {
    const FindObjectDialogRunner& runner = FindImageRunner().Current();
    return runner && runner(parent, database, imageId);
}

bool RunFindSubjectDialog(QWidget* parent, sql::Server& database, QString& subjectId) {
    const FindObjectDialogRunner& runner = FindSubjectRunner().Current();
    return runner && runner(parent, database, subjectId);
}

FindObjectDialogRunner SetFindImageDialog(FindObjectDialogRunner runner) {
    return FindImageRunner().Set(std::move(runner));
}

FindObjectDialogRunner SetFindSubjectDialog(FindObjectDialogRunner runner) {
    return FindSubjectRunner().Set(std::move(runner));
}

void SetDefaultFindDialogs(FindObjectDialogRunner findImage, FindObjectDialogRunner findSubject) {
    FindImageRunner().SetDefault(std::move(findImage));
    FindSubjectRunner().SetDefault(std::move(findSubject));
}

bool RunDraftSizeDialog(QWidget* parent, const QList<int>& sizes, int currentSize, int& chosenSize) {
    const DraftSizeDialogRunner& runner = DraftSizeRunner().Current();
    // Without a runner chosenSize keeps the value the caller gave it.
    return runner && runner(parent, sizes, currentSize, chosenSize);
}

DraftSizeDialogRunner SetDraftSizeDialog(DraftSizeDialogRunner runner) {
    return DraftSizeRunner().Set(std::move(runner));
}

void SetDefaultDraftSizeDialog(DraftSizeDialogRunner runner) {
    DraftSizeRunner().SetDefault(std::move(runner));
}
