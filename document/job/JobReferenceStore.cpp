// Job references and keys, and the selection of images, subjects and orders
// of any job: the object's job becomes the open job, then the selection is
// announced on the document.
#include "document/sql/TheDocumentSQL.h"

#include "base/Base64.h"
#include "base/Exception.h"
#include "document/schema/JobDatabase.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/DocumentEvents.h"
#include "document/job/FileCommands.h"
#include "document/job/FrameTitle.h"
#include "document/job/JobReference.h"
#include "document/job/JobSelectDialog.h"
#include "document/sql/StatementCache.h"

namespace {

// Length at which GetJobGID takes the stored text as the key itself.
constexpr int kJobKeyGidLength = 22;

// The first column of the first row; null without a row.
sql::Value FirstValue(sql::PreparedStmt& statement) {
    return statement.Execute()->GetScalar(false);
}

} // namespace

// ---------------------------------------------------------------------------
// References and keys

CTheDocumentSQL::JobByKey CTheDocumentSQL::FindJobByKey(const QString& key) {
    // Looks the key up over all jobs, without regard to the open one. When no row matches, the
    // result stays as JobByKey's default construction leaves it.
    auto statement = Statements().Connection().Prepare("SELECT JobID,Name FROM Jobs WHERE JobKey=?", 1);
    statement->BindValue(0, sql::Value::FromText(key));
    auto result = statement->Execute();
    JobByKey found;
    if (result->Next()) {
        sql::Value id, name;
        result->Get(0, &id);
        result->Get(1, &name);
        found.Reference = MakeJobReference(name.ToQString(), key);
        found.JobID = id.ToInt();
    }
    return found;
}

// Builds the reference that OpenJobReference takes from the row's name and key; the text is empty
// when the job has no row.
QString CTheDocumentSQL::GetJobReference(int jobId) {
    auto statement = Statements().Connection().Prepare("SELECT Name,JobKey FROM Jobs WHERE JobID=?", 1);
    statement->BindValue(0, sql::Value(static_cast<unsigned>(jobId)));
    auto result = statement->Execute();
    if (!result->Next())
        return QString();
    sql::Value name, key;
    result->Get(0, &name);
    result->Get(1, &key);
    return MakeJobReference(name.ToQString(), key.ToQString());
}

QString CTheDocumentSQL::NewJobKey() {
    // RandomUserKey() runs in the database, so the new key has to be read back by a second
    // statement before m_jobKey can follow the row.
    auto update = Statements().Prepare("UPDATE Jobs SET JobKey=RandomUserKey() WHERE JobID=?", 1);
    update->BindValue(0, sql::Value(static_cast<unsigned>(m_jobId)));
    update->Execute();
    auto select = Statements().Prepare("SELECT JobKey FROM Jobs WHERE JobID=?", 1);
    select->BindValue(0, sql::Value(static_cast<unsigned>(m_jobId)));
    m_jobKey = FirstValue(*select).ToQString();
    return m_jobKey;
}

