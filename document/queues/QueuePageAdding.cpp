// Adding pages to a production queue: a pack page showing one object, a
// collage of listed objects, an image page, a composite or a group page. All
// rows of a page go in one transaction; @packpage_id carries the new page's
// id from its PackPages row to the rows that hang on it.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/queues/QueueEvents.h"
#include "document/queues/QueueTables.h"
#include "document/queues/QueueStore.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

#include <functional>
#include <stdexcept>

using storesql::BindAll;
using storesql::IntOrNull;
using storesql::TextOrNull;

namespace {

// A printer row without a page number.
constexpr int kNoPageNumber = -1;
// Sizes of a digital output whose size is taken from the image itself.
constexpr int kSizeOfImage = -1;

// Whether a page gets a DigitalPages row for the output.
bool HasDigitalRow(const DigitalOutput& digital) {
    if (digital.Kind == DigitalOutputByDpi && digital.DPI != 0)
        return true;
    if (digital.Kind == DigitalOutputBySize && digital.Size1 == kSizeOfImage && digital.Size2 == kSizeOfImage)
        return true;
    return digital.Size1 > 0 && digital.Size2 > 0;
}

// What every new page has: its PackPages row with the owner, and its outputs.
struct NewPage {
    QString componentId;
    QString queueId;
    ObjectRef owner;
    QString layout;
    QString item;
    int copies = 0;
    DigitalOutput digital;
};

// The rows of one new page, written inside the caller's transaction.
class NewPageRows {
public:
    NewPageRows(StatementCache& statements, int jobId) : m_statements(statements), m_jobId(jobId) {}

    void InsertQueuePage(const NewPage& page) {
        QByteArray ownerColumn;
        if (page.owner.kind != ObjectKindNone && !page.owner.key.isEmpty()) {
            ownerColumn = QueueOwnerColumn(page.owner.kind);
            if (ownerColumn.isEmpty())
                throw std::invalid_argument("CTheDocumentSQL::InsertQueuePage owner_id.type");
        }
        auto insert = m_statements.Prepare("INSERT INTO PackPages (JobID,QueueID,OrderComponentID,Layout,Item) "
                                           "VALUES (?:5)");
        BindAll(*insert, {sql::Value(m_jobId), TextOrNull(page.queueId), TextOrNull(page.componentId),
                          TextOrNull(page.layout), TextOrNull(page.item)});
        insert->Execute();
        m_statements.Connection().Execute("SET @packpage_id:=LAST_INSERT_ID()");
        if (ownerColumn.isEmpty())
            return;
        auto owner =
                m_statements.Prepare("INSERT INTO PageOwners (PackPageID," + ownerColumn + ") VALUES (@packpage_id,?)");
        owner->BindValue(0, sql::Value::FromText(page.owner.key));
        owner->Execute();
    }

    // The page's own object row (IsDefault 1), also for an empty key. Images
    // are shown without a pose.
    void InsertOwnObject(const QueueContentTable& table, const QueuePageRecord& record) {
        if (table.kind != ObjectKindImage) {
            auto insert =
                    m_statements.Prepare("INSERT INTO " + table.table + " (PackPageID,IsDefault," + table.objectColumn +
                                         ",Pose,View,ImageID,BackgroundID) VALUES (@packpage_id,1,?:5)");
            BindAll(*insert, {TextOrNull(record.Object.key), TextOrNull(record.Pose), TextOrNull(record.View),
                              TextOrNull(record.ImageId), TextOrNull(record.BackgroundId)});
            insert->Execute();
        } else {
            auto insert = m_statements.Prepare("INSERT INTO " + table.table + " (PackPageID,IsDefault," +
                                               table.objectColumn + ",View,BackgroundID) VALUES (@packpage_id,1,?:3)");
            BindAll(*insert, {TextOrNull(record.Object.key), TextOrNull(record.View), TextOrNull(record.BackgroundId)});
            insert->Execute();
        }
    }

    // The entries of a collage by position (an empty key keeps its place
    // without a row); an empty list gets the marker row of an emptied list.
    void InsertListedContent(const QueueContentTable& table, const QStringList& keys) {
        auto insert = m_statements.Prepare("INSERT INTO " + table.table + " (PackPageID,IsDefault,Sequence," +
                                           table.objectColumn + ") VALUES (@packpage_id,?:3)");
        if (keys.isEmpty()) {
            BindAll(*insert, {sql::Value(0), sql::Value(), sql::Value()});
            insert->Execute();
            return;
        }
        for (int i = 0; i < keys.size(); ++i) {
            if (keys[i].isEmpty())
                continue;
            BindAll(*insert, {sql::Value(), sql::Value(i), sql::Value::FromText(keys[i])});
            insert->Execute();
        }
    }

    // The composite or group page the page prints (table PackPageComposites
    // with CompositePageID, or PackPageGroups with GroupPageID).
    void InsertPrintedPage(const char* table, const char* idColumn, const QString& printedPageId,
                           const QueuePageRecord& record) {
        auto insert = m_statements.Prepare(QByteArray("INSERT INTO ") + table + " (PackPageID," + idColumn +
                                           ",Version,Specialize,SubjectID) VALUES (@packpage_id,?:4)");
        BindAll(*insert, {sql::Value::FromText(printedPageId), TextOrNull(record.Version),
                          TextOrNull(record.Specialize), TextOrNull(record.Featured.key)});
        insert->Execute();
    }

