// Look-ups of jobs by key and by id.
#include "document/job/references/JobLookup.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/job/references/JobReference.h"

// The key is bound as a parameter, so quotes in it cannot alter the query. Without a row the
// result keeps its defaults, an empty reference and job id 0.
JobByKey FindJobByKeyIn(sql::Server& connection, const QString& key) {
    auto statement = connection.Prepare("SELECT JobID,Name FROM Jobs WHERE JobKey=?", 1);
    statement->BindValue(0, sql::Value::FromText(key));
    auto result = statement->Execute();
    JobByKey found;
    if (result->Next()) {
        sql::Value id, name;
        result->Get(0, &id);
        result->Get(1, &name);
        // The reference carries the key as the caller wrote it, not as the row stores it.
        found.Reference = MakeJobReference(name.ToQString(), key);
        found.JobID = id.ToInt();
    }
    return found;
}

QString FindJobReferenceIn(sql::Server& connection, int jobId) {
    auto statement = connection.Prepare("SELECT Name,JobKey FROM Jobs WHERE JobID=?", 1);
    statement->BindValue(0, sql::Value(static_cast<unsigned>(jobId)));
    auto result = statement->Execute();
    // Returns before MakeJobReference, which would give a bare prefix instead of an empty text.
    if (!result->Next())
        return QString();
    sql::Value name, key;
    result->Get(0, &name);
    result->Get(1, &key);
    return MakeJobReference(name.ToQString(), key.ToQString());
}
