// The counts of a queue's pages read by two statements: each page's layout
// and held flag, then its content, group, composite and sheet rows as shape
// bits, from which a plain pack page, a collage or a group page is told
// without loading its record, and its printer and digital rows.
#include "document/queues/QueueStore.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/queues/PagePositions.h"
#include "document/queues/QueuePageRecord.h"
#include "document/queues/QueuePageStatements.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

#include <set>
#include <utility>

using namespace queuepage;

namespace {

enum CountsColumn : unsigned { cPageID, cLayout, cItem, cIsHeld };

// The queue's pages, or those of the default queue and the job's queues.
QByteArray CountsStatement(const QString& queueId, bool allQueues) {
    QByteArray text = "SELECT PackPageID,Layout,Item,IsHeld FROM PackPages WHERE JobID=?";
    if (allQueues)
        return text + " AND (QueueID IS NULL OR QueueID IN (SELECT PackQueueID FROM PackQueues WHERE JobID=?))";
    return text + (queueId.isEmpty() ? QByteArray(" AND QueueID IS NULL") : QByteArray(" AND QueueID=?"));
}

// The text of a column, or an empty text for NULL; its bytes stay valid
// until the value is read into again.
const QByteArray& ColumnBytes(sql::Result& rows, unsigned column, sql::Value& value) {
    static const QByteArray none;
    if (!rows.Get(column, &value))
        return none;
    switch (value.GetType()) {
    case sql::Value::Text:
        return value.GetText().Bytes();
    case sql::Value::Blob:
        return value.GetBlob();
    default:
        return none;
    }
}

// A page's layout and plate layout: the last pair read again while the
// rows repeat it, as most pages of a queue share their layouts.
class LayoutReader {
public:
    const QStringList& Read(sql::Result& rows, sql::Value& value) {
        const QByteArray& layout = ColumnBytes(rows, cLayout, value);
        if (!m_known || layout != m_layoutBytes) {
            m_layoutBytes = layout;
            m_layout = QString::fromUtf8(layout);
            m_known = false;
        }
        const QByteArray& item = ColumnBytes(rows, cItem, value);
        if (!m_known || item != m_itemBytes) {
            m_itemBytes = item;
            m_pair = QStringList{m_layout, QString::fromUtf8(item)};
            m_known = true;
        }
        return m_pair;
    }

private:
    bool m_known = false;
    QByteArray m_layoutBytes;
    QByteArray m_itemBytes;
    QString m_layout;
    QStringList m_pair;
};

// A page's rows while the shape statement's rows come in.
struct PageShape {
    int bits = 0; // ShapeBit
    QString groupPageId;
    QString version;
    // The printer's row decides the state when there is one.
    bool printer = false;
    int copies = 0;
    bool printerDone = false;
    bool digitalDone = false;
    bool digitalBySize = false;
};

void TakeShapeRow(sql::Result& rows, sql::Value& value, PageShape& shape) {
    rows.Get(sBits, &value);
    const int bits = value.ToInt();
    const bool done = rows.Get(sStatus, &value) && value.ToInt() == QueuePageStatusDone;
    if (bits & OutputPrinter) {
        shape.printer = true;
        shape.copies = rows.Get(sCopies, &value) ? value.ToInt() : 0;
        shape.printerDone = done;
    } else if (bits & OutputDigital) {
        shape.digitalBySize = (bits & OutputDigitalBySize) != 0;
        shape.digitalDone = done;
    } else {
        shape.bits |= bits;
        // A page's group row is its only one.
        if (bits == ShapeGroup) {
            if (rows.Get(sGroupPageID, &value))
                shape.groupPageId = value.ToString();
            if (rows.Get(sVersion, &value))
                shape.version = value.ToQString();
        }
    }
}

// The shape the page loader gives a page of these rows: a group page row
// makes a group page, a composite row a composite; a page of own rows only
// is a pack page; one listing objects at shown positions, without sheet or
// image rows, a collage; a digital page by size prints an image.
QueuePageShape ShapeOf(int bits, bool digitalBySize) {
    if (digitalBySize || ((bits & ShapeComposite) && !(bits & ShapeGroup)))
        return QueuePageShape::Other;
    if (bits & ShapeGroup)
        return QueuePageShape::Group;
    if (!(bits & (ShapeListedObject | ShapeListedImage)) && (bits & (ShapeOwnObject | ShapeOwnImage)))
        return QueuePageShape::Pack;
    if (!(bits & (ShapeSheet | ShapeOwnImage | ShapeListedImage)) && (bits & ShapeListedPosition))
        return QueuePageShape::Collage;
    return QueuePageShape::Other;
}

using KeysMet = std::set<std::pair<QueuePageShape, QStringList>>;

// Whether the page is the first of its shape and key; most are not.
bool FirstOfKey(KeysMet& keysMet, const QueuePageCounts& page) {
    auto key = std::make_pair(page.Shape, page.DesignKey);
    if (keysMet.count(key))
        return false;
    keysMet.insert(std::move(key));
    return true;
}

} // namespace