    void InsertPrinterPage(int copies, int pageNumber) {
        auto insert = m_statements.Prepare("INSERT INTO PrinterPages (PackPageID,PageNumber,CopiesRequired,Status) "
                                           "VALUES (@packpage_id,?,?,1)");
        BindAll(*insert, {pageNumber == kNoPageNumber ? sql::Value() : sql::Value(pageNumber), sql::Value(copies)});
        insert->Execute();
    }

    void InsertDigitalPage(const DigitalOutput& digital) {
        auto insert = m_statements.Prepare("INSERT INTO DigitalPages (PackPageID,DPI,Size1,Size2,Email,Status) "
                                           "VALUES (@packpage_id,?,?,?,?,1)");
        BindAll(*insert, {IntOrNull(digital.DPI), IntOrNull(digital.Size1), IntOrNull(digital.Size2),
                          TextOrNull(digital.Email)});
        insert->Execute();
    }

    QString GetInsertedPageId() {
        return m_statements.Connection().Execute("SELECT @packpage_id")->GetScalar(false).ToString();
    }

private:
    StatementCache& m_statements;
    int m_jobId;
};

// Writes the page in one transaction: its PackPages and owner rows, what it
// shows (writeContent), its printer row when it has copies and its digital
// row when its output asks for one. Answers the new page's id.
QString WriteNewPage(StatementCache& statements, int jobId, const NewPage& page,
                     const std::function<void(NewPageRows&)>& writeContent) {
    NewPageRows rows(statements, jobId);
    sql::Transaction transaction(statements.Connection());
    rows.InsertQueuePage(page);
    writeContent(rows);
    if (page.copies != 0)
        rows.InsertPrinterPage(page.copies, kNoPageNumber);
    if (HasDigitalRow(page.digital))
        rows.InsertDigitalPage(page.digital);
    const QString pageId = rows.GetInsertedPageId();
    transaction.Commit();
    return pageId;
}

NewPage PageOf(const QString& componentId, const QueuePageRecord& record) {
    return {componentId, record.QueueId, record.Owner, record.Layout, record.Item, record.Copies, record.Digital};
}

QString AddToQueuePack(StatementCache& statements, int jobId, const QString& componentId,
                       const QueuePageRecord& record) {
    const QueueContentTable* table = FindQueueContentTable(record.Object.kind);
    if (!table)
        throw std::invalid_argument("CTheDocumentSQL::AddToQueuePack object_id.type");
    return WriteNewPage(statements, jobId, PageOf(componentId, record),
                        [&](NewPageRows& rows) { rows.InsertOwnObject(*table, record); });
}

QString AddToQueueCollage(StatementCache& statements, int jobId, const QString& componentId,
                          const QueuePageRecord& record) {
    const QueueContentTable* listed = FindQueueContentTable(record.Content.kind);
    const QueueContentTable* own = record.Object.key.isEmpty() ? nullptr : FindQueueContentTable(record.Object.kind);
    if (!listed || (!record.Object.key.isEmpty() && !own))
        throw std::invalid_argument("");
    return WriteNewPage(statements, jobId, PageOf(componentId, record), [&](NewPageRows& rows) {
        rows.InsertListedContent(*listed, record.Content.keys);
        if (own)
            rows.InsertOwnObject(*own, record);
    });
}

// A composite or a group page; only a subject may be featured on it.
QString AddToQueuePrintedPage(StatementCache& statements, int jobId, const QString& componentId,
                              const QueuePageRecord& record, bool composite) {
    const ObjectRef& featured = record.Featured;
    if (featured.kind != ObjectKindNone && !featured.key.isEmpty() && featured.kind != ObjectKindSubject)
        throw std::invalid_argument(composite ? "CTheDocumentSQL::AddToQueueComposite featured_id"
                                              : "CTheDocumentSQL::AddToQueueGroup featured_id");
    NewPage page = PageOf(componentId, record);
    page.layout.clear();
    page.item.clear();
    return WriteNewPage(statements, jobId, page, [&](NewPageRows& rows) {
        if (composite)
            rows.InsertPrintedPage("PackPageComposites", "CompositePageID", record.CompositePageId, record);
        else
            rows.InsertPrintedPage("PackPageGroups", "GroupPageID", record.GroupPageId, record);
    });
}

} // namespace

QString QueueStore::AddQueuePage(const QueuePageRecord& record) {
    return AddQueuePageForComponent(QString(), record);
}

QString QueueStore::AddQueuePageForComponent(const QString& orderComponentId, const QueuePageRecord& record) {
    QString pageId;
    switch (record.PageType) {
    case QueuePagePack:
        pageId = AddToQueuePack(*m_statements, JobId(), orderComponentId, record);
        break;
    case QueuePageCollage:
        pageId = AddToQueueCollage(*m_statements, JobId(), orderComponentId, record);
        break;
    case QueuePageGroup:
        pageId = AddToQueuePrintedPage(*m_statements, JobId(), orderComponentId, record, false);
        break;
    case QueuePageComposite:
        pageId = AddToQueuePrintedPage(*m_statements, JobId(), orderComponentId, record, true);
        break;
    case QueuePageImage: {
        // Delivered digitally only: no image of its own, no layout, no prints.
        QueuePageRecord image = record;
        image.ImageId.clear();
        image.Layout.clear();
        image.Item.clear();
        image.Copies = 0;
        pageId = AddToQueuePack(*m_statements, JobId(), orderComponentId, image);
        break;
    }
    default:
        return QString();
    }
    if (pageId.isEmpty())
        return QString();
    QueueAddEvent added(record.QueueId, pageId);
    FireEvent(added);
    return pageId;
}
