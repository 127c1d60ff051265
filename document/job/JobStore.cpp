// Job lifecycle: creating, opening, refreshing, closing and deleting jobs, the
// colour-space check and the job-state reset.
//
// Events of a switch from job A to job B: FileFreezeEvent (when not frozen),
// FileClosingEvent, FileCloseEvent, FileUnfreezeEvent, then FileOpenEvent
// (FileNewEvent for a new job), QueuesSelectedEvent and, when the template
// folder changed, TemplateFolderEvent.
#include "document/job/JobStore.h"

#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "base/archive/Base64.h"
#include "base/WaitCursor.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/details/DetailOps.h"
#include "document/images/ImageOps.h"
#include "document/images/resources/ImageResourceOps.h"
#include "document/job/shell/ColorManagementSwitch.h"
#include "document/job/JobCoreHost.h"
#include "document/job/references/JobLookup.h"
#include "document/DocumentEvents.h"
#include "document/job/JobName.h"
#include "document/job/references/JobReference.h"
#include "document/sql/FreezeGuard.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "base/options/Options.h"
#include "document/queues/QueueEvents.h"
#include "document/queues/QueueOps.h"
#include "document/job/packs/DesignCatalogue.h"
#include "document/orders/OrderTables.h"

#include <QCoreApplication>
#include <QFile>

#include <functional>

