// The page record loader. A few statements read a set of pages, whatever
// their number: the pages' own rows; the order context (order, item,
// package, product, printer) of those made for an order, when there are
// any; and the rows of the pages' other tables (owner, outputs, sheet,
// group or composite, listed content, texts) stacked by one UNION ALL, each
// row tagged with its table. Each table is read on its own, so a page's
// rows never multiply one another and a table without a row of the page
// costs nothing. Texts come as rows, so any character in a name or value
// comes back as it is. The pages found by the last FindQueuePages are
// loaded many at a time with the same statements, each record the same as
// a single page's.
#include "document/queues/QueueStore.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/images/ImageOps.h"
#include "document/queues/QueueEvents.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

#include <QHash>

#include <algorithm>
#include <iterator>
#include <vector>

using storesql::IdOrNull;

namespace {

// How a statement picks its pages: the ids from a first to a last (one
// page, or a batch whose ids lie close together), or a list of ids given as
// a JSON array (a batch whose ids lie far apart).
enum class PageSelection { Range, List };

// The condition on a page id column; a range takes two parameters, a list one.
QByteArray PageCondition(const QByteArray& column, PageSelection selection) {
    if (selection == PageSelection::Range)
        return column + " BETWEEN ? AND ?";
    return column + " IN (SELECT Id FROM JSON_TABLE(?,'$[*]' COLUMNS (Id INT UNSIGNED PATH '$')) AS Ids)";
}

// ---- The page statement: one row per page ----------------------------------------

enum PageColumn : unsigned { pPageID, pQueueID, pCreated, pLayout, pItem, pIsHeld, pOrderComponentID };

const char kPageSelect[] =
        "SELECT PackPageID,QueueID,Created,Layout,Item,IsHeld,OrderComponentID FROM PackPages AS Pages WHERE ";

// ---- The order statement: the order context of the pages made for an order ----------

enum OrderColumn : unsigned {
    oPageID,
    oPackageCode,
    oPackageName,
    oProductCode,
    oProductDescription,
    oProductTarget,
    oOrderSource,
    oPreOrderID,
    oPreOrderSetID,
    oOrderKey,
    oOrderCustomerID,
    oOrderDate,
    oDeliveryOptionCode,
    oOrderItemKey,
    oPrinterID,
    oPrinterName,
    oPrinterFamilyID,
    oPrinterFamilyName,
};

const char kOrderSelect[] =
        "SELECT Pages.PackPageID,Packages.Code,Packages.Name,Products.Code,Products.Description,Products.Target,"
        "Orders.Source,PreOrders.PreOrderID,PreOrders.PreOrderSetID,Orders.OrderKey,Orders.CustomerID,"
        "Orders.OrderDate,Orders.DeliveryOptionCode,OrderItems.OrderItemKey,Printers.PrinterID,Printers.Name,"
        "PrinterFamilies.PrinterFamilyID,PrinterFamilies.Name"
        " FROM PackPages AS Pages"
        " INNER JOIN OrderComponents AS Components ON Components.OrderComponentID=Pages.OrderComponentID"
        " LEFT JOIN OrderItems USING (OrderItemID) LEFT JOIN Orders USING (OrderID)"
        " LEFT JOIN PreOrders USING (PreOrderID)"
        " LEFT JOIN Packages ON Packages.PackageID=OrderItems.PackageID"
        " LEFT JOIN Products ON Products.ProductID=Components.ProductID"
        " LEFT JOIN Printers ON Printers.PrinterID=Products.ToPrinterID"
        " LEFT JOIN PrinterFamilies ON PrinterFamilies.PrinterFamilyID=Products.ToPrinterFamilyID"
        " WHERE ";

// ---- The parts statement: the rows of the page's other tables ------------------------

// The table a part row comes from.
enum PartKind : int {
    PartOwner = 1,
    PartPrinter,
    PartDigital,
    PartSheet,
    PartGroup,
    PartComposite,
    PartSubject,
    PartFamily,
    PartFolder,
    PartImage,
    PartPageText,
    PartItemText,
};

// A part row: its table, its page, four numbers, five ids and two texts;
// what each holds by table (numbers; ids; texts):
//   owner      -; CustomerID, TicketID, SubjectID, FamilyID, FolderID
//   printer    CopiesRequired, Status
//   digital    DPI, Size1, Size2, Status; -; Email
//   group      -; GroupPageID (CompositePageID), SubjectID; Version, Specialize
//   content    IsDefault, Sequence; the object, ImageID, BackgroundID; Pose, View
//   texts      -; -; Name, Value
// The numbers are signed and the ids unsigned in every table, so that each
// stacked column keeps an integer type.
enum PartColumn : unsigned { tKind, tPageID, tN1, tN2, tN3, tN4, tId1, tId2, tId3, tId4, tId5, tT1, tT2 };

struct PartSource {
    PartKind kind;
    const char* columns; // after the kind and the page id
    const char* from;    // the tables
    const char* pageId;  // the page id column the condition is on
};

constexpr PartSource kPartSources[] = {
        {PartOwner, "NULL,NULL,NULL,NULL,CustomerID,TicketID,SubjectID,FamilyID,FolderID,NULL,NULL", "PageOwners",
         "PackPageID"},
        {PartPrinter, "CopiesRequired,Status,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL", "PrinterPages",
         "PackPageID"},
        {PartDigital, "DPI,Size1,Size2,Status,NULL,NULL,NULL,NULL,NULL,Email,NULL", "DigitalPages", "PackPageID"},
        {PartSheet, "NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL", "PackPageSheets", "PackPageID"},
        {PartGroup, "NULL,NULL,NULL,NULL,GroupPageID,SubjectID,NULL,NULL,NULL,Version,Specialize", "PackPageGroups",
         "PackPageID"},
        {PartComposite, "NULL,NULL,NULL,NULL,CompositePageID,SubjectID,NULL,NULL,NULL,Version,Specialize",
         "PackPageComposites", "PackPageID"},
        {PartSubject, "IsDefault,Sequence,NULL,NULL,SubjectID,ImageID,BackgroundID,NULL,NULL,Pose,View",
         "PackPageSubjects", "PackPageID"},
        {PartFamily, "IsDefault,Sequence,NULL,NULL,FamilyID,ImageID,BackgroundID,NULL,NULL,Pose,View",
         "PackPageFamilies", "PackPageID"},
        {PartFolder, "IsDefault,Sequence,NULL,NULL,FolderID,ImageID,BackgroundID,NULL,NULL,Pose,View",
         "PackPageFolders", "PackPageID"},
        {PartImage, "IsDefault,Sequence,NULL,NULL,ImageID,NULL,NULL,NULL,NULL,NULL,NULL", "PackPageImages",
         "PackPageID"},
        {PartPageText, "NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,Name,Value", "PackPageText", "PackPageID"},
        // The item's text names compare otherwise than the page's: one
        // collation for the stacked column.
        {PartItemText, "NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,Texts.Name COLLATE utf8mb4_unicode_ci,Texts.Value",
         "PackPages AS Pages INNER JOIN OrderComponents AS Components USING (OrderComponentID)"
         " INNER JOIN OrderItemText AS Texts USING (OrderItemID)",
         "Pages.PackPageID"},
};
constexpr int kPartSourceCount = static_cast<int>(sizeof kPartSources / sizeof kPartSources[0]);
static_assert(kPartSources[kPartSourceCount - 1].kind == PartItemText, "the item texts come last");

// The stacked statement; the item texts (the last source) only for pages
// made for an order.
QByteArray PartsStatement(PageSelection selection, bool itemTexts) {
    QByteArray text;
    for (const PartSource& source : kPartSources) {
        if (source.kind == PartItemText && !itemTexts)
            continue;
        if (!text.isEmpty())
            text += " UNION ALL ";
        text += "SELECT " + QByteArray::number(source.kind) + "," + source.pageId + "," + source.columns + " FROM " +
                source.from + " WHERE " + PageCondition(source.pageId, selection);
    }
    return text;
}

// The statements of a load, in the order they run.
enum StatementKind { PageRows, OrderRows, PartRows, PartRowsWithItemTexts };

// The statement of the kind and selection, made once.
const QByteArray& Statement(StatementKind kind, PageSelection selection) {
    static const QByteArray statements[4][2] = {
            {kPageSelect + PageCondition("PackPageID", PageSelection::Range),
             kPageSelect + PageCondition("PackPageID", PageSelection::List)},
            {kOrderSelect + PageCondition("Pages.PackPageID", PageSelection::Range),
             kOrderSelect + PageCondition("Pages.PackPageID", PageSelection::List)},
            {PartsStatement(PageSelection::Range, false), PartsStatement(PageSelection::List, false)},
            {PartsStatement(PageSelection::Range, true), PartsStatement(PageSelection::List, true)},
    };
    return statements[kind][selection == PageSelection::Range ? 0 : 1];
}

// Pages loaded by one set of statements when they come from a list of
// found pages.
constexpr int kPageBatch = 4096;
// A batch is read as the range of its ids while the range holds at most
// this many ids per page of the batch; the rows of other pages in the range
// are read and passed over.
constexpr qint64 kRangeIdsPerPage = 4;
// A listed entry at this position or beyond is not shown.
constexpr int kMaxListedSequence = 1000;
constexpr int kProductTargetFamilyImages = 5;
constexpr int kProductTargetFolderImage = 2;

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

ContentRow ReadContentRow(const Row& row, int kind) {
    ContentRow content;
    content.kind = kind;
    content.hasDefault = row.Has(tN1);
    content.isDefault = row.Int(tN1);
    content.hasSequence = row.Has(tN2);
    content.sequence = row.Int(tN2);
    content.object = row.Id(tId1);
    if (kind != ObjectKindImage) {
        content.imageId = row.Id(tId2);
        content.backgroundId = row.Id(tId3);
        content.pose = row.Text(tT1);
        content.view = row.Text(tT2);
    }
    return content;
}

int ContentKindOf(int part) {
    switch (part) {
    case PartSubject:
        return ObjectKindSubject;
    case PartFamily:
        return ObjectKindFamily;
    case PartFolder:
        return ObjectKindFolder;
    case PartImage:
        return ObjectKindImage;
    default:
        return ObjectKindNone;
    }
}

// A group or composite page's row.
struct ShownPage {
    int type = QueuePagePack; // QueuePageGroup or QueuePageComposite; none yet
    QString pageId;
    QString subjectId;
    QString version;
    QString specialize;
};

// The content tables in the order their own objects and listed entries are
// taken: a later table's own object wins, an earlier table's entry keeps its
// position.
constexpr int kContentOrder[] = {ObjectKindSubject, ObjectKindFamily, ObjectKindFolder, ObjectKindImage};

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