QueuePageCountsList QueueStore::GetQueuePageCounts(const QString& queueId, bool allQueues) {
    auto statement = m_statements->Prepare(CountsStatement(queueId, allQueues));
    statement->BindValue(0, sql::Value(JobId()));
    if (allQueues)
        statement->BindValue(1, sql::Value(JobId()));
    else if (!queueId.isEmpty())
        statement->BindValue(1, storesql::IdOrNull(queueId));

    QueuePageCountsList counts;
    std::vector<QStringList> layouts; // by page: its layout and plate layout
    std::vector<quint32> numbers;
    {
        auto rows = statement->Execute();
        sql::Value value;
        LayoutReader layout;
        while (rows->Next()) {
            QueuePageCounts page;
            rows->Get(cPageID, &value);
            page.PageId = value.ToString();
            numbers.push_back(static_cast<quint32>(value.ToInt()));
            layouts.push_back(layout.Read(*rows, value));
            page.Held = rows->Get(cIsHeld, &value) && value.ToInt() != 0;
            counts.push_back(std::move(page));
        }
    }
    const PagePositions positions(numbers);

    std::vector<PageShape> shapes(counts.size());
    {
        const PageSet pages = PageSet::OfNumbers(numbers);
        auto shapeStatement = m_statements->Prepare(pages.Statement(ShapeRows));
        pages.Bind(*shapeStatement, ShapeRows);
        auto rows = shapeStatement->Execute();
        sql::Value value;
        while (rows->Next()) {
            rows->Get(sPageID, &value);
            const int position = positions.Find(static_cast<quint32>(value.ToInt()));
            if (position >= 0) // else a page of another job or queue in the range read
                TakeShapeRow(*rows, value, shapes[std::size_t(position)]);
        }
    }

    // A page without rows shows nothing: it is in no queue. The pages whose
    // records a counter reads are read ahead: of the pages with required
    // copies, those of shape Other and the first of each shape and key.
    QueuePageCountsList shown;
    shown.reserve(counts.size());
    IdList readAhead;
    KeysMet keysMet;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const PageShape& shape = shapes[i];
        if (shape.bits == 0)
            continue;
        QueuePageCounts& page = counts[i];
        page.Copies = shape.printer ? shape.copies : 0;
        page.Done = shape.printer ? shape.printerDone : shape.digitalDone;
        page.Shape = ShapeOf(shape.bits, shape.digitalBySize);
        if (page.Shape == QueuePageShape::Group)
            page.DesignKey = QStringList{shape.groupPageId, shape.version};
        else if (page.Shape != QueuePageShape::Other)
            page.DesignKey = std::move(layouts[i]);
        if (page.Copies != 0 && (page.Shape == QueuePageShape::Other || FirstOfKey(keysMet, page)))
            readAhead.append(page.PageId);
        shown.push_back(std::move(page));
    }
    RememberFoundPages(readAhead);
    return shown;
}
