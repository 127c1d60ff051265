// The page record loader. One statement reads a page with every row it
// joins (owner, outputs, content, composite or group, order, package,
// product, printer) and its texts, grouped per page with no length limit and
// escaped whole, so that any character in a name or value comes back. The
// pages found by the last FindQueuePages are loaded many at a time with the
// same statement, each record the same as a single page's.
#include "document/queues/QueueStore.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/images/ImageOps.h"
#include "document/queues/QueueEvents.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

#include <QHash>

#include <array>
#include <map>

using storesql::IdOrNull;

namespace {

// The columns of the page statement, in select order.
enum Column : int {
    cQueueID,
    cCreated,
    cLayout,
    cItem,
    cIsHeld,
    cPrinterPage,
    cCopiesRequired,
    cPrinterStatus,
    cDigitalPage,
    cDPI,
    cSize1,
    cSize2,
    cEmail,
    cDigitalStatus,
    cPackageCode,
    cPackageName,
    cProductCode,
    cProductDescription,
    cProductTarget,
    cOrderSource,
    cPreOrderID,
    cPreOrderSetID,
    cOrderKey,
    cOrderCustomerID,
    cOrderDate,
    cDeliveryOptionCode,
    cOrderItemKey,
    cOwnerCustomerID,
    cOwnerTicketID,
    cOwnerSubjectID,
    cOwnerFamilyID,
    cOwnerFolderID,
    cSubjectsPage,
    cSubjectsSequence,
    cSubjectID,
    cSubjectsPose,
    cSubjectsView,
    cSubjectsImageID,
    cSubjectsBackgroundID,
    cFamiliesPage,
    cFamiliesSequence,
    cFamilyID,
    cFamiliesPose,
    cFamiliesView,
    cFamiliesImageID,
    cFamiliesBackgroundID,
    cFoldersPage,
    cFoldersSequence,
    cFolderID,
    cFoldersPose,
    cFoldersView,
    cFoldersImageID,
    cFoldersBackgroundID,
    cImagesPage,
    cImagesSequence,
    cImageID,
    cSheetsPage,
    cGroupsPage,
    cGroupPageID,
    cGroupVersion,
    cGroupSpecialize,
    cGroupSubjectID,
    cCompositesPage,
    cCompositePageID,
    cCompositeVersion,
    cCompositeSpecialize,
    cCompositeSubjectID,
    cPrinterID,
    cPrinterName,
    cPrinterFamilyID,
    cPrinterFamilyName,
    cSubjectsIsDefault,
    cFamiliesIsDefault,
    cFoldersIsDefault,
    cImagesIsDefault,
    cPageID,
    cPageTexts,
    cItemTexts,
    kColumnCount
};

const char kPageColumns[] =
        "QueueID,Pages.Created,Layout,Item,IsHeld,"
        "PrinterPages.PackPageID,PrinterPages.CopiesRequired,PrinterPages.Status,"
        "DigitalPages.PackPageID,DigitalPages.DPI,DigitalPages.Size1,DigitalPages.Size2,DigitalPages.Email,"
        "DigitalPages.Status,Packages.Code,Packages.Name,Products.Code,Products.Description,Products.Target,"
        "Orders.Source,PreOrders.PreOrderID,PreOrders.PreOrderSetID,Orders.OrderKey,Orders.CustomerID,"
        "Orders.OrderDate,Orders.DeliveryOptionCode,OrderItems.OrderItemKey,"
        "Owners.CustomerID,Owners.TicketID,Owners.SubjectID,Owners.FamilyID,Owners.FolderID,"
        "ppSubjects.PackPageID,ppSubjects.Sequence,ppSubjects.SubjectID,ppSubjects.Pose,ppSubjects.View,"
        "ppSubjects.ImageID,ppSubjects.BackgroundID,"
        "ppFamilies.PackPageID,ppFamilies.Sequence,ppFamilies.FamilyID,ppFamilies.Pose,ppFamilies.View,"
        "ppFamilies.ImageID,ppFamilies.BackgroundID,"
        "ppFolders.PackPageID,ppFolders.Sequence,ppFolders.FolderID,ppFolders.Pose,ppFolders.View,"
        "ppFolders.ImageID,ppFolders.BackgroundID,"
        "ppImages.PackPageID,ppImages.Sequence,ppImages.ImageID,ppSheets.PackPageID,"
        "ppGroups.PackPageID,ppGroups.GroupPageID,ppGroups.Version,ppGroups.Specialize,ppGroups.SubjectID,"
        "ppComposites.PackPageID,ppComposites.CompositePageID,ppComposites.Version,ppComposites.Specialize,"
        "ppComposites.SubjectID,Printers.PrinterID,Printers.Name,PrinterFamilies.PrinterFamilyID,"
        "PrinterFamilies.Name,ppSubjects.IsDefault,ppFamilies.IsDefault,ppFolders.IsDefault,ppImages.IsDefault,"
        "Pages.PackPageID";

const char kPageFrom[] =
        " FROM PackPages AS Pages LEFT JOIN PageOwners AS Owners USING (PackPageID)"
        " LEFT JOIN PrinterPages USING (PackPageID) LEFT JOIN DigitalPages USING (PackPageID)"
        " LEFT JOIN PackPageImages AS ppImages USING (PackPageID)"
        " LEFT JOIN PackPageSubjects AS ppSubjects USING (PackPageID)"
        " LEFT JOIN PackPageFamilies AS ppFamilies USING (PackPageID)"
        " LEFT JOIN PackPageFolders AS ppFolders USING (PackPageID)"
        " LEFT JOIN PackPageSheets AS ppSheets USING (PackPageID)"
        " LEFT JOIN PackPageGroups AS ppGroups USING (PackPageID)"
        " LEFT JOIN PackPageComposites AS ppComposites USING (PackPageID)"
        " LEFT JOIN OrderComponents AS Components ON Components.OrderComponentID=Pages.OrderComponentID"
        " LEFT JOIN OrderItems USING (OrderItemID) LEFT JOIN Orders USING (OrderID)"
        " LEFT JOIN PreOrders USING (PreOrderID)"
        " LEFT JOIN Packages ON Packages.PackageID=OrderItems.PackageID"
        " LEFT JOIN Products ON Products.ProductID=Components.ProductID"
        " LEFT JOIN Printers ON Printers.PrinterID=Products.ToPrinterID"
        " LEFT JOIN PrinterFamilies ON PrinterFamilies.PrinterFamilyID=Products.ToPrinterFamilyID";

// The grouped texts are not cut at the session's GROUP_CONCAT limit.
const char kNoGroupLimit[] = "SET STATEMENT group_concat_max_len=4294967295 FOR ";

// A text escaped for the grouped texts: "&", ":" and "|" as entities.
QByteArray Escaped(const QByteArray& text) {
    return "REPLACE(REPLACE(REPLACE(" + text + ",'&','&amp;'),':','&colon;'),'|','&upright;')";
}

// The texts of a table, "name:value" joined by "|", each escaped.
QByteArray GroupedTexts(const QByteArray& table, const QByteArray& condition) {
    return "(SELECT GROUP_CONCAT(CONCAT(" + Escaped("Name") + ",':'," + Escaped("IFNULL(Value,'')") +
           ") SEPARATOR '|') FROM " + table + " WHERE " + condition + ")";
}

// Pages loaded by one statement when they come from a list of found pages.
constexpr int kPageBatch = 4096;
// The sizes of the many-page statement: a batch takes the smallest that
// holds it, its unused places bound to NULL. Every place costs the server
// and the client alike, so a few pages never pay for thousands.
constexpr int kBatchSizes[] = {16, 128, 1024, kPageBatch};
// A listed entry at this position or beyond is not shown.
constexpr int kMaxListedSequence = 1000;
constexpr int kProductTargetFamilyImages = 5;
constexpr int kProductTargetFolderImage = 2;

QByteArray PageStatement(const QByteArray& condition) {
    return kNoGroupLimit + ("SELECT " + QByteArray(kPageColumns)) + "," +
           GroupedTexts("PackPageText", "PackPageID=Pages.PackPageID") + "," +
           GroupedTexts("OrderItemText", "OrderItemID=OrderItems.OrderItemID") + kPageFrom + " WHERE Pages.PackPageID" +
           condition;
}

int BatchSizeFor(int pages) {
    for (const int size : kBatchSizes)
        if (pages <= size)
            return size;
    return kPageBatch;
}

// The many-page statement of the size.
const QByteArray& BatchStatement(int size) {
    static const std::map<int, QByteArray> statements = [] {
        std::map<int, QByteArray> texts;
        for (const int each : kBatchSizes)
            texts.emplace(each, PageStatement(" IN (?:" + QByteArray::number(each) + ")"));
        return texts;
    }();
    return statements.at(size);
}

// The current row's columns, each read once.
class PageRow {
public:
    void Read(sql::Result& result) {
        for (int column = 0; column < kColumnCount; ++column)
            m_present[column] = result.Get(static_cast<unsigned>(column), &m_values[column]);
    }
    bool Has(int column) const { return m_present[column]; }
    QString Text(int column) const { return m_present[column] ? m_values[column].ToQString() : QString(); }
    QString Id(int column) const { return m_present[column] ? m_values[column].ToString() : QString(); }
    int Int(int column) const { return m_present[column] ? m_values[column].ToInt() : 0; }
    NullableDate Date(int column) const { return NullableDate(m_values[column].ToVariant()); }

private:
    std::array<sql::Value, kColumnCount> m_values;
    std::array<bool, kColumnCount> m_present{};
};

// The columns of one content table in the page statement.
struct ContentColumns {
    int kind;
    int page;
    int sequence;
    int object;
    int isDefault;
};
constexpr ContentColumns kSubjectColumns{ObjectKindSubject, cSubjectsPage, cSubjectsSequence, cSubjectID,
                                         cSubjectsIsDefault};
constexpr ContentColumns kFamilyColumns{ObjectKindFamily, cFamiliesPage, cFamiliesSequence, cFamilyID,
                                        cFamiliesIsDefault};
constexpr ContentColumns kFolderColumns{ObjectKindFolder, cFoldersPage, cFoldersSequence, cFolderID, cFoldersIsDefault};
constexpr ContentColumns kImageColumns{ObjectKindImage, cImagesPage, cImagesSequence, cImageID, cImagesIsDefault};

bool IsOwnRow(const PageRow& row, const ContentColumns& table) {
    return row.Has(table.page) && row.Has(table.object) && !row.Has(table.sequence);
}

// A row of the listed content or its marker: not the page's own object row,
// also when that row names no object.
bool IsListedRow(const PageRow& row, const ContentColumns& table) {
    const bool ownWithoutObject = row.Has(table.isDefault) && row.Int(table.isDefault) == 1;
    return row.Has(table.page) && !IsOwnRow(row, table) && !ownWithoutObject;
}

// A page's record while its rows are folded in.
struct PageFold {
    QueuePageRecord record;
    // Listed entries by position (kind and id); a position repeated by the
    // rows other content tables multiply it with is taken once.
    std::map<int, ObjectRef> listed;
    int markerKind = ObjectKindNone; // an emptied list's table
    bool listedImages = false;       // an image row that is not the own object
    bool groupOrComposite = false;
    int groupOrCompositeType = QueuePagePack;
    bool digitalBySize = false;
    bool textsTaken = false;

