#pragma once
// A queue page as loaded: where it is filed, what it prints, who owns it,
// its outputs, the order it was made for, its texts and its state.
#include "document/ObjectRef.h"
#include "document/orders/OrderRecords.h"
#include "platform/NullableDate.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a queue page prints.
enum QueuePageType : int {
    QueuePagePack = -1,     // a pack layout showing one object
    QueuePageCollage = 2,   // a layout showing the listed content
    QueuePageGroup = 4,     // a group page
    QueuePageComposite = 5, // a composite page
    QueuePageImage = 6,     // an image delivered digitally by size
};

// Bits of QueuePageRecord::Flags.
enum QueuePageFlag : int {
    QueuePageHeld = 1,
    QueuePageDone = 2,
};

// The Status of a page's printer and digital rows.
enum QueuePageStatus : int {
    QueuePageStatusDone = -1,
    QueuePageStatusNotDone = 1,
};

// How a page's digital output is given.
enum DigitalOutputKind : int {
    DigitalOutputNone = 0,
    DigitalOutputByDpi = 1,
    DigitalOutputBySize = 2,
};

// Where the order of a page came from.
enum QueueOrderKind : int {
    QueueOrderOther = 1,
    QueueOrderPreOrder = 2,
    QueueOrderOnline = 3, // an order of Source 1 or 2
    QueueOrderStudio = 4, // an order of Source 3 or 4
};

// The listed content of a collage: the kind of its objects (subject,
// family, folder, image; none) and their ids by position, an empty text for
// a position without an object.
struct QueuePageContent {
    int kind = ObjectKindNone;
    QStringList keys;

    bool operator==(const QueuePageContent& other) const { return kind == other.kind && keys == other.keys; }
    bool operator!=(const QueuePageContent& other) const { return !(*this == other); }
};

struct DigitalOutput {
    int Kind = DigitalOutputNone;
    int DPI = 0;
    int Size1 = 0;
    int Size2 = 0;
    QString Email;

    bool operator==(const DigitalOutput& other) const {
        return Kind == other.Kind && DPI == other.DPI && Size1 == other.Size1 && Size2 == other.Size2 &&
               Email == other.Email;
    }
    bool operator!=(const DigitalOutput& other) const { return !(*this == other); }
};

struct QueuePageRecord {
    QString PageId;  // empty when the page has no row
    QString QueueId; // empty: the job's default queue
    int PageType = QueuePagePack;
    ObjectRef Object; // the page's own object, or the featured subject of a group or composite page
    QueuePageContent Content;
    QList<ObjectRef> ObjectList; // not filled by the loader
    int PageIdNumber = 0;
    QString CustomerId; // the order's customer, else the owner row's
    ObjectRef Owner;    // ticket, subject, family or folder
    int Copies = 0;
    DigitalOutput Digital;
    QString ProductCode;
    QString ProductDescription;
    QString PackageCode;
    QString PackageName;
    QString Specialize;
    QString Pose;
    QString View;
    QString ImageId;
    QString BackgroundId;
    QString Layout;
    QString Item;
    QString GroupPageId;
    QString CompositePageId;
    QString Version;
    ObjectRef Featured;
    int Flags = 0; // QueuePageFlag bits
    int OrderKind = QueueOrderOther;
    NullableDate Date; // the order's date, else when the page was made
    QString OrderKey;
    QString OrderItemKey;
    QString OrderCustomerId;
    QString DeliveryOptionCode;
    OrderItemTexts Texts; // the page's texts, then the order item's; names without regard to case
    QString PreOrderSetId;
    QString PrinterId;
    QString PrinterFamilyId;

    bool IsHeld() const { return (Flags & QueuePageHeld) != 0; }
    bool IsDone() const { return (Flags & QueuePageDone) != 0; }

    bool operator==(const QueuePageRecord& other) const;
    bool operator!=(const QueuePageRecord& other) const { return !(*this == other); }
};