    void TakePage(const Row& row, const QString& pageId);
    void TakeOrder(const Row& row);
    void TakePart(const Row& row);
    // The record once every row is in.
    void Finish(ImageOps& images);

private:
    void TakeOwnObjects(ImageOps& images);
    void TakeListed(QueuePageContent& listedContent, bool& isCollage) const;
};

int OrderKindOf(const Row& row) {
    if (row.Has(oPreOrderID))
        return QueueOrderPreOrder;
    switch (row.Int(oOrderSource)) {
    case 1:
    case 2:
        return QueueOrderOnline;
    case 3:
    case 4:
        return QueueOrderStudio;
    default:
        return QueueOrderOther;
    }
}

void PageFold::TakePage(const Row& row, const QString& pageId) {
    QueuePageRecord& r = record;
    found = true;
    r.PageId = pageId;
    r.PageIdNumber = pageId.toInt();
    r.QueueId = row.Id(pQueueID);
    r.Layout = row.Text(pLayout);
    r.Item = row.Text(pItem);
    held = row.Int(pIsHeld) != 0;
    hasComponent = row.Has(pOrderComponentID);
    // The day the page was made, unless its order has a date.
    r.Date = row.Date(pCreated);
}

void PageFold::TakeOrder(const Row& row) {
    QueuePageRecord& r = record;
    r.PackageCode = row.Text(oPackageCode);
    r.PackageName = row.Text(oPackageName);
    r.ProductCode = row.Text(oProductCode);
    r.ProductDescription = row.Text(oProductDescription);
    productTarget = row.Int(oProductTarget);
    r.OrderKind = OrderKindOf(row);
    if (row.Has(oPreOrderID))
        r.PreOrderSetId = row.Id(oPreOrderSetID);
    r.OrderKey = row.Text(oOrderKey);
    ordered = row.Has(oOrderCustomerID);
    r.OrderCustomerId = row.Id(oOrderCustomerID);
    r.DeliveryOptionCode = row.Text(oDeliveryOptionCode);
    r.OrderItemKey = row.Text(oOrderItemKey);
    if (row.Has(oOrderDate))
        r.Date = row.Date(oOrderDate);
    r.PrinterId = row.Id(oPrinterID);
    r.PrinterFamilyId = row.Id(oPrinterFamilyID);
}

