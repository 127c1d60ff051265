// The job store's open-job identity: its name, reference and keys, and the
// code and description texts of its season, workspace, account and offer.
#include "document/job/JobStore.h"

#include "base/archive/Base64.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/job/JobCoreHost.h"
#include "base/options/Options.h"
#include "base/Globals.h"
#include "document/sql/StatementCache.h"

namespace {

// GetJobGID returns a stored text of this length unchanged and digests one of any other length.
constexpr int kJobKeyGidLength = 22;

// The first column of the first row; null without a row.
sql::Value FirstIdentityValue(sql::PreparedStmt& statement) {
    return statement.Execute()->GetScalar(false);
}

} // namespace

JobStore::JobStore(StoreContext& context, JobCoreHost& core) : SqlStore(context), m_core(core) {
    m_job.IsPrimaryImageFirst = GetOptions().PrimaryIsFirst;
}

void JobStore::ResetState() {
    m_job.Reset();
}

// ---------------------------------------------------------------------------
// Identity and info fields

void JobStore::SetOpenJob(const JobIdentity& job) {
    // The ids go into the scope held by the store context, where Scope() reads them back, while
    // name and key stay in m_job.
    JobScope& scope = m_context.Scope();
    scope.JobID = job.JobID;
    scope.AccountID = job.AccountID;
    scope.WorkspaceID = job.WorkspaceID;
    scope.SeasonID = job.SeasonID;
    scope.OfferID = job.OfferID;
    m_job.Name = job.Name;
    m_job.Key = job.Key;
    m_job.IsOpen = true;
    // Cached code and description texts belong to the former ids. Without this step the look-ups
    // would go on answering with the previous job's texts.
    MarkCodeDescriptionsStale();
}

QString JobStore::GetJobName() {
    return m_job.IsOpen ? m_job.Name : QString();
}

QString JobStore::GetJobPathName() {
    if (!m_job.IsOpen)
        return QString();
    return JobReferencePrefix() + m_job.Name + QLatin1Char(':') + GetJobKey();
}

QString JobStore::GetJobFileName() const {
    return MakeJobFileName(m_job.Name);
}

// Returns one of two texts that a single query loads together: the code when which is 0, otherwise
// the description. The table name is the singular form and is pasted into the SQL, so it must be a
// constant from the code: "Season" gives "FROM Seasons WHERE SeasonID=?". Each caller passes its
// own cache, as nothing in the cache tells which table filled it.
QString JobStore::LookupCodeDescription(const char* table, int id, CodeDescription& cache, int which) {
    if (cache.Stale) {
        // Clearing first makes a zero id, a missing row or an undelivered column end as empty text
        // instead of the old one.
        cache.Code.clear();
        cache.Description.clear();
        // Row ids start at 1: no id, no row, and no need to ask.
        if (id != 0) {
            const QByteArray name(table);
            auto statement = m_statements->Prepare("SELECT Code,Description FROM " + name + "s WHERE " + name + "ID=?");
            statement->BindValue(0, sql::Value(static_cast<unsigned>(id)));
            auto result = statement->Execute();
            if (result->Next()) {
                sql::Value value;
                if (result->Get(0, &value))
                    cache.Code = value.ToQString();
                if (result->Get(1, &value))
                    cache.Description = value.ToQString();
            }
        }
        // Set for a missing row too, so that an absent entry is not asked for again at each call.
        // If the query throws, the cache stays stale and the next call tries again.
        cache.Stale = false;
    }
    return which == 0 ? cache.Code : cache.Description;
}

QString JobStore::GetSeasonText(int which) {
    return LookupCodeDescription("Season", Scope().SeasonID, m_job.Season, which);
}

QString JobStore::GetWorkspaceText(int which) {
    return LookupCodeDescription("Workspace", Scope().WorkspaceID, m_job.Workspace, which);
}

QString JobStore::GetAccountText(int which) {
    return LookupCodeDescription("Account", Scope().AccountID, m_job.Account, which);
}

QString JobStore::GetOfferText(int which) {
    return LookupCodeDescription("Offer", Scope().OfferID, m_job.Offer, which);
}

bool JobStore::GetCodeDescriptionField(const QString& field, VARIANT& result) {
    struct Name {
        const char* name;
        QString (JobStore::*text)(int);
        int which;
    };
    // Each table has two entries, the code (0) and the description (1), served by the same getter
    // and therefore by the same cached row. "SeasonCode" matches the first entry because the
    // comparison ignores case.
    static const Name names[] = {
            {"seasoncode", &JobStore::GetSeasonText, 0},       {"season", &JobStore::GetSeasonText, 1},
            {"workspacecode", &JobStore::GetWorkspaceText, 0}, {"workspace", &JobStore::GetWorkspaceText, 1},
            {"accountcode", &JobStore::GetAccountText, 0},     {"account", &JobStore::GetAccountText, 1},
            {"offercode", &JobStore::GetOfferText, 0},         {"offer", &JobStore::GetOfferText, 1},
    };
    for (const Name& n : names) {
        if (field.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            result = VARIANT::FromBstr((this->*n.text)(n.which));
            return true;
        }
    }
    // An unknown field leaves result untouched, so the caller must test the return value before
    // reading it.
    return false;
}

ExpandedPath JobStore::ExpandPathPattern(const QString& pattern) {
    // The leading :: selects the free function; without it the name would resolve to this
    // one-argument member. The callback captures this and asks the core for a value whenever a
    // field has to be filled in.
    return ::ExpandPathPattern(pattern, GetJobFileName(), [this](const QString& field) {
        VARIANT value;
        // A field the core does not have becomes a null text; values that are not strings are
        // converted through sql::Value below.
        if (!m_core.JobFieldValue(field, value))
            return QString();
        if (value.vt == VT_BSTR)
            return value.bstrVal;
        return sql::Value::FromVariant(value).ToQString();
    });
}

// ---------------------------------------------------------------------------
// Keys

QString JobStore::NewJobKey() {
    // The database makes the key inside the UPDATE, so its value is unknown here until the second
    // statement reads it back. The copy in m_job is then replaced, which keeps it in step with the
    // row.
    auto update = m_statements->Prepare("UPDATE Jobs SET JobKey=RandomUserKey() WHERE JobID=?", 1);
    update->BindValue(0, sql::Value(static_cast<unsigned>(JobId())));
    update->Execute();
    auto select = m_statements->Prepare("SELECT JobKey FROM Jobs WHERE JobID=?", 1);
    select->BindValue(0, sql::Value(static_cast<unsigned>(JobId())));
    m_job.Key = FirstIdentityValue(*select).ToQString();
    return m_job.Key;
}

QByteArray JobStore::GetJobGID() {
    auto statement = m_statements->Prepare("SELECT JobGID FROM Jobs WHERE JobID=?", 1);
    statement->BindValue(0, sql::Value(static_cast<unsigned>(JobId())));
    auto result = statement->Execute();
    // An empty array means that the job has no row, which differs from a row whose text is
    // digested below.
    if (!result->Next())
        return QByteArray();
    sql::Value gid;
    result->Get(0, &gid);
    const QString stored = gid.ToQString();
    // Older jobs hold other forms; their digest still gives a stable key.
    if (stored.size() == kJobKeyGidLength)
        return stored.toLatin1();
    return KeyFromText(stored).toLatin1();
}