namespace {

bool HasProperty(const JobProperties& properties, const char* key) {
    return properties.contains(QLatin1String(key));
}

QString TextProperty(const JobProperties& properties, const char* key) {
    const auto it = properties.find(QLatin1String(key));
    if (it == properties.end())
        return QString();
    if (it->vt == VT_BSTR)
        return it->bstrVal;
    return sql::Value::FromVariant(*it).ToQString();
}

int IntProperty(const JobProperties& properties, const char* key, int absent = 0) {
    const auto it = properties.find(QLatin1String(key));
    return it == properties.end() ? absent : sql::Value::FromVariant(*it).ToInt();
}

// What a job that was just made or opened announces: its own event, the
// selected queue, then the template folder when loading the job changed it.
void FireJobLoadedEvents(const std::function<void(Event&)>& fire, Event& loaded, const QString& selectedQueue,
                         const QString& oldTemplateFolder, const QString& templateFolder) {
    fire(loaded);
    QueuesSelectedEvent queues(selectedQueue);
    fire(queues);
    if (templateFolder != oldTemplateFolder) {
        TemplateFolderEvent folder(templateFolder);
        fire(folder);
    }
}

// The defaults of the job-level detail fields become the new job's values.
void WriteDetailDefaults(DetailOps& details, ImageResourceOps& resources) {
    const DetailsFields fields = details.GetDetailFieldSets().File;
    for (int i = 0; i < fields.GetCount(); ++i) {
        const DetailField& field = fields.GetAt(i);
        if (field.Value.isEmpty())
            continue;
        // A graphic default names a picture file: the job stores the picture
        // and the field holds its key. A default whose file is missing or
        // unreadable leaves the field empty.
        if (field.Type == DetailTypeKey) {
            const QString key = resources.AddGraphicFile(field.Value);
            if (!key.isEmpty())
                details.SetJobDetail(field.Key, VARIANT::FromBstr(key));
            continue;
        }
        details.SetJobDetail(field.Key, CoerceDetailValue(VARIANT::FromBstr(field.Value), field.Type));
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Creating a job

// What a new job is made of: its name and the values its properties give.
struct JobStore::NewJobValues {
    QString name;
    QString key;
    QString globalId;
    int seasonId = 0;
    int workspaceId = 0;
    int accountId = 0;
    int offerId = 0;
    unsigned subSample = 0;
    QString auxiliaryName;
    QString auxiliaryPattern; // the folder of a private auxiliary file
    bool active = true;
    bool primaryFirst = false;
    bool monitorMismatched = false;
};

bool JobStore::CreateJob(const QString& reference, int, const JobProperties& properties, bool reloadTemplates) {
    if (reference.isEmpty())
        return true;
    NewJobValues job;
    QString ignoredKey;
    SplitJobReference(reference, job.name, ignoredKey);
    CheckJobName(job.name);

    if (IsBusy())
        return false;
    if (m_job.IsOpen)
        CloseJob();

    job.key = HasProperty(properties, "FileKey") ? TextProperty(properties, "FileKey") : MakeRandomCode();
    job.globalId = HasProperty(properties, "GlobalID") ? TextProperty(properties, "GlobalID") : NewObjectKey();
    job.seasonId = IntProperty(properties, "Season");
    job.workspaceId = IntProperty(properties, "Workspace");
    job.accountId = IntProperty(properties, "Account");
    job.offerId = IntProperty(properties, "Offer");
    job.subSample = static_cast<unsigned>(IntProperty(properties, "SubSample"));
    job.auxiliaryName = TextProperty(properties, "AuxiliaryName");
    job.auxiliaryPattern = TextProperty(properties, "AuxiliaryPath");
    job.active = IntProperty(properties, "Active", 1) != 0;
    job.primaryFirst = GetOptions().PrimaryIsFirst;
    job.monitorMismatched = GetOptions().MonitorMismatched;

    // Everything the new job writes is one transaction: a failure anywhere
    // leaves no half-made job behind (nor its auxiliary file).
    sql::Transaction transaction(m_statements->Connection());
    QString createdFile;
    try {
        InsertJobRow(job);
        CopyScopedImageSettings(job);
        createdFile = CreateJobAuxiliaryStore(job);
        const QString oldTemplateFolder = m_context.PackSets().GetTemplateFolder();
        const QString colorSpaceWarning = LoadNewJob(reloadTemplates);

        transaction.Commit();
        if (!colorSpaceWarning.isEmpty())
            ShowMessage(colorSpaceWarning, ReportIcon::Warning);

        FileNewEvent created;
        FireJobLoadedEvents([this](Event& event) { FireEvent(event); }, created, m_context.Queues().GetSelectedQueue(),
                            oldTemplateFolder, m_context.PackSets().GetTemplateFolder());
        return true;
    } catch (...) {
        // The transaction guard rolls the rows back; forget the job too.
        m_job.IsOpen = false;
        m_context.Scope() = JobScope();
        m_job.Name.clear();
        m_job.Key.clear();
        ResetJobState();
        if (!createdFile.isEmpty())
            QFile::remove(createdFile);
        throw;
    }
}

void JobStore::InsertJobRow(const NewJobValues& job) {
    auto insert = m_statements->Prepare(
            "INSERT INTO Jobs (JobKey,JobGID,Name,SeasonID,WorkspaceID,AccountID,OfferID,Auxiliary,IsPrePaid,"
            "IsPrimaryImageFirst,IsActive) VALUES(?:11)");
    insert->BindValue(0, sql::Value::FromQString(job.key));
    insert->BindValue(1, sql::Value::FromAnsi(job.globalId.toUtf8()));
    insert->BindValue(2, sql::Value::FromQString(job.name));
    storesql::BindId(*insert, 3, job.seasonId);
    storesql::BindId(*insert, 4, job.workspaceId);
    storesql::BindId(*insert, 5, job.accountId);
    storesql::BindId(*insert, 6, job.offerId);
    insert->BindValue(7, sql::Value::FromTextOrNull(job.auxiliaryName));
    insert->BindValue(8, sql::Value::FromInt8(1));
    insert->BindValue(9, sql::Value::FromInt8(job.primaryFirst ? 1 : 0));
    insert->BindValue(10, sql::Value::FromInt8(job.active ? 1 : 0));
    insert->Execute();

    // Close-event listeners may have refilled caches with the previous
    // job's entries after CloseJob emptied them: drop them before the new
    // identity is adopted.
    ResetJobState();
    m_job.Name = job.name;
    m_job.Key = job.key;
    m_context.Scope().JobID = m_statements->GetLastInsertIdText().toInt();
    m_context.Scope().SeasonID = job.seasonId;
    m_context.Scope().WorkspaceID = job.workspaceId;
    m_context.Scope().AccountID = job.accountId;
    m_context.Scope().OfferID = job.offerId;
    m_job.IsPrePaid = true;
    m_job.IsPrimaryImageFirst = job.primaryFirst;
    m_core.AdoptMonitorMismatched(job.monitorMismatched);
    MarkCodeDescriptionsStale();

    m_statements->Connection().Execute("SET @job_id:=LAST_INSERT_ID()");
}

void JobStore::CopyScopedImageSettings(const NewJobValues& job) {
    // The most specific template trim and head guide of each colour-managed
    // image type, and every template tag code in scope (the most specific
    // first; the key skips the others).
    const QByteArray filter = MakeScopeFilter(job.seasonId, job.workspaceId, 0, 0);
    for (int imageType : {-2, -1}) {
        for (const QByteArray& copy :
             {"INSERT INTO ImageTrims (JobID,ImageType,IsOn,X,Y) SELECT @job_id,ImageType,IsOn,X,Y FROM ImageTrims "
              "WHERE (" +
                      filter + ") AND ImageType=? ORDER BY SeasonID DESC,WorkspaceID DESC LIMIT 1",
              "INSERT INTO HeadGuides (JobID,ImageType,IsOn,X,Y,Top,Bottom,Center) SELECT "
              "@job_id,ImageType,IsOn,X,Y,Top,Bottom,Center FROM HeadGuides WHERE (" +
                      filter + ") AND ImageType=? ORDER BY SeasonID DESC,WorkspaceID DESC LIMIT 1"}) {
            auto statement = m_statements->Prepare(copy);
            statement->BindValue(0, sql::Value(imageType));
            statement->Execute();
        }
    }
    m_statements
            ->Prepare("INSERT IGNORE INTO AsTags (JobID,Type,Code,CodeMatching,CodeSorting,CodeFriendly) SELECT "
                      "@job_id,Type,Code,CodeMatching,CodeSorting,CodeFriendly FROM AsTags WHERE (" +
                      filter + ") ORDER BY SeasonID DESC,WorkspaceID DESC")
            ->Execute();
    if (job.monitorMismatched)
        m_statements->Connection().Execute(
                "INSERT INTO JobSettings (JobID,KeyName,IntegerValue) VALUES (@job_id,'MonitorMismatched',1)");
}

QString JobStore::CreateJobAuxiliaryStore(const NewJobValues& job) {
    // The shared database for an empty name, else a new private file in the
    // folder the pattern names.
    QString path;
    if (!job.auxiliaryName.isEmpty()) {
        path = ExpandPathPattern(job.auxiliaryPattern).Text;
        if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
            path += QLatin1Char('/');
        path += m_core.AuxiliaryFileName(job.auxiliaryName);
    }
    if (!m_core.CreateAuxiliary(job.auxiliaryName, path, job.subSample))
        throw CMyException(static_cast<HRESULT>(0x8004020Eu), QStringLiteral("Cannot create auxiliary file: ") + path);
    return path;
}

QString JobStore::LoadNewJob(bool reloadTemplates) {
    LoadJobPaths(reloadTemplates);
    if (reloadTemplates)
        m_context.PackSets().GetDesigns()->UseStandardFolders();
    const QString colorSpaceWarning = CheckColorSpacesQuietly(true);

    m_job.IsOpen = true;
    m_job.IsReadOnly = false;
    WriteDetailDefaults(m_context.Details(), m_context.ImageResources());
    return colorSpaceWarning;
}

// ---------------------------------------------------------------------------
// Opening a job

bool JobStore::OpenJobReference(const QString& reference, int bits) {
    QString name, key;
    SplitJobReference(reference, name, key);
    // Without a key, or with one that no job has, this opens job 0: the open
    // job is closed and nothing is opened.
    const int jobId = key.isEmpty() ? 0 : FindJobByKeyIn(m_context.Connection(), key).JobID;
    return OpenJob(jobId, bits);
}

bool JobStore::OpenJob(int jobId, int bits) {
    if (IsBusy())
        return false;
    if (m_job.IsOpen)
        CloseJob();

    auto select = m_statements->Prepare(
            "SELECT "
            "Name,SeasonID,WorkspaceID,AccountID,OfferID,Auxiliary,IsPrePaid,IsPrimaryImageFirst,KeyName,TextValue,"
            "IntegerValue,FloatValue,DateValue,BlobValue,JobKey FROM Jobs LEFT JOIN JobSettings USING (JobID) WHERE "
            "JobID=?");
    select->BindValue(0, sql::Value(static_cast<unsigned>(jobId)));
    auto rows = select->Execute();
    if (!rows->Next())
        return false;

    ResetJobState();
    sql::Value value;
    auto column = [&](unsigned index) -> const sql::Value& {
        if (!rows->Get(index, &value))
            value = sql::Value();
        return value;
    };
    m_job.Name = column(0).ToQString();
    m_context.Scope().SeasonID = column(1).ToInt();
    m_context.Scope().WorkspaceID = column(2).ToInt();
    m_context.Scope().AccountID = column(3).ToInt();
    m_context.Scope().OfferID = column(4).ToInt();
    const QString auxiliaryName = column(5).ToQString();
    m_job.IsPrePaid = column(6).ToInt() != 0;
    m_job.IsPrimaryImageFirst = column(7).ToInt() != 0;
    m_job.Key = column(14).ToQString();
    m_context.Scope().JobID = jobId;
    MarkCodeDescriptionsStale();
    bool monitorMismatched = GetOptions().MonitorMismatched;
    do {
        if (rows->Get(8, &value) && value.ToQString() == QLatin1String("MonitorMismatched"))
            monitorMismatched = column(10).ToInt() != 0;
    } while (rows->Next());
    m_core.AdoptMonitorMismatched(monitorMismatched);

    if (!(bits & OpenJobNoAuxiliary)) {
        if (auxiliaryName.isEmpty()) {
            m_core.AttachAuxiliary(QString(), QString());
        } else {
            const QString path = m_core.FindAuxiliaryFile(m_core.AuxiliaryFileName(auxiliaryName));
            if (!path.isEmpty())
                m_core.AttachAuxiliary(auxiliaryName, path);
        }
        // The job keeps its store's name even when the file was not found.
        m_core.KeepAuxiliaryName(auxiliaryName);
    }

    WaitCursor wait;
    const QString oldTemplateFolder = m_context.PackSets().GetTemplateFolder();
    const bool reloadTemplates = (bits & OpenJobReloadTemplates) != 0;
    LoadJobPaths(reloadTemplates);
    if (reloadTemplates)
        m_context.PackSets().GetDesigns()->UseStandardFolders();
    if (!(bits & OpenJobNoColorSpaceCheck))
        CheckColorSpaces(false);

    m_job.IsOpen = true;
    FileOpenEvent opened;
    FireJobLoadedEvents([this](Event& event) { FireEvent(event); }, opened, m_context.Queues().GetSelectedQueue(),
                        oldTemplateFolder, m_context.PackSets().GetTemplateFolder());
    return true;
}

bool JobStore::ReopenJob(int bits) {
    if (!m_job.IsOpen)
        return false;
    const int jobId = m_context.Scope().JobID;
    CloseJob();
    return OpenJob(jobId, bits);
}

void JobStore::CheckColorSpaces(bool force) {
    const QString warning = CheckColorSpacesQuietly(force);
    if (!warning.isEmpty())
        ShowMessage(warning, ReportIcon::Warning);
}

QString JobStore::CheckColorSpacesQuietly(bool force) {
    if (!force && !IsColorManagementEnabled())
        return QString();
    const int imageTypes[] = {-2, -1};
    // 1809 while reading, 1810 while writing.
    bool writing = false;
    try {
        for (int imageType : imageTypes) {
            writing = false;
            if (force || m_context.ImageResources().GetColorSpace(imageType) == 0) {
                writing = true;
                m_context.ImageResources().SetColorSpace(1, imageType);
            }
        }
    } catch (...) {
        if (!force) {
            try {
                for (int imageType : imageTypes) {
                    if (m_context.ImageResources().GetColorSpace(imageType) == 0)
                        m_context.ImageResources().SetColorSpace(-1, imageType);
                }
            } catch (...) {
                // the warning below says colour management is off; nothing more to do
            }
        }
        const QString text =
                writing ? QCoreApplication::translate(
                                  "CTheDocumentSQL",
                                  "An error occurred reading the default color space information. Color management "
                                  "has been "
                                  "temporarily disabled. Please go to File - Color Management and set the color space.")
                        : QCoreApplication::translate("CTheDocumentSQL", "Unable to read the color space information "
                                                                         "from this job. Color management has been "
                                                                         "temporarily disabled. Please go to File - "
                                                                         "Color Management and set the color space.");
        return text;
    }
    return QString();
}

// ---------------------------------------------------------------------------
// Refreshing, closing, deleting

void JobStore::RefreshJob() {
    FileOkToRefreshEvent ask;
    FireEvent(ask);
    if (ask.veto)
        return;
    FileRefreshBeginEvent begin;
    FireEvent(begin);
    ResetJobState();
    FileRefreshEvent refresh;
    FireEvent(refresh);
    FileRefreshEndEvent end;
    FireEvent(end);
}

bool JobStore::CloseJob() {
    if (!m_job.IsOpen)
        return true;
    FreezeGuard freeze(m_core, 0);
    m_core.FlushDeferredWrites();
    FileClosingEvent closing;
    FireEvent(closing);
    m_core.EmitFileClosing();
    ResetJobState();
    m_context.PackSets().GetDesigns()->ClearFolders();
    ClearJobPaths();
    // The sinks of both events still see the job open.
    FileCloseEvent closed;
    FireEvent(closed);
    m_core.EmitFileClosed();
    m_job.IsOpen = false;
    return true;
}

bool JobStore::DeleteJob() {
    // The JobID outlives closing; without an open job it would name the job
    // open last (or none), so nothing is deleted then.
    if (!m_job.IsOpen)
        throw CMyException(E_FAIL, QCoreApplication::translate("CTheDocumentSQL", "No job is open to delete."));
    const QString auxiliaryPath = m_core.GetAuxiliaryPath();
    const int jobId = m_context.Scope().JobID;
    CloseJob();

    sql::Server& connection = m_statements->Connection();
    const QByteArray id = QByteArray::number(jobId);
    sql::Transaction transaction(connection);
    static const QByteArray steps[] = {
            ordertables::DeleteJobOrdersPrefix(),
            "DELETE PreOrders from PreOrders INNER JOIN Subjects s USING (SubjectID) WHERE s.JobID=",
            "DELETE PreOrders from PreOrders INNER JOIN Families f USING (FamilyID) WHERE f.JobID=",
            "DELETE PreOrders from PreOrders INNER JOIN Folders g USING (FolderID) WHERE g.JobID=",
            "UPDATE Jobs SET OfferID=NULL WHERE JobID=",
            "DELETE FROM Jobs WHERE JobID=",
    };
    // The shared auxiliary database is on the same server: its rows of the
    // job go in this transaction too.
    m_core.DeleteJobAuxiliaryRows(jobId);
    for (const QByteArray& step : steps)
        connection.Execute(step + id);
    if (!auxiliaryPath.isEmpty() && QFile::exists(auxiliaryPath) && !QFile::remove(auxiliaryPath))
        throw CMyException(E_FAIL, QCoreApplication::translate("CTheDocumentSQL", "Cannot delete the auxiliary file %1")
                                           .arg(auxiliaryPath));
    transaction.Commit();
    m_context.Scope().JobID = 0;
    return true;
}

bool JobStore::SetJobActive(bool active) {
    auto update = m_statements->Connection().Prepare("UPDATE Jobs SET IsActive=? WHERE JobID=?");
    update->BindValue(0, sql::Value::FromInt8(active ? 1 : 0));
    update->BindValue(1, sql::Value(static_cast<unsigned>(m_context.Scope().JobID)));
    update->Execute();
    return true;
}

// ---------------------------------------------------------------------------
// Job-state reset

void JobStore::ResetJobState() {
    // Queued image edits and match changes belong to the open job: write them
    // rather than drop them.
    if (m_job.IsOpen)
        m_core.FlushDeferredWrites();
    else
        m_core.CancelDeferredWrites();

    // The core's auxiliary binding, then each store's own caches
    // (this store's code/description texts and lifecycle state among them).
    m_core.ResetStores();
}

void JobStore::ClearImagePaths() {
    // Records already cached keep their paths.
    auto update = m_statements->Prepare("UPDATE Images SET Path=NULL WHERE JobID=?");
    update->BindValue(0, sql::Value(JobId()));
    update->Execute();
}
