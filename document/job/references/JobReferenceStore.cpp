// Job references and keys, and the selection of images, subjects and orders
// of any job: the object's job becomes the open job, then the selection is
// announced on the document.
#include "document/job/references/JobReferenceStore.h"

#include "base/archive/Base64.h"
#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "document/schema/JobDatabase.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/DocumentEvents.h"
#include "document/job/shell/FileCommands.h"
#include "document/job/shell/FrameTitle.h"
#include "document/job/references/JobReference.h"
#include "document/job/references/JobSelectDialog.h"
#include "document/sql/StatementCache.h"
#include "document/images/ImageOps.h"
#include "document/orders/OrderOps.h"
#include "document/subjects/SubjectOps.h"

namespace {

// The first column of the first row; null without a row.
sql::Value FirstValue(sql::PreparedStmt& statement) {
    return statement.Execute()->GetScalar(false);
}

} // namespace

JobReferenceStore::JobReferenceStore(StoreContext& context) : SqlStore(context) {}

// ---------------------------------------------------------------------------
// References

JobReferenceStore::JobByKey JobReferenceStore::FindJobByKey(const QString& key) {
    return FindJobByKeyIn(m_context.Connection(), key);
}

QString JobReferenceStore::GetJobReference(int jobId) {
    return FindJobReferenceIn(m_context.Connection(), jobId);
}

// ---------------------------------------------------------------------------
// Switching to the job of a selected object

bool JobReferenceStore::SwitchToJob(int jobId) {
    // Id 0 is turned away before the open job is closed, so a failed look-up leaves the document
    // as it is.
    if (jobId == 0)
        return false;
    // JobId() counts only while a job is open. Staying in the same job skips the close, the
    // opening and the new title.
    if (m_context.Jobs().IsJobOpen() && JobId() == jobId)
        return true;
    if (m_context.Jobs().IsJobOpen())
        m_context.Jobs().CloseJob();
    // Opening resets the job state before it reads the new job.
    const QString reference = GetJobReference(jobId);
    // On false the callers below announce nothing, since their object's job is not open.
    if (!m_context.Jobs().OpenJobReference(reference, kDocumentOpenJobBits))
        return false;
    // The title is asked for after the opening, so it is that of the new job.
    RetitleMainFrame(m_context.Jobs().GetJobTitle());
    return true;
}

// Switches to the image's job first, because listeners of the events work on the open job. The
// image is announced, then the subject it is matched with, if there is one.
bool JobReferenceStore::SelectImage(const QString& imageId) {
    if (!SwitchToJob(m_context.Images().Records().GetImageJobId(imageId)))
        return false;
    ImageSelectEvent selected(imageId);
    FireEvent(selected);
    if (m_context.Images().Matching().IsMatched(imageId)) {
        const QString match = m_context.Images().Matching().GetMatchImageKey(imageId);
        // The way from image to subject has two steps: the image gives its match key, and the key
        // gives the subject. A match without a subject ends here, and the image alone stays
        // selected.
        if (m_context.Images().Matching().IsMatchedWithSubject(match)) {
            ItemSelectEvent item(m_context.Images().Matching().GetMatchedSubject(match), 3);
            FireEvent(item);
        }
    }
    return true;
}

// The counterpart of SelectImage: the subject is announced first, then its primary image.
bool JobReferenceStore::SelectSubject(const QString& subjectId) {
    if (!SwitchToJob(m_context.Subjects().GetSubjectJobId(subjectId)))
        return false;
    ItemSelectEvent item(subjectId, 2);
    FireEvent(item);
    const QString imageId = m_context.Subjects().GetSubjectPrimaryImage(subjectId);
    // A subject without a primary image still counts as selected; only the image event is left
    // out.
    if (!imageId.isEmpty()) {
        ImageSelectEvent image(imageId);
        FireEvent(image);
    }
    return true;
}

bool JobReferenceStore::SelectOrder(const QString& orderKey) {
    if (!SwitchToJob(m_context.Orders().GetOrderJobId(orderKey)))
        return false;
    OrderSelectEvent order(orderKey);
    FireEvent(order);
    return true;
}

bool JobReferenceStore::FindImage() {
    // The connection must be open before the dialog, which runs its queries over it.
    if (!sql::OpenDatabase(nullptr))
        return false;
    QString imageId;
    if (!RunFindImageDialog(MainFrame(), m_context.Connection(), imageId))
        return false;
    return SelectImage(imageId);
}

bool JobReferenceStore::FindSubject() {
    if (!sql::OpenDatabase(nullptr))
        return false;
    QString subjectId;
    if (!RunFindSubjectDialog(MainFrame(), m_context.Connection(), subjectId))
        return false;
    return SelectSubject(subjectId);
}

bool JobReferenceStore::ChooseDraftSize(int imageType) {
    int chosenSize = 0;
    QList<int> sizes;
    ImageOps& images = m_context.Images();
    for (const AuxiliaryImageSize& size : images.GetImageSizes(imageType))
        sizes.append(size.Size);
    // The return value tells a cancel, not the size: 0 is a valid choice, the thumbnail.
    if (!RunDraftSizeDialog(MainFrame(), sizes, images.Records().GetDraftSize(imageType), chosenSize))
        return false;
    images.Records().SetDraftSize(imageType, chosenSize);
    return true;
}

// ---------------------------------------------------------------------------
// Barcode input

void JobReferenceStore::OnBarcodeKey(const QString& key) {
    // Nothing is thrown to the caller: an error from the look-ups or from the selection is shown
    // to the operator here.
    try {
        if (!sql::OpenDatabase(nullptr))
            return;
        // The order of the look-ups decides when a key fits several objects: subject before image,
        // image before order. The first hit ends the search even if its job then fails to open,
        // and a key that fits nothing is passed over silently.
        const QString subjectId = FindSubjectIdAnyJob(key);
        if (!subjectId.isEmpty()) {
            SelectSubject(subjectId);
            return;
        }
        const QString imageId = m_context.Images().Records().FindImageKeyInAnyJob(key);
        if (!imageId.isEmpty()) {
            SelectImage(imageId);
            return;
        }
        // An order is selected by the scanned key itself, so a test for existence replaces the
        // look-up of an id.
        if (m_context.Orders().OrderExists(key))
            SelectOrder(key);
    } catch (...) {
        ShowCurrentException();
    }
}

// ---------------------------------------------------------------------------
// Look-ups over all jobs

namespace {

// A null value comes back as an empty text, which callers read as "not found". The statement comes
// from the store's cache, as the same query runs again with other keys.
QString LookUpText(StatementCache& statements, const QByteArray& query, const QString& key) {
    auto statement = statements.Prepare(query, 1);
    statement->BindValue(0, sql::Value::FromText(key));
    const sql::Value value = FirstValue(*statement);
    return value.IsNull() ? QString() : value.ToQString();
}

} // namespace

// The query has no condition on the job, which is what lets a scan find subjects outside the open
// job.
QString JobReferenceStore::FindSubjectIdAnyJob(const QString& key) {
    return LookUpText(*m_statements, "SELECT SubjectID FROM Subjects WHERE SubjectKey=?", key);
}