bool IsDoneStatus(const Row& row, unsigned status) {
    return row.Has(status) && row.Int(status) == QueuePageStatusDone;
}

void PageFold::TakePart(const Row& row) {
    QueuePageRecord& r = record;
    const int part = row.Int(tKind);
    switch (part) {
    case PartOwner:
        ownerCustomerId = row.Id(tId1);
        if (row.Has(tId2))
            r.Owner = ObjectRef(ObjectKindTicket, row.Id(tId2));
        else if (row.Has(tId3))
            r.Owner = ObjectRef(ObjectKindSubject, row.Id(tId3));
        else if (row.Has(tId4))
            r.Owner = ObjectRef(ObjectKindFamily, row.Id(tId4));
        else if (row.Has(tId5))
            r.Owner = ObjectRef(ObjectKindFolder, row.Id(tId5));
        break;
    case PartPrinter:
        hasPrinter = true;
        r.Copies = row.Int(tN1);
        printerDone = IsDoneStatus(row, tN2);
        break;
    case PartDigital:
        hasDigital = true;
        digitalDone = IsDoneStatus(row, tN4);
        if (row.Has(tN2) && row.Has(tN3))
            r.Digital = DigitalOutput{DigitalOutputBySize, 0, row.Int(tN2), row.Int(tN3), row.Text(tT1)};
        else if (row.Has(tN1))
            r.Digital = DigitalOutput{DigitalOutputByDpi, row.Int(tN1), 0, 0, row.Text(tT1)};
        break;
    case PartSheet:
        hasSheet = true;
        break;
    case PartGroup:
    case PartComposite:
        // A page with both rows prints its group page.
        if (shown.type != QueuePageGroup)
            shown = ShownPage{part == PartGroup ? QueuePageGroup : QueuePageComposite, row.Id(tId1), row.Id(tId2),
                              row.Text(tT1), row.Text(tT2)};
        break;
    case PartPageText:
        // The page's own texts win over its order item's.
        r.Texts[row.Text(tT1)] = row.Text(tT2);
        break;
    case PartItemText:
        r.Texts.emplace(row.Text(tT1), row.Text(tT2));
        break;
    default:
        if (const int kind = ContentKindOf(part))
            content.push_back(ReadContentRow(row, kind));
        break;
    }
}

