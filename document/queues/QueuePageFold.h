#pragma once
// A queue page's record while the rows of its load come in: its own row,
// its order's, then the rows of its other tables in any order; Finish makes
// the record once every row is in (its type, own object and listed content).
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/queues/QueuePageRecord.h"

#include <QString>

#include <vector>

class ImageOps;

namespace queuepage {

// The current row of a result, each column read when asked for.
class Row {
public:
    explicit Row(sql::Result& result) : m_result(result) {}
    bool Has(unsigned column) const { return m_result.Get(column, nullptr); }
    QString Text(unsigned column) const { return Read(column) ? m_value.ToQString() : QString(); }
    QString Id(unsigned column) const { return Read(column) ? m_value.ToString() : QString(); }
    int Int(unsigned column) const { return Read(column) ? m_value.ToInt() : 0; }
    quint32 Number(unsigned column) const { return static_cast<quint32>(Int(column)); }
    NullableDate Date(unsigned column) const {
        Read(column);
        return NullableDate(m_value.ToVariant());
    }

private:
    bool Read(unsigned column) const { return m_result.Get(column, &m_value); }

    sql::Result& m_result;
    mutable sql::Value m_value;
};

// A row of a content table (subjects, families, folders, images).
struct ContentRow {
    int kind = ObjectKindNone;
    bool hasDefault = false;
    int isDefault = 0;
    bool hasSequence = false;
    int sequence = 0;
    QString object;
    QString imageId;
    QString backgroundId;
    QString pose;
    QString view;

    // The page's own object: an object without a position.
    bool IsOwn() const { return !object.isEmpty() && !hasSequence; }
    // A listed entry or the marker of an emptied list: not the own object,
    // also when that row names no object.
    bool IsListed() const { return !IsOwn() && !(hasDefault && isDefault == 1); }
};

// A group or composite page's row.
struct ShownPage {
    int type = QueuePagePack; // QueuePageGroup or QueuePageComposite; none yet
    QString pageId;
    QString subjectId;
    QString version;
    QString specialize;
};

// A page's record while its rows are read.
struct PageFold {
    QueuePageRecord record;
    bool found = false; // the page's own row was read
    bool hasComponent = false;
    bool held = false;
    bool ordered = false; // the page has an order (its customer wins)
    int productTarget = 0;
    QString ownerCustomerId;
    bool hasPrinter = false;
    bool printerDone = false;
    bool hasDigital = false;
    bool digitalDone = false;
    bool hasSheet = false;
    ShownPage shown;
    std::vector<ContentRow> content;

    // The page's own row; the id as asked for and its number as text to
    // integer conversion reads it.
    void TakePage(const Row& row, const QString& pageId, int pageIdNumber);
    void TakeOrder(const Row& row);
    void TakePart(const Row& row);
    // The record once every row is in.
    void Finish(ImageOps& images);

private:
    void TakeOwnObjects(ImageOps& images);
    void TakeListed(QueuePageContent& listedContent, bool& isCollage) const;
};

} // namespace queuepage
