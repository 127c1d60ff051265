#pragma once
// The job selection dialog: picks a job to open, defines a new one, or edits
// the open job's properties. Callers go through RunJobSelectDialog; the
// dialog behind it can be replaced (tests answer without a window). The
// widgets live in document/ui, which installs them as the defaults at
// start-up; with no dialog at all a run answers "cancelled".
#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace sql {
class Server;
}

struct JobSelectRequest {
    enum Mode { NewJob = 0, OpenJob = 1, Properties = 2 };

    QWidget* parent = nullptr;
    QString title;
    QString currentReference;        // the job shown as current
    sql::Server* database = nullptr; // where the dialog runs its queries
    int mode = OpenJob;
    bool noOffer = false; // hide the offer choice
    int jobId = 0;
    int seasonId = 0;
    int workspaceId = 0;
    int accountId = 0;
    int offerId = 0;
    QString auxiliaryName;
    QString auxiliaryFolder;
};

// What the operator chose. A list without a choice gives -1 in the
// properties mode and 0 otherwise.
struct JobSelectResult {
    QString name;
    QString jobKey; // the chosen job's key when opening
    int jobId = 0;  // the chosen job when opening
    int seasonId = -1;
    int workspaceId = -1;
    int accountId = -1;
    int subSampleId = -1;
    int offerId = -1;
    bool auxiliaryFile = false; // the "Auxiliary file" box
    QString auxiliaryName;      // both empty when the box is unchecked
    QString auxiliaryFolder;
    // The chosen auxiliary file exists and the operator agreed to replace it
    // (properties mode).
    bool replaceExisting = false;
};

// Shows the dialog modally; true when the operator accepted it.
using JobSelectDialogRunner = std::function<bool(const JobSelectRequest& request, JobSelectResult& result)>;

// Asks the request's database first: one that does not answer throws its
// error (the server cannot be reached) and no dialog opens.
bool RunJobSelectDialog(const JobSelectRequest& request, JobSelectResult& result);
// Replaces the dialog and returns the previous runner; an empty runner
// restores the built-in dialog.
JobSelectDialogRunner SetJobSelectDialog(JobSelectDialogRunner runner);
// Installs the built-in dialog.
void SetDefaultJobSelectDialog(JobSelectDialogRunner runner);

// The find dialogs: the id (decimal text) of the image or subject chosen.
using FindObjectDialogRunner = std::function<bool(QWidget* parent, sql::Server& database, QString& id)>;

bool RunFindImageDialog(QWidget* parent, sql::Server& database, QString& imageId);
bool RunFindSubjectDialog(QWidget* parent, sql::Server& database, QString& subjectId);
FindObjectDialogRunner SetFindImageDialog(FindObjectDialogRunner runner);
FindObjectDialogRunner SetFindSubjectDialog(FindObjectDialogRunner runner);
void SetDefaultFindDialogs(FindObjectDialogRunner findImage, FindObjectDialogRunner findSubject);

// The draft size dialog: the operator picks which stored size of an image
// type is used for previews. sizes: the type's stored sizes in KB,
// ascending; currentSize and chosenSize in KB, 0 for the thumbnail.
using DraftSizeDialogRunner =
        std::function<bool(QWidget* parent, const QList<int>& sizes, int currentSize, int& chosenSize)>;

bool RunDraftSizeDialog(QWidget* parent, const QList<int>& sizes, int currentSize, int& chosenSize);
DraftSizeDialogRunner SetDraftSizeDialog(DraftSizeDialogRunner runner);
void SetDefaultDraftSizeDialog(DraftSizeDialogRunner runner);
