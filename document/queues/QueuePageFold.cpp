/*
 * Folds the rows that several statements return for one queue page into a single record. The
 * page's own row must come before its order's, because an order date replaces the creation date
 * set first. Simple columns go straight into the record, while content rows and a few flags wait
 * in the fold. Finish then settles what depends on several rows at once: customer, done state,
 * page type, own object and listed content. Image matches are looked up through ImageOps only at
 * that last step.
 */
#include "document/queues/QueuePageFold.h"

#include "document/images/ImageOps.h"
#include "document/queues/QueuePageStatements.h"

#include <algorithm>

namespace queuepage {

namespace {

// Both values are compared with the order row's product target, in opposite directions: 5 makes a
// family's image pass a match check, 2 frees a folder's image from one.
constexpr int kProductTargetFamilyImages = 5;
constexpr int kProductTargetFolderImage = 2;
// Content rows a page makes room for at its first: an own object and a
// short list without growing.
constexpr std::size_t kContentRowsReserved = 4;

// Int gives 0 for a NULL column, so the two Has flags are kept beside the numbers. Without them a
// NULL IsDefault would pass for an emptied list's marker and a missing sequence for position 0.
// Image rows leave the other ids and texts empty.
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

// TakePart uses the result as a condition, so ObjectKindNone has to be zero for rows of unknown
// kinds to be skipped.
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

int OwnerKindOf(int column) {
    switch (column) {
    case OwnerTicket:
        return ObjectKindTicket;
    case OwnerSubject:
        return ObjectKindSubject;
    case OwnerFamily:
        return ObjectKindFamily;
    case OwnerFolder:
        return ObjectKindFolder;
    default:
        return ObjectKindNone;
    }
}

// The content tables in the order their own objects and listed entries are
// taken: a later table's own object wins, an earlier table's entry keeps its
// position.
constexpr int kContentOrder[] = {ObjectKindSubject, ObjectKindFamily, ObjectKindFolder, ObjectKindImage};

// A pre-order id decides before the source is looked at; a NULL source reads as 0 and ends up as
// QueueOrderOther.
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

// A NULL status is not done, whatever number means done, since Int alone would read it as 0.
bool IsDoneStatus(const Row& row, unsigned status) {
    return row.Has(status) && row.Int(status) == QueuePageStatusDone;
}

} // namespace

// The loader hands order and part rows to a fold, and calls Finish, only once found is set here.
// hasComponent tells it whether the batch needs order rows and item texts.
void PageFold::TakePage(const Row& row, const QString& pageId, int pageIdNumber) {
    QueuePageRecord& r = record;
    found = true;
    r.PageId = pageId;
    r.PageIdNumber = pageIdNumber;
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
    // An order row without a customer id does not count as ordered, and Finish then falls back to
    // the owner's customer.
    ordered = row.Has(oOrderCustomerID);
    r.OrderCustomerId = row.Id(oOrderCustomerID);
    r.DeliveryOptionCode = row.Text(oDeliveryOptionCode);
    r.OrderItemKey = row.Text(oOrderItemKey);
    if (row.Has(oOrderDate))
        r.Date = row.Date(oOrderDate);
    r.PrinterId = row.Id(oPrinterID);
    r.PrinterFamilyId = row.Id(oPrinterFamilyID);
}

// The shared columns change meaning with the row's kind: tN1 is the copies in a printer row, the
// owner's kind in an owner row and the dpi in a digital row.
void PageFold::TakePart(const Row& row) {
    QueuePageRecord& r = record;
    const int part = row.Int(tKind);
    switch (part) {
    case PartOwner:
        ownerCustomerId = row.Id(tId1);
        if (const int kind = OwnerKindOf(row.Int(tN1)))
            r.Owner = ObjectRef(kind, row.Id(tId2));
        break;
    case PartPrinter:
        hasPrinter = true;
        r.Copies = row.Int(tN1);
        printerDone = IsDoneStatus(row, tN2);
        break;
    case PartDigital:
        hasDigital = true;
        digitalDone = IsDoneStatus(row, tN4);
        // A size needs both numbers and wins over a dpi. With tN1 300, tN2 800 and tN3 NULL the
        // output is by dpi, at 300.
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
        // emplace keeps a text already there, while a page text assigns over it, so both kinds of
        // row may come in either order.
        r.Texts.emplace(row.Text(tT1), row.Text(tT2));
        break;
    default:
        if (const int kind = ContentKindOf(part)) {
            if (content.empty())
                content.reserve(kContentRowsReserved);
            content.push_back(ReadContentRow(row, kind));
        }
        break;
    }
}

// Later kinds overwrite earlier ones, but an own image row replaces only Object: with a subject
// row beside it, pose, view, background and ImageId stay the subject's. ImageId also keeps its
// earlier value when a later kind's check refuses its image.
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
                    (!row.imageId.isEmpty() &&
                     images.Matching().GetFamilyMatchedImages(row.object).contains(row.imageId)))
                    r.ImageId = row.imageId;
            } else if (productTarget == kProductTargetFolderImage ||
                       (!row.imageId.isEmpty() &&
                        images.Matching().GetFolderMatchedImages(row.object).contains(row.imageId))) {
                // Product target 2 takes the folder's image unchecked, even an empty id; other
                // targets need a match.
                r.ImageId = row.imageId;
            }
        }
    }
}