void PageFold::TakeOwnObjects(ImageOps& images) {
    QueuePageRecord& r = record;
    for (const int kind : kContentOrder) {
        for (const ContentRow& row : content) {
            if (row.kind != kind || !row.IsOwn())
                continue;
            r.Object = ObjectRef(kind, row.object);
            if (kind == ObjectKindImage)
                continue;
            r.Pose = row.pose;
            r.View = row.view;
            r.BackgroundId = row.backgroundId;
            if (kind == ObjectKindSubject) {
                r.ImageId = row.imageId;
            } else if (kind == ObjectKindFamily) {
                // A family-images product shows only images matched to the
                // family (never an empty id: no match list is read for it).
                if (productTarget != kProductTargetFamilyImages ||
                    (!row.imageId.isEmpty() && images.GetFamilyMatchedImages(row.object).contains(row.imageId)))
                    r.ImageId = row.imageId;
            } else if (productTarget == kProductTargetFolderImage ||
                       (!row.imageId.isEmpty() && images.GetFolderMatchedImages(row.object).contains(row.imageId))) {
                r.ImageId = row.imageId;
            }
        }
    }
}

void PageFold::TakeListed(QueuePageContent& listedContent, bool& isCollage) const {
    // A page laid out on a sheet shows no listed content, nor does a page
    // whose every image row is its own image.
    if (hasSheet)
        return;
    bool imageRows = false;
    bool otherImageRows = false;
    for (const ContentRow& row : content) {
        if (row.kind == ObjectKindImage) {
            imageRows = true;
            otherImageRows = otherImageRows || !row.IsOwn();
        }
    }
    if (imageRows && !otherImageRows)
        return;

    // Entries by position; a position a later table repeats is taken once.
    std::vector<std::pair<int, const ContentRow*>> listed;
    int markerKind = ObjectKindNone; // an emptied list's table
    bool listedImages = false;       // an image row that is not the own object
    for (const int kind : kContentOrder) {
        for (const ContentRow& row : content) {
            if (row.kind != kind || !row.IsListed())
                continue;
            if (row.hasSequence) {
                const auto taken = std::find_if(listed.begin(), listed.end(),
                                                [&](const auto& entry) { return entry.first == row.sequence; });
                if (row.sequence >= 0 && row.sequence < kMaxListedSequence && taken == listed.end())
                    listed.emplace_back(row.sequence, &row);
            } else if (row.hasDefault && row.isDefault == 0) {
                markerKind = kind;
            }
            if (kind == ObjectKindImage)
                listedImages = true;
        }
    }
    if (!listed.empty()) {
        std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        listedContent.kind = listed.front().second->kind;
        listedContent.keys.clear();
        for (const auto& entry : listed) {
            while (listedContent.keys.size() < entry.first)
                listedContent.keys.append(QString());
            listedContent.keys.append(entry.second->object);
        }
    } else if (markerKind != ObjectKindNone) {
        listedContent.kind = markerKind;
    } else if (listedImages) {
        listedContent.kind = ObjectKindImage;
    }
    isCollage = !listed.empty() || markerKind != ObjectKindNone || listedImages;
}