QByteArray CTheDocumentSQL::GetJobGID() {
    auto statement = Statements().Prepare("SELECT JobGID FROM Jobs WHERE JobID=?", 1);
    statement->BindValue(0, sql::Value(static_cast<unsigned>(m_jobId)));
    auto result = statement->Execute();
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

// ---------------------------------------------------------------------------
// Switching to the job of a selected object

bool CTheDocumentSQL::SwitchToJob(int jobId) {
    // The job look-ups below answer 0 for an object that was not found. Stopping here keeps the
    // open job open when the selection leads nowhere.
    if (jobId == 0)
        return false;
    // An object of the open job needs no reload and no new title; the caller goes straight on to
    // its selection event.
    if (m_isOpen && m_jobId == jobId)
        return true;
    if (m_isOpen)
        CloseJob();
    // Opening resets the job state before it reads the new job.
    const QString reference = GetJobReference(jobId);
    if (!OpenJobReference(reference, kDocumentOpenJobBits))
        return false;
    // The title is set last because GetJobTitle has to describe the job that was just opened.
    RetitleMainFrame(GetJobTitle());
    return true;
}

bool CTheDocumentSQL::SelectImage(const QString& imageId) {
    // The switch comes before any event, so that receivers and the match queries below work on the
    // job that holds the image.
    if (!SwitchToJob(GetImageJobId(imageId)))
        return false;
    ImageSelectEvent selected(imageId);
    FireEvent(selected);
    // The matched subject is found in two steps, from the image to its match key and from that key
    // to the subject. An image without a match, or whose match has no subject, is announced alone.
    if (IsMatched(imageId)) {
        const QString match = GetMatchImageKey(imageId);
        if (IsMatchedWithSubject(match)) {
            ItemSelectEvent item(GetMatchedSubject(match), 3);
            FireEvent(item);
        }
    }
    return true;
}

bool CTheDocumentSQL::SelectSubject(const QString& subjectId) {
    if (!SwitchToJob(GetSubjectJobId(subjectId)))
        return false;
    // The subject is announced before its primary image, the reverse of the order in SelectImage.
    // A subject without a primary image still counts as selected, and the method returns true.
    ItemSelectEvent item(subjectId, 2);
    FireEvent(item);
    const QString imageId = GetSubjectPrimaryImage(subjectId);
    if (!imageId.isEmpty()) {
        ImageSelectEvent image(imageId);
        FireEvent(image);
    }
    return true;
}

bool CTheDocumentSQL::SelectOrder(const QString& orderKey) {
    if (!SwitchToJob(GetOrderJobId(orderKey)))
        return false;
    OrderSelectEvent order(orderKey);
    FireEvent(order);
    return true;
}

bool CTheDocumentSQL::FindImage() {
    // The dialog searches through the statement cache's connection, so the database has to be open
    // before it is shown. A false from the dialog ends the command with the open job and the
    // selection as they were.
    if (!sql::OpenDatabase(nullptr))
        return false;
    QString imageId;
    if (!RunFindImageDialog(MainFrame(), Statements().Connection(), imageId))
        return false;
    return SelectImage(imageId);
}

bool CTheDocumentSQL::FindSubject() {
    if (!sql::OpenDatabase(nullptr))
        return false;
    QString subjectId;
    if (!RunFindSubjectDialog(MainFrame(), Statements().Connection(), subjectId))
        return false;
    return SelectSubject(subjectId);
}

// Offers the sizes that exist for this image type, with the current draft size passed along to the
// dialog. The setting is written only after the dialog returns true, so leaving it otherwise
// changes nothing.
bool CTheDocumentSQL::ChooseDraftSize(int imageType) {
    int chosenSize = 0;
    QList<int> sizes;
    for (const AuxiliaryImageSize& size : GetImageSizes(imageType))
        sizes.append(size.Size);
    if (!RunDraftSizeDialog(MainFrame(), sizes, GetDraftSize(imageType), chosenSize))
        return false;
    SetDraftSize(imageType, chosenSize);
    return true;
}

// ---------------------------------------------------------------------------
// Look-ups over all jobs

namespace {

// Whether the job database has the table; the image and order stores add
// theirs with their own schema.
bool HasTable(StatementCache& statements, const char* table) {
    // Counts the table in the catalogue of the current database, which gives 0 or 1. Asking there
    // avoids the SQL error that a query on a missing table would raise.
    auto statement = statements.Prepare(
            "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND TABLE_NAME=?", 1);
    statement->BindValue(0, sql::Value::FromText(QString::fromLatin1(table)));
    return FirstValue(*statement).ToInt() != 0;
}

// Returns the first column of the first match as text. The query must have exactly one
// placeholder, for the key. No row and a null column both come back as an empty text, so callers
// cannot tell them apart.
QString LookUpText(StatementCache& statements, const QByteArray& query, const QString& key) {
    auto statement = statements.Prepare(query, 1);
    statement->BindValue(0, sql::Value::FromText(key));
    const sql::Value value = FirstValue(*statement);
    return value.IsNull() ? QString() : value.ToQString();
}

// Gives 0 both for no row and for a null JobID, the value that SwitchToJob refuses. The id comes
// as a sql::Value because images are looked up by number and orders by text.
int LookUpJobId(StatementCache& statements, const QByteArray& query, const sql::Value& id) {
    auto statement = statements.Prepare(query, 1);
    statement->BindValue(0, id);
    const sql::Value value = FirstValue(*statement);
    return value.IsNull() ? 0 : value.ToInt();
}

} // namespace

QString CTheDocumentSQL::FindSubjectIdAnyJob(const QString& key) {
    // No condition on JobID: the search spans every job, and the result is the SubjectID that
    // belongs to the given SubjectKey.
    return LookUpText(Statements(), "SELECT SubjectID FROM Subjects WHERE SubjectKey=?", key);
}

QString CTheDocumentSQL::FindImageKeyInAnyJob(const QString& key) {
    // Takes an ImageKey and returns the ImageID as text, the form that GetImageJobId parses.
    return LookUpText(Statements(), "SELECT ImageID FROM Images WHERE ImageKey=?", key);
}

bool CTheDocumentSQL::OrderExists(const QString& key) {
    // A database without an Orders table simply has no such order, so the answer is false and not
    // an error.
    if (!HasTable(Statements(), "Orders"))
        return false;
    return !LookUpText(Statements(), "SELECT OrderID FROM Orders WHERE OrderKey=?", key).isEmpty();
}

int CTheDocumentSQL::GetImageJobId(const QString& imageId) {
    bool isNumber = false;
    // The whole text must be an unsigned number: "", "-1", "12a" and "4294967296", one more than
    // 32 bits can hold, all fail to convert and give 0 without a query.
    const unsigned id = imageId.toUInt(&isNumber);
    if (!isNumber)
        return 0;
    return LookUpJobId(Statements(), "SELECT JobID FROM Images WHERE ImageID=?", sql::Value(id));
}

int CTheDocumentSQL::GetOrderJobId(const QString& orderKey) {
    // Without the Orders table the result is 0, and SelectOrder then returns false with the open
    // job left alone.
    if (!HasTable(Statements(), "Orders"))
        return 0;
    return LookUpJobId(Statements(), "SELECT JobID FROM Orders WHERE OrderKey=?", sql::Value::FromText(orderKey));
}
