#pragma once
// JobStore: the job itself on the job database: its lifecycle (create, open,
// reopen, close, delete, refresh), keys and global id, the identity and
// info fields of the open job, its properties, its colour spaces, its
// folder lists and the job-state reset. Implements JobOps
// over JobStoreState; the auxiliary binding, deferred writes and the core's
// caches it drives through JobCoreHost.
#include "document/job/JobOps.h"
#include "document/job/JobPaths.h"
#include "document/job/JobStoreState.h"
#include "document/sql/SqlStore.h"
#include "document/sql/TheDocumentSQLHelpers.h"

class JobCoreHost;
struct JobSelectResult;
namespace sql {
class Value;
}

class JobStore : public JobOps, protected SqlStore {
public:
    JobStore(StoreContext& context, JobCoreHost& core);
    // Empties the store's caches of the open job (part of the job-state reset).
    void ResetState();

    // ---- Identity and info fields ------------------------------------------
    bool IsPrimaryImageFirst() override { return m_job.IsPrimaryImageFirst; }
    QString GetJobPathName() override;
    QString GetJobName() override;
    QString GetJobTitle() override { return GetJobName(); }
    bool UsesOrders() override { return true; }

    // which: 0 the code, 1 the description; read once per job.
    QString GetSeasonText(int which);
    QString GetWorkspaceText(int which);
    QString GetAccountText(int which);
    QString GetOfferText(int which);
    // The job file fields of the scope's codes and descriptions
    // ("seasoncode", "season", ...); false for any other field.
    bool GetCodeDescriptionField(const QString& field, VARIANT& result);

    // The job name made a valid file name.
    QString GetJobFileName() const;
    // A folder path pattern of the job ("@+", "@<field>") expanded.
    ExpandedPath ExpandPathPattern(const QString& pattern);

    // ---- Lifecycle and keys (JobStore.cpp) --------------------------------------
    bool CreateJob(const QString& reference, int unused, const JobProperties& properties,
                   bool reloadTemplates) override;
    bool OpenJobReference(const QString& reference, int bits) override;
    bool ReopenJob(int bits) override;
    bool SaveJob() override { return true; }
    bool SaveJobAs(const QString&) override { return false; }
    bool CloseJob() override;
    bool CompactJob() override { return true; }
    bool CanChangeJob() override { return true; }
    bool IsJobOpen() override { return m_job.IsOpen; }
    bool IsJobReadOnly() override { return m_job.IsReadOnly; }
    bool IsBusy() override { return false; }
    QString NewJobKey() override;
    QString GetJobKey() override { return m_job.Key; }
    QByteArray GetJobGID() override;
    void ClearImagePaths() override;
    // Opens the job of the id (closing the open one first); false, with no
    // job open, when no job has it. bits: OpenJobBits.
    bool OpenJob(int jobId, int bits);
    bool DeleteJob() override;
    bool SetJobActive(bool active) override;
    void RefreshJob() override;
    // Empties every cache of the open job, which stays open; queued writes are
    // written first. Each store empties its own state from here.
    void ResetJobState();
    // Sets the colour space of image types -2 and -1 to 1: with force always,
    // else where none is set; a failure turns colour management off for the
    // job's unset types and warns.
    void CheckColorSpaces(bool force);
    // The same, answering the warning to show instead of showing it (empty
    // when all went well), so that no box waits inside a transaction.
    QString CheckColorSpacesQuietly(bool force);

    // ---- Job properties (EditJobProperties.cpp) ------------------------------------
    bool EditJobProperties(QWidget* parent) override;

    // ---- Job paths (JobPathLists.cpp) -------------------------------------------
    // The job's folders from the Paths rows in scope; a back-end with a
    // document also makes them the job entry of the program-wide search lists
    // (templates only with reloadTemplates).
    void LoadJobPaths(bool reloadTemplates);
    // Empties the job's folder lists (and, with a document, the job entry of
    // the program-wide search lists): the job closed.
    void ClearJobPaths();
    const JobFolderLists& GetJobFolders() const { return m_jobFolders; }

    // The open job's identity, as opening or creating a job sets it.
    struct JobIdentity {
        int JobID = 0;
        int AccountID = 0;
        int WorkspaceID = 0;
        int SeasonID = 0;
        int OfferID = 0;
        QString Name;
        QString Key;
    };
    void SetOpenJob(const JobIdentity& job);
    // The code/description texts are read again on their next use.
    void MarkCodeDescriptionsStale() { m_job.MarkCodeDescriptionsStale(); }
    // Whether the open job's row is gone from the database (JobDeleted.cpp).
    bool IsJobRowGone();

protected:
    JobFolderLists m_jobFolders; // the open job's folders, kept until it closes

private:
    // The steps of CreateJob, inside its transaction.
    struct NewJobValues;
    // Inserts the Jobs row and makes it the open job's identity.
    void InsertJobRow(const NewJobValues& job);
    // Copies the template trims, head guides and tag codes in the job's scope.
    void CopyScopedImageSettings(const NewJobValues& job);
    // The job's auxiliary store; the path of its new file (empty for the
    // shared store).
    QString CreateJobAuxiliaryStore(const NewJobValues& job);
    // Loads the new job's paths and settings and opens it; the colour-space
    // warning to show once the job is stored (empty when none).
    QString LoadNewJob(bool reloadTemplates);
    QString LookupCodeDescription(const char* table, int id, CodeDescription& cache, int which);
    // The steps of EditJobProperties: each stores what the operator changed
    // of the job's name, scopes and auxiliary file, and answers whether
    // anything changed.
    bool StoreChosenName(const JobSelectResult& chosen, const sql::Value& jobId);
    bool StoreChosenScopes(const JobSelectResult& chosen, const sql::Value& jobId);
    bool StoreChosenAuxiliary(const JobSelectResult& chosen, const sql::Value& jobId);

    JobCoreHost& m_core;
    JobStoreState m_job;
};