void PageFold::Finish(ImageOps& images) {
    QueuePageRecord& r = record;
    r.CustomerId = ordered ? r.OrderCustomerId : ownerCustomerId;
    // The printer's status decides when the page has a printer row.
    const bool done = hasPrinter ? printerDone : digitalDone;
    r.Flags = (held ? QueuePageHeld : 0) | (done ? QueuePageDone : 0);
    const bool digitalBySize = r.Digital.Kind == DigitalOutputBySize;

    if (shown.type != QueuePagePack) {
        if (shown.type == QueuePageGroup)
            r.GroupPageId = shown.pageId;
        else
            r.CompositePageId = shown.pageId;
        r.Version = shown.version;
        r.Specialize = shown.specialize;
        r.Featured = ObjectRef(ObjectKindSubject, shown.subjectId);
        r.Object = r.Featured;
        r.PageType = digitalBySize ? QueuePageImage : shown.type;
        return;
    }

    TakeOwnObjects(images);
    bool isCollage = false;
    TakeListed(r.Content, isCollage);
    if (digitalBySize)
        r.PageType = QueuePageImage;
    else if (isCollage)
        r.PageType = QueuePageCollage;
    else
        r.PageType = QueuePagePack;
}

// Announces a delivery code, printer or printer family met for the first time
// since the reset.
void AnnounceFirstMet(const Row& row, QueueStoreState& state, const StoreContext& context) {
    if (row.Has(oDeliveryOptionCode)) {
        const QString code = row.Text(oDeliveryOptionCode);
        if (state.deliveryCodes.insert(code).second) {
            OrderDeliveryCodeEvent event(code);
            context.FireEvent(event);
        }
    }
    if (row.Has(oPrinterID)) {
        const QString id = row.Id(oPrinterID);
        if (!state.printers.count(id)) {
            const QString name = row.Text(oPrinterName);
            state.printers.emplace(id, name);
            ProductPrinterEvent event(id, name);
            context.FireEvent(event);
        }
    }
    if (row.Has(oPrinterFamilyID)) {
        const QString id = row.Id(oPrinterFamilyID);
        if (!state.printerFamilies.count(id)) {
            const QString name = row.Text(oPrinterFamilyName);
            state.printerFamilies.emplace(id, name);
            ProductPrinterFamilyEvent event(id, name);
            context.FireEvent(event);
        }
    }
}

// How the statements of a load pick its pages, and their parameters for
// one condition.
struct PageSet {
    PageSelection selection = PageSelection::Range;
    std::vector<sql::Value> parameters;
};

// A single page as asked for, its id bound as given; a batch by the range
// or the list of its ids.
PageSet PageSetOf(const IdList& pageIds, const std::vector<quint32>& numbers) {
    PageSet set;
    if (pageIds.size() == 1) {
        set.parameters = {IdOrNull(pageIds.front()), IdOrNull(pageIds.front())};
        return set;
    }
    if (numbers.empty()) {
        set.parameters = {sql::Value(1u), sql::Value(0u)}; // no page
        return set;
    }
    const auto [low, high] = std::minmax_element(numbers.begin(), numbers.end());
    const qint64 span = qint64(*high) - qint64(*low) + 1;
    if (span <= kRangeIdsPerPage * qint64(numbers.size())) {
        set.parameters = {sql::Value(*low), sql::Value(*high)};
        return set;
    }
    QByteArray list = "[";
    for (const quint32 number : numbers) {
        if (list.size() > 1)
            list += ',';
        list += QByteArray::number(number);
    }
    list += ']';
    set.selection = PageSelection::List;
    set.parameters = {sql::Value::FromAnsi(list)};
    return set;
}