// An early return leaves both outputs untouched, so the caller sets isCollage to false first.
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
    // This ends the whole listing: subjects, families or folders listed beside such image rows are
    // not shown either.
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
                // The upper bound also limits the padding below, where one huge position would
                // otherwise append that many empty keys.
                if (row.sequence >= 0 && row.sequence < kMaxListedSequence && taken == listed.end())
                    listed.emplace_back(row.sequence, &row);
            } else if (row.hasDefault && row.isDefault == 0) {
                markerKind = kind;
            }
            // Counts even when the row's position was refused or already taken, so the page still
            // becomes a collage.
            if (kind == ObjectKindImage)
                listedImages = true;
        }
    }
    if (!listed.empty()) {
        std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        listedContent.kind = listed.front().second->kind;
        listedContent.keys.clear();
        for (const auto& entry : listed) {
            // Gaps become empty keys so that an index stays a position: A at 0 and D at 3 give A,
            // empty, empty, D. WriteContent skips empty keys in turn, and SetQueuePageExtraContent
            // appends at the key count, here 4.
            while (listedContent.keys.size() < entry.first)
                listedContent.keys.append(QString());
            listedContent.keys.append(entry.second->object);
        }
    } else if (markerKind != ObjectKindNone) {
        // The kind is kept without keys, so that a later WriteContent knows which table holds the
        // marker to delete.
        listedContent.kind = markerKind;
    } else if (listedImages) {
        listedContent.kind = ObjectKindImage;
    }
    isCollage = !listed.empty() || markerKind != ObjectKindNone || listedImages;
}

// Call it once, after the last row. A printer row that is not done keeps the page not done even if
// its digital row is.
void PageFold::Finish(ImageOps& images) {
    QueuePageRecord& r = record;
    r.CustomerId = ordered ? r.OrderCustomerId : ownerCustomerId;
    // The printer's status decides when the page has a printer row.
    const bool done = hasPrinter ? printerDone : digitalDone;
    r.Flags = (held ? QueuePageHeld : 0) | (done ? QueuePageDone : 0);
    const bool digitalBySize = r.Digital.Kind == DigitalOutputBySize;

    // QueuePagePack here means that no group or composite row came in. Otherwise the shown subject
    // becomes the object and the collected content rows are ignored.
    if (shown.type != QueuePagePack) {
        if (shown.type == QueuePageGroup)
            r.GroupPageId = shown.pageId;
        else
            r.CompositePageId = shown.pageId;
        r.Version = shown.version;
        r.Specialize = shown.specialize;
        r.Featured = ObjectRef(ObjectKindSubject, shown.subjectId);
        r.Object = r.Featured;
        // An output by size changes only the type; the group or composite id set above stays.
        r.PageType = digitalBySize ? QueuePageImage : shown.type;
        return;
    }

    TakeOwnObjects(images);
    bool isCollage = false;
    // Runs for a page with output by size too, so its record has the listed content although its
    // type is QueuePageImage.
    TakeListed(r.Content, isCollage);
    if (digitalBySize)
        r.PageType = QueuePageImage;
    else if (isCollage)
        r.PageType = QueuePageCollage;
    else
        r.PageType = QueuePagePack;
}

} // namespace queuepage
