#include "document/queues/QueuePageStatements.h"

#include "base/sql/PreparedStmt.h"
#include "document/orders/OrderTablesReads.h"

#include <algorithm>

namespace queuepage {

namespace {

// The condition on a page id column; a range takes two parameters, a list one.
QByteArray PageCondition(const QByteArray& column, bool range) {
    if (range)
        return column + " BETWEEN ? AND ?";
    return column + " IN (SELECT Id FROM JSON_TABLE(?,'$[*]' COLUMNS (Id INT UNSIGNED PATH '$')) AS Ids)";
}

const char kPageSelect[] =
        "SELECT PackPageID,QueueID,Created,Layout,Item,IsHeld,OrderComponentID FROM PackPages AS Pages WHERE ";

struct PartSource {
    PartKind kind;
    const char* columns; // after the kind and the page id
    const char* from;    // the tables
    const char* pageId;  // the page id column the condition is on
};

constexpr PartSource kPartSources[] = {
        // The owner's first id of ticket, subject, family and folder, and
        // which of them it is (OwnerColumn).
        {PartOwner,
         "CASE WHEN TicketID IS NOT NULL THEN 1 WHEN SubjectID IS NOT NULL THEN 2 WHEN FamilyID IS NOT NULL THEN 3"
         " WHEN FolderID IS NOT NULL THEN 4 END,NULL,NULL,NULL,CustomerID,COALESCE(TicketID,SubjectID,FamilyID,"
         "FolderID),NULL,NULL,NULL",
         "PageOwners", "PackPageID"},
        {PartPrinter, "CopiesRequired,Status,NULL,NULL,NULL,NULL,NULL,NULL,NULL", "PrinterPages", "PackPageID"},
        {PartDigital, "DPI,Size1,Size2,Status,NULL,NULL,NULL,Email,NULL", "DigitalPages", "PackPageID"},
        {PartSheet, "NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL", "PackPageSheets", "PackPageID"},
        {PartGroup, "NULL,NULL,NULL,NULL,GroupPageID,SubjectID,NULL,Version,Specialize", "PackPageGroups",
         "PackPageID"},
        {PartComposite, "NULL,NULL,NULL,NULL,CompositePageID,SubjectID,NULL,Version,Specialize", "PackPageComposites",
         "PackPageID"},
        {PartSubject, "IsDefault,Sequence,NULL,NULL,SubjectID,ImageID,BackgroundID,Pose,View", "PackPageSubjects",
         "PackPageID"},
        {PartFamily, "IsDefault,Sequence,NULL,NULL,FamilyID,ImageID,BackgroundID,Pose,View", "PackPageFamilies",
         "PackPageID"},
        {PartFolder, "IsDefault,Sequence,NULL,NULL,FolderID,ImageID,BackgroundID,Pose,View", "PackPageFolders",
         "PackPageID"},
        {PartImage, "IsDefault,Sequence,NULL,NULL,ImageID,NULL,NULL,NULL,NULL", "PackPageImages", "PackPageID"},
        {PartPageText, "NULL,NULL,NULL,NULL,NULL,NULL,NULL,Name,Value", "PackPageText", "PackPageID"},
        // The item's text names compare otherwise than the page's: one
        // collation for the stacked column.
        {PartItemText, "NULL,NULL,NULL,NULL,NULL,NULL,NULL,Texts.Name COLLATE utf8mb4_unicode_ci,Texts.Value",
         ordertables::kQueuePageItemTextTables, "Pages.PackPageID"},
};
constexpr int kPartSourceCount = static_cast<int>(sizeof kPartSources / sizeof kPartSources[0]);
static_assert(kPartSources[kPartSourceCount - 1].kind == PartItemText, "the item texts come last");

// The columns of the source with each empty id typed unsigned: the server
// stacks an unsigned id over a plain NULL as a DECIMAL, which reads slowly.
QByteArray TypedColumns(const char* columns) {
    QList<QByteArray> typed = QByteArray(columns).split(',');
    for (unsigned column = tId1; column <= tId3; ++column) {
        QByteArray& text = typed[int(column - tN1)];
        if (text == "NULL")
            text = "CAST(NULL AS UNSIGNED)";
    }
    return typed.join(',');
}

// The stacked statement; the item texts (the last source) only for pages
// made for an order.
QByteArray PartsStatement(bool range, bool itemTexts) {
    QByteArray text;
    for (const PartSource& source : kPartSources) {
        if (source.kind == PartItemText && !itemTexts)
            continue;
        if (!text.isEmpty())
            text += " UNION ALL ";
        text += "SELECT " + QByteArray::number(source.kind) + "," + source.pageId + "," + TypedColumns(source.columns) +
                " FROM " + source.from + " WHERE " + PageCondition(source.pageId, range);
    }
    return text;
}

// A shape source: a row per row of the table with its bits, a group
// page's id and version, and an output's copies and status. Every empty
// id is typed unsigned: the server stacks an unsigned id over a plain NULL
// as a DECIMAL, which reads slowly.
QByteArray ShapeSource(const QByteArray& bits, const char* table, const char* group = "CAST(NULL AS UNSIGNED),NULL",
                       const char* output = "NULL,NULL") {
    return "SELECT PackPageID," + bits + "," + group + "," + output + " FROM " + table;
}

// A content table's shape bits: an own object has an id and no position; a
// listed entry at a shown position that is not the own object's row lists
// it on a collage (as TakeListed reads the rows).
QByteArray ContentShape(const char* table, const char* column) {
    return ShapeSource(QByteArray("IF(") + column + " IS NOT NULL AND Sequence IS NULL," +
                               QByteArray::number(ShapeOwnObject) + ",IF(Sequence BETWEEN 0 AND " +
                               QByteArray::number(kMaxListedSequence - 1) + " AND NOT IsDefault<=>1," +
                               QByteArray::number(ShapeListedObject | ShapeListedPosition) + "," +
                               QByteArray::number(ShapeListedObject) + "))",
                       table);
}

constexpr int kShapeSources = 9;

// The outputs are read by their page ids like the rest, not joined to each
// page, which costs the server more.
QByteArray ShapeStatement(bool range) {
    const QByteArray sources[kShapeSources] = {
            ShapeSource(QByteArray::number(ShapeGroup), "PackPageGroups", "GroupPageID,Version"),
            ShapeSource(QByteArray::number(ShapeComposite), "PackPageComposites"),
            ShapeSource(QByteArray::number(ShapeSheet), "PackPageSheets"),
            ContentShape("PackPageSubjects", "SubjectID"),
            ContentShape("PackPageFamilies", "FamilyID"),
            ContentShape("PackPageFolders", "FolderID"),
            ShapeSource("IF(ImageID IS NOT NULL AND Sequence IS NULL," + QByteArray::number(ShapeOwnImage) + "," +
                                QByteArray::number(ShapeListedImage) + ")",
                        "PackPageImages"),
            ShapeSource(QByteArray::number(OutputPrinter), "PrinterPages", "CAST(NULL AS UNSIGNED),NULL",
                        "CopiesRequired,Status"),
            ShapeSource("IF(Size1 IS NOT NULL AND Size2 IS NOT NULL," +
                                QByteArray::number(OutputDigital | OutputDigitalBySize) + "," +
                                QByteArray::number(OutputDigital) + ")",
                        "DigitalPages", "CAST(NULL AS UNSIGNED),NULL", "NULL,Status"),
    };
    QByteArray text;
    for (const QByteArray& source : sources) {
        if (!text.isEmpty())
            text += " UNION ALL ";
        text += source + " WHERE " + PageCondition("PackPageID", range);
    }
    return text;
}

// The page conditions of the statement of the kind.
int ConditionsOf(StatementKind kind) {
    switch (kind) {
    case PartRows:
        return kPartSourceCount - 1;
    case PartRowsWithItemTexts:
        return kPartSourceCount;
    case ShapeRows:
        return kShapeSources;
    default:
        return 1;
    }
}

// A batch is read as the range of its ids while the range holds at most
// this many ids per page of the batch; the rows of other pages in the range
// are read and passed over.
constexpr qint64 kRangeIdsPerPage = 4;

} // namespace

PageSet PageSet::OfPage(const QString& pageId) {
    PageSet set;
    const sql::Value id = sql::Value::FromTextOrNull(pageId);
    set.m_parameters = {id, id};
    return set;
}

PageSet PageSet::OfNumbers(const std::vector<quint32>& numbers) {
    PageSet set;
    if (numbers.empty()) {
        set.m_parameters = {sql::Value(1u), sql::Value(0u)}; // no page
        return set;
    }
    const auto [low, high] = std::minmax_element(numbers.begin(), numbers.end());
    const qint64 span = qint64(*high) - qint64(*low) + 1;
    if (span <= kRangeIdsPerPage * qint64(numbers.size())) {
        set.m_parameters = {sql::Value(*low), sql::Value(*high)};
        return set;
    }
    QByteArray list = "[";
    for (const quint32 number : numbers) {
        if (list.size() > 1)
            list += ',';
        list += QByteArray::number(number);
    }
    list += ']';
    set.m_selection = Selection::List;
    set.m_parameters = {sql::Value::FromAnsi(list)};
    return set;
}

const QByteArray& PageSet::Statement(StatementKind kind) const {
    static const QByteArray statements[5][2] = {
            {kPageSelect + PageCondition("PackPageID", true), kPageSelect + PageCondition("PackPageID", false)},
            {ordertables::QueuePageOrderSelect() + PageCondition("Pages.PackPageID", true),
             ordertables::QueuePageOrderSelect() + PageCondition("Pages.PackPageID", false)},
            {PartsStatement(true, false), PartsStatement(false, false)},
            {PartsStatement(true, true), PartsStatement(false, true)},
            {ShapeStatement(true), ShapeStatement(false)},
    };
    return statements[kind][m_selection == Selection::Range ? 0 : 1];
}

void PageSet::Bind(sql::PreparedStmt& statement, StatementKind kind) const {
    int index = 0;
    for (int i = 0, conditions = ConditionsOf(kind); i < conditions; ++i)
        for (const sql::Value& parameter : m_parameters)
            statement.BindValue(index++, parameter);
}

} // namespace queuepage