void BindPageSet(sql::PreparedStmt& statement, const PageSet& set, int conditions) {
    int index = 0;
    for (int i = 0; i < conditions; ++i)
        for (const sql::Value& parameter : set.parameters)
            statement.BindValue(index++, parameter);
}

} // namespace

QueuePageRecord& QueueStore::LoadQueuePage(const QString& pageId) {
    auto cached = m_queues.pages.find(pageId);
    if (cached != m_queues.pages.end())
        return cached->second;

    IdList batch{pageId};
    const auto found = m_queues.foundPagePositions.find(pageId);
    if (found != m_queues.foundPagePositions.end()) {
        // The page is one of the pages found last: load it with those after it.
        for (int i = found->second + 1; i < m_queues.foundPages.size() && batch.size() < kPageBatch; ++i) {
            const QString& id = m_queues.foundPages.at(i);
            if (!id.isEmpty() && !m_queues.pages.count(id))
                batch.append(id);
        }
    }
    LoadQueuePages(batch);
    return m_queues.pages[pageId];
}

void QueueStore::LoadQueuePages(const IdList& pageIds) {
    const bool single = pageIds.size() == 1;

    // A batch's pages by their numbers; an id that is no number names no page.
    std::vector<PageFold> folds(static_cast<std::size_t>(pageIds.size()));
    std::vector<quint32> numbers;
    QHash<quint32, int> positions;
    if (!single) {
        numbers.reserve(static_cast<std::size_t>(pageIds.size()));
        for (int i = 0; i < pageIds.size(); ++i) {
            bool isNumber = false;
            const quint32 number = pageIds.at(i).toUInt(&isNumber);
            if (isNumber) {
                numbers.push_back(number);
                positions.insert(number, i);
            }
        }
    }
    // The fold of a row's page; a single page takes every row, whatever the
    // spelling of the id it was asked by.
    const auto foldOf = [&](const Row& row, unsigned pageColumn) -> PageFold* {
        if (single)
            return &folds.front();
        const auto found = positions.constFind(row.Number(pageColumn));
        return found == positions.constEnd() ? nullptr : &folds[static_cast<std::size_t>(*found)];
    };
    const PageSet set = PageSetOf(pageIds, numbers);

    // Each statement's rows in turn, each row to its page's fold.
    const auto read = [&](StatementKind kind, int conditions, unsigned pageColumn, const auto& take) {
        auto statement = m_statements->Prepare(Statement(kind, set.selection));
        BindPageSet(*statement, set, conditions);
        auto rows = statement->Execute();
        const Row row(*rows);
        while (rows->Next())
            if (PageFold* fold = foldOf(row, pageColumn))
                take(row, *fold);
    };
    bool anyComponent = false;
    read(PageRows, 1, pPageID, [&](const Row& row, PageFold& fold) {
        fold.TakePage(row, pageIds.at(static_cast<int>(&fold - folds.data())));
        anyComponent = anyComponent || fold.hasComponent;
    });
    // Most pages are made without an order: their batch needs no order rows.
    if (anyComponent) {
        read(OrderRows, 1, oPageID, [&](const Row& row, PageFold& fold) {
            if (!fold.found)
                return;
            AnnounceFirstMet(row, m_queues, m_context);
            fold.TakeOrder(row);
        });
    }
    // Item texts only where there are items.
    const int partSources = anyComponent ? kPartSourceCount : kPartSourceCount - 1;
    read(anyComponent ? PartRowsWithItemTexts : PartRows, partSources, tPageID, [](const Row& row, PageFold& fold) {
        if (fold.found)
            fold.TakePart(row);
    });

    // Found pages mostly come in id order: each goes in after the one before.
    auto next = m_queues.pages.end();
    for (int i = 0; i < pageIds.size(); ++i) {
        PageFold& fold = folds[static_cast<std::size_t>(i)];
        if (fold.found)
            fold.Finish(m_context.Images());
        next = std::next(m_queues.pages.insert_or_assign(next, pageIds.at(i), std::move(fold.record)));
    }
}