    void TakeListed(const PageRow& row, const ContentColumns& table) {
        if (row.Has(table.sequence)) {
            const int sequence = row.Int(table.sequence);
            if (sequence >= 0 && sequence < kMaxListedSequence)
                listed.emplace(sequence, ObjectRef(table.kind, row.Id(table.object)));
        } else if (row.Has(table.isDefault) && row.Int(table.isDefault) == 0) {
            markerKind = table.kind;
        }
        if (table.kind == ObjectKindImage)
            listedImages = true;
    }

    // The page type and listed content once every row is in.
    void Finish() {
        QueuePageContent& content = record.Content;
        if (!listed.empty()) {
            content.kind = listed.begin()->second.kind;
            content.keys.clear();
            for (const auto& entry : listed) {
                while (content.keys.size() < entry.first)
                    content.keys.append(QString());
                content.keys.append(entry.second.key);
            }
        } else if (markerKind != ObjectKindNone) {
            content.kind = markerKind;
        } else if (listedImages) {
            content.kind = ObjectKindImage;
        }
        const bool isCollage = !listed.empty() || markerKind != ObjectKindNone || listedImages;
        if (digitalBySize)
            record.PageType = QueuePageImage;
        else if (groupOrComposite)
            record.PageType = groupOrCompositeType;
        else if (isCollage)
            record.PageType = QueuePageCollage;
        else
            record.PageType = QueuePagePack;
    }
};

int OrderKindOf(const PageRow& row) {
    if (row.Has(cPreOrderID))
        return QueueOrderPreOrder;
    switch (row.Int(cOrderSource)) {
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

ObjectRef OwnerOf(const PageRow& row) {
    if (row.Has(cOwnerTicketID))
        return ObjectRef(ObjectKindTicket, row.Id(cOwnerTicketID));
    if (row.Has(cOwnerSubjectID))
        return ObjectRef(ObjectKindSubject, row.Id(cOwnerSubjectID));
    if (row.Has(cOwnerFamilyID))
        return ObjectRef(ObjectKindFamily, row.Id(cOwnerFamilyID));
    if (row.Has(cOwnerFolderID))
        return ObjectRef(ObjectKindFolder, row.Id(cOwnerFolderID));
    return {};
}

bool IsDoneStatus(const PageRow& row, int status) {
    return row.Has(status) && row.Int(status) == QueuePageStatusDone;
}

// The fields every row of a page carries alike.
void TakePageFields(const PageRow& row, const QString& pageId, QueuePageRecord& r) {
    r.PageId = pageId;
    r.QueueId = row.Id(cQueueID);
    r.PageIdNumber = pageId.toInt();
    if (row.Has(cPrinterPage))
        r.Copies = row.Int(cCopiesRequired);
    if (row.Has(cDigitalPage) && row.Has(cDPI))
        r.Digital = DigitalOutput{DigitalOutputByDpi, row.Int(cDPI), 0, 0, row.Text(cEmail)};
    if (row.Has(cOrderCustomerID))
        r.CustomerId = row.Id(cOrderCustomerID);
    else
        r.CustomerId = row.Id(cOwnerCustomerID);
    r.Owner = OwnerOf(row);
    r.PackageCode = row.Text(cPackageCode);
    r.PackageName = row.Text(cPackageName);
    r.ProductCode = row.Text(cProductCode);
    r.ProductDescription = row.Text(cProductDescription);
    r.Layout = row.Text(cLayout);
    r.Item = row.Text(cItem);
    const bool held = row.Has(cIsHeld) && row.Int(cIsHeld) != 0;
    // The printer's status decides when the page has a printer row.
    const bool done = row.Has(cPrinterPage) ? IsDoneStatus(row, cPrinterStatus) : IsDoneStatus(row, cDigitalStatus);
    r.Flags = (held ? QueuePageHeld : 0) | (done ? QueuePageDone : 0);
    r.OrderKind = OrderKindOf(row);
    if (row.Has(cPreOrderID))
        r.PreOrderSetId = row.Id(cPreOrderSetID);
    r.OrderKey = row.Text(cOrderKey);
    r.OrderCustomerId = row.Id(cOrderCustomerID);
    r.DeliveryOptionCode = row.Text(cDeliveryOptionCode);
    r.OrderItemKey = row.Text(cOrderItemKey);
    // The order's date; a page made without an order has the day it was made.
    r.Date = row.Has(cOrderDate) ? row.Date(cOrderDate) : row.Date(cCreated);
    r.PrinterId = row.Id(cPrinterID);
    r.PrinterFamilyId = row.Id(cPrinterFamilyID);
}

QString Unescaped(QString text) {
    return text.replace(QLatin1String("&upright;"), QLatin1String("|"))
            .replace(QLatin1String("&colon;"), QLatin1String(":"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// Adds the grouped texts "name:value|..." (escaped) that the record has no
// text of that name for; a part without ":" is no text.
void TakeTexts(const QString& grouped, OrderItemTexts& texts) {
    if (grouped.isEmpty())
        return;
    for (const QStringRef& part : grouped.splitRef(QLatin1Char('|'))) {
        const int colon = part.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        texts.emplace(Unescaped(part.left(colon).toString()), Unescaped(part.mid(colon + 1).toString()));
    }
}

void FoldPageRow(const PageRow& row, const QString& pageId, PageFold& fold, ImageOps& images) {
    QueuePageRecord& r = fold.record;
    TakePageFields(row, pageId, r);

    if (row.Has(cDigitalPage) && row.Has(cSize1) && row.Has(cSize2)) {
        fold.digitalBySize = true;
        r.Digital = DigitalOutput{DigitalOutputBySize, 0, row.Int(cSize1), row.Int(cSize2), row.Text(cEmail)};
    }

    if (row.Has(cGroupsPage) || row.Has(cCompositesPage)) {
        const bool group = row.Has(cGroupsPage);
        fold.groupOrComposite = true;
        fold.groupOrCompositeType = group ? QueuePageGroup : QueuePageComposite;
        if (group)
            r.GroupPageId = row.Id(cGroupPageID);
        else
            r.CompositePageId = row.Id(cCompositePageID);
        r.Version = row.Text(group ? cGroupVersion : cCompositeVersion);
        r.Specialize = row.Text(group ? cGroupSpecialize : cCompositeSpecialize);
        r.Featured = ObjectRef(ObjectKindSubject, row.Id(group ? cGroupSubjectID : cCompositeSubjectID));
        r.Object = r.Featured;
        return;
    }

    const int target = row.Int(cProductTarget);
    if (IsOwnRow(row, kSubjectColumns)) {
        r.Object = ObjectRef(ObjectKindSubject, row.Id(cSubjectID));
        r.Pose = row.Text(cSubjectsPose);
        r.View = row.Text(cSubjectsView);
        r.ImageId = row.Id(cSubjectsImageID);
        r.BackgroundId = row.Id(cSubjectsBackgroundID);
    }
    if (IsOwnRow(row, kFamilyColumns)) {
        r.Object = ObjectRef(ObjectKindFamily, row.Id(cFamilyID));
        r.Pose = row.Text(cFamiliesPose);
        r.View = row.Text(cFamiliesView);
        r.BackgroundId = row.Id(cFamiliesBackgroundID);
        const QString imageId = row.Id(cFamiliesImageID);
        // A family-images product shows only images matched to the family
        // (never an empty id: no match list is read for it).
        if (target != kProductTargetFamilyImages ||
            (!imageId.isEmpty() && images.GetFamilyMatchedImages(r.Object.key).contains(imageId)))
            r.ImageId = imageId;
    }
    if (IsOwnRow(row, kFolderColumns)) {
        r.Object = ObjectRef(ObjectKindFolder, row.Id(cFolderID));
        r.Pose = row.Text(cFoldersPose);
        r.View = row.Text(cFoldersView);
        r.BackgroundId = row.Id(cFoldersBackgroundID);
        const QString imageId = row.Id(cFoldersImageID);
        if (target == kProductTargetFolderImage ||
            (!imageId.isEmpty() && images.GetFolderMatchedImages(r.Object.key).contains(imageId)))
            r.ImageId = imageId;
    }
    if (IsOwnRow(row, kImageColumns)) {
        r.Object = ObjectRef(ObjectKindImage, row.Id(cImageID));
        return;
    }

    // A page laid out on a sheet shows no listed content.
    if (row.Has(cSheetsPage))
        return;
    for (const ContentColumns* table : {&kSubjectColumns, &kFamilyColumns, &kFolderColumns, &kImageColumns}) {
        if (IsListedRow(row, *table))
            fold.TakeListed(row, *table);
    }
}

// Announces a delivery code, printer or printer family met for the first time
// since the reset.
void AnnounceFirstMet(const PageRow& row, QueueStoreState& state, const StoreContext& context) {
    if (row.Has(cDeliveryOptionCode)) {
        const QString code = row.Text(cDeliveryOptionCode);
        if (state.deliveryCodes.insert(code).second) {
            OrderDeliveryCodeEvent event(code);
            context.FireEvent(event);
        }
    }
    if (row.Has(cPrinterID)) {
        const QString id = row.Id(cPrinterID);
        if (!state.printers.count(id)) {
            const QString name = row.Text(cPrinterName);
            state.printers.emplace(id, name);
            ProductPrinterEvent event(id, name);
            context.FireEvent(event);
        }
    }
    if (row.Has(cPrinterFamilyID)) {
        const QString id = row.Id(cPrinterFamilyID);
        if (!state.printerFamilies.count(id)) {
            const QString name = row.Text(cPrinterFamilyName);
            state.printerFamilies.emplace(id, name);
            ProductPrinterFamilyEvent event(id, name);
            context.FireEvent(event);
        }
    }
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
    static const QByteArray singleStatement = PageStatement("=?");
    const bool single = pageIds.size() == 1;

    std::vector<PageFold> folds(static_cast<std::size_t>(pageIds.size()));
    QHash<QString, int> positions;
    for (int i = 0; i < pageIds.size(); ++i)
        positions.insert(pageIds.at(i), i);
    // The fold of a row's page; a single page takes every row, whatever the
    // spelling of the id it was asked by.
    const auto foldOf = [&](const QString& pageId) -> PageFold* {
        if (single)
            return &folds.front();
        const auto found = positions.constFind(pageId);
        return found == positions.constEnd() ? nullptr : &folds[static_cast<std::size_t>(*found)];
    };

    const int count = single ? 1 : BatchSizeFor(pageIds.size());
    auto pages = m_statements->Prepare(single ? singleStatement : BatchStatement(count));
    for (int i = 0; i < count; ++i)
        pages->BindValue(i, i < pageIds.size() ? IdOrNull(pageIds.at(i)) : sql::Value());
    auto rows = pages->Execute();
    PageRow row;
    while (rows->Next()) {
        row.Read(*rows);
        PageFold* fold = foldOf(row.Id(cPageID));
        if (!fold)
            continue;
        AnnounceFirstMet(row, m_queues, m_context);
        // Every row of a page carries its texts: the page's own win over
        // its order item's.
        if (!fold->textsTaken) {
            TakeTexts(row.Text(cPageTexts), fold->record.Texts);
            TakeTexts(row.Text(cItemTexts), fold->record.Texts);
            fold->textsTaken = true;
        }
        FoldPageRow(row, pageIds.at(static_cast<int>(fold - folds.data())), *fold, m_context.Images());
    }

    for (int i = 0; i < pageIds.size(); ++i) {
        PageFold& fold = folds[static_cast<std::size_t>(i)];
        if (!fold.record.PageId.isEmpty())
            fold.Finish();
        m_queues.pages[pageIds.at(i)] = std::move(fold.record);
    }
}
