#pragma once
// The statements that load queue page records, their columns, and the set
// of pages a load reads. A load reads the pages' own rows; the order
// context of the pages made for an order, when there are any; and the rows
// of the pages' other tables stacked by one UNION ALL, each tagged with its
// table, so that a page's rows never multiply one another.
#include "base/sql/Value.h"
#include "document/model/StoreTypes.h"

#include <QByteArray>

#include <vector>

namespace sql {
class PreparedStmt;
} // namespace sql

namespace queuepage {

// A listed entry at this position or beyond is not shown.
constexpr int kMaxListedSequence = 1000;

// ---- The page statement: one row per page ----------------------------------------

enum PageColumn : unsigned { pPageID, pQueueID, pCreated, pLayout, pItem, pIsHeld, pOrderComponentID };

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

// ---- The parts statement: the rows of the pages' other tables ------------------------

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

// A part row: its table, its page, four numbers, three ids and two texts;
// what each holds by table (numbers; ids; texts):
//   owner      OwnerColumn; CustomerID, the owner's id
//   printer    CopiesRequired, Status
//   digital    DPI, Size1, Size2, Status; -; Email
//   group      -; GroupPageID (CompositePageID), SubjectID; Version, Specialize
//   content    IsDefault, Sequence; the object, ImageID, BackgroundID; Pose, View
//   texts      -; -; Name, Value
// The numbers are signed and the ids unsigned in every table, so that each
// stacked column keeps an integer type.
enum PartColumn : unsigned { tKind, tPageID, tN1, tN2, tN3, tN4, tId1, tId2, tId3, tT1, tT2 };

// The column of the owner's id in its table; none when the owner row names
// no ticket, subject, family or folder.
enum OwnerColumn : int { OwnerNone, OwnerTicket, OwnerSubject, OwnerFamily, OwnerFolder };

// ---- The shape statement: what the content and output rows of the pages are ----------

// A row per content, group, composite or sheet row of a page: its page,
// its ShapeBit, and a group page's id and version; a row per printer or
// digital output of a page: its page, its OutputBit, the required copies
// of a printer output and the output's status.
enum ShapeColumn : unsigned { sPageID, sBits, sGroupPageID, sVersion, sCopies, sStatus };

// What a page's rows of one table are.
enum ShapeBit : int {
    ShapeOwnObject = 1,       // a subject, family or folder row of the page's own object
    ShapeListedObject = 2,    // any other subject, family or folder row
    ShapeOwnImage = 4,        // an image row of the page's own image
    ShapeListedImage = 8,     // any other image row
    ShapeGroup = 16,          // a group page row
    ShapeSheet = 32,          // a sheet row
    ShapeListedPosition = 64, // a listed subject, family or folder at a shown position
    ShapeComposite = 128,     // a composite page row
};

// What an output row of the shape statement is: none of its bits is a
// ShapeBit.
enum OutputBit : int {
    OutputPrinter = 256,       // the printer row
    OutputDigital = 512,       // the digital row
    OutputDigitalBySize = 1024 // with OutputDigital: the row delivers by size
};

// The statements of a load, in the order they run; the shape statement on
// its own.
enum StatementKind { PageRows, OrderRows, PartRows, PartRowsWithItemTexts, ShapeRows };

// How a load's statements pick its pages: the ids from a first to a last
// (one page, or a batch whose ids lie close together), or a list of ids
// (a batch whose ids lie far apart).
class PageSet {
public:
    // A single page as asked for, its id bound as given (any spelling of
    // its number finds it).
    static PageSet OfPage(const QString& pageId);
    // A batch by the numbers of its ids (ids that are no number name no page).
    static PageSet OfNumbers(const std::vector<quint32>& numbers);

    // The statement of the kind for these pages.
    const QByteArray& Statement(StatementKind kind) const;
    // Binds the pages to the statement of the kind.
    void Bind(sql::PreparedStmt& statement, StatementKind kind) const;

private:
    enum class Selection { Range, List };

    Selection m_selection = Selection::Range;
    // The parameters of one page condition.
    std::vector<sql::Value> m_parameters;
};

} // namespace queuepage
