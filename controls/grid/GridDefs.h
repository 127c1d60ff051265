#pragma once
// The grid's records and constants: cell kinds, states and ellipsis modes,
// the text format flags, GRID_ITEM through which owners and editors read and
// write cells, the row and column records and the notifications the grid
// sends its owner.
#include "controls/ControlNotify.h"
#include "platform/Variant.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>

class QPainter;
class QWidget;

// A colour as 0x00BBGGRR; CLR_DEFAULT means "the grid's colour".
using COLORREF = std::uint32_t;
constexpr COLORREF CLR_DEFAULT = 0xFF000000u;
inline QColor ColourFromColorRef(COLORREF c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
inline COLORREF ColorRefFromColour(const QColor& c) {
    return COLORREF(c.red()) | COLORREF(c.green()) << 8 | COLORREF(c.blue()) << 16;
}

// Text format flags of a cell (DrawText's).
enum GridTextFormat : std::uint32_t {
    DT_TOP = 0x0,
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_NOCLIP = 0x100,
    DT_NOPREFIX = 0x800,
    DT_EDITCONTROL = 0x2000,
    DT_PATH_ELLIPSIS = 0x4000,
    DT_END_ELLIPSIS = 0x8000,
    DT_WORD_ELLIPSIS = 0x40000,
};
// The format of a first-row cell: one line, centred vertically.
constexpr std::uint32_t GRID_DEFAULT_FORMAT = DT_VCENTER | DT_SINGLELINE;

// What a cell holds and how its value and text convert.
enum GridKind : int {
    GRID_KIND_TEXT = 0,      // anything; text and value apart
    GRID_KIND_LIST = 1,      // a value of the column's choices; its text shown
    GRID_KIND_MULTILINE = 2, // a string
    GRID_KIND_INTEGER = 3,   // a 32-bit integer
    GRID_KIND_DECIMAL = 4,   // a double with the cell's decimals
    GRID_KIND_DATE = 5,      // a date in the user's numeric short date
    GRID_KIND_CURRENCY = 6,  // an amount in the user's currency format
    GRID_KIND_CHECK = 7,     // a boolean; empty: no check box
    GRID_KIND_OWNERDRAW = 8, // the owner paints it (GRIDN_DRAWCELL)
    GRID_KIND_EXPANDER = 9,  // a boolean shown as plus or minus; empty: no box
    GRID_KIND_BUTTON = 10,   // a flat push button, no value
};

enum GridEllipsis : int {
    GRID_ELLIPSIS_NONE = 0,
    GRID_ELLIPSIS_END = 1,
    GRID_ELLIPSIS_PATH = 2,
    GRID_ELLIPSIS_WORD = 3,
};

// Cell state bits.
enum GridState : std::uint32_t {
    GRID_STATE_FOCUSED = 0x0001,
    GRID_STATE_SELECTED = 0x0002,
    GRID_STATE_DROPHILITED = 0x0004,
    GRID_STATE_READONLY = 0x0008,
    GRID_STATE_MODIFIED = 0x0020,
    GRID_STATE_NOSELECTHIGHLIGHT = 0x0040,
    GRID_STATE_NOFOCUSFRAME = 0x0080,
    GRID_STATE_EDITONCLICK = 0x0100,
};

// Which fields of a GRID_ITEM count.
enum GridMask : std::uint32_t {
    GRID_MASK_TEXT = 0x0001, // text and textUnset
    GRID_MASK_VALUE = 0x0002,
    GRID_MASK_KIND = 0x0004, // kind and decimals
    GRID_MASK_IMAGE = 0x0008,
    GRID_MASK_STATE = 0x0010,
    GRID_MASK_BKCOLOUR = 0x0020,
    GRID_MASK_FGCOLOUR = 0x0040,
    GRID_MASK_FORMAT = 0x0080,
    GRID_MASK_FONT = 0x0100,
    GRID_MASK_ELLIPSIS = 0x0200,
    GRID_MASK_TAG = 0x1000,
    GRID_MASK_VALUE2 = 0x2000,
};
// Every field but the font, the tag and the second value: what painting reads.
constexpr std::uint32_t GRID_MASK_PAINT = 767;
// Text, image, colours, format and ellipsis: what a fixed cell's painting reads.
constexpr std::uint32_t GRID_MASK_PAINT_FIXED = 745;
// Text, value and format: what editing starts from.
constexpr std::uint32_t GRID_MASK_EDIT = 131;

struct GRID_ITEM {
    int row = 0;
    int column = 0;
    QString text;
    bool textUnset = true;
    Variant value;
    int kind = GRID_KIND_TEXT;
    int decimals = 0;
    std::uint32_t mask = 0;
    std::uint32_t state = 0;
    std::uint32_t format = 0;
    int ellipsis = GRID_ELLIPSIS_NONE;
    int image = -1;
    COLORREF bkColour = CLR_DEFAULT;
    COLORREF fgColour = CLR_DEFAULT;
    int tag = 0;
    Variant value2;
    QFont font;
};

// One entry of a column's choice list (kind GRID_KIND_LIST).
struct GRID_CHOICE {
    Variant value;
    QString text;
};
using GridChoices = QList<GRID_CHOICE>; // implicitly shared

// A value held apart: most cells and rows hold none, and a grid of many rows
// should not carry a full Variant in each. Reads as an empty Variant when
// none is stored.
class GridValue {
public:
    GridValue() = default;
    GridValue(const GridValue& other) { *this = other.Get(); }
    GridValue(GridValue&&) noexcept = default;
    GridValue& operator=(const GridValue& other) { return *this = other.Get(); }
    GridValue& operator=(GridValue&&) noexcept = default;
    ~GridValue() = default;

    GridValue& operator=(const Variant& value);
    GridValue& operator=(Variant&& value);
    const Variant& Get() const;
    operator const Variant&() const { return Get(); }

private:
    std::unique_ptr<Variant> m_value;
};

// A row's record; a column's adds what only columns have (a fill makes
// thousands of rows, so a row carries no more than it needs).
struct GRID_ROW {
    int size = 0;   // height (a row) or width (a column) in pixels
    int weight = 0; // a column's base width in the proportional fit
    GridValue data; // kept for the owner
};

// Column option flags (GRID_COLUMN::flags).
enum GridColumnFlag : std::uint32_t {
    GRID_COLUMN_NOSORT = 0x1,        // a heading click does not sort by it
    GRID_COLUMN_NOTIEBREAK = 0x2,    // left out of the tie-break comparisons
    GRID_COLUMN_NUMERICPREFIX = 0x4, // texts compare by their leading number first
};

struct GRID_COLUMN : GRID_ROW {
    GRID_ITEM defaultItem; // applied to every cell made in the column
    GridChoices choices;
    std::uint32_t flags = 0;
};

// The pictures cells show by index; all of one size. Not owned by the grid.
struct GridImageList {
    QSize imageSize;
    QVector<QPixmap> images;
};

// Notifications: every record starts with NMHDR (ControlNotify.h), whose
// NM_CLICK and NM_DBLCLK the grid sends too.
struct GRID_NOTIFY : NMHDR {
    int row = -1;
    int column = -1;
    int row2 = -1;
    int column2 = -1;
};

struct GRID_KEY_NOTIFY : NMHDR {
    int key = 0;             // Qt::Key (GRID_KEY_LINEFEED for Ctrl+Enter ending an edit)
    std::uint32_t flags = 0; // the Qt::KeyboardModifiers held
};

// Sent after an owner-drawn cell's text is painted, for the owner to paint
// over it with the painter inside the rectangle.
struct GRID_DRAW_NOTIFY : NMHDR {
    int row = -1;
    int column = -1;
    QPainter* painter = nullptr;
    QRect rect;
};

struct GRID_EDIT_NOTIFY : NMHDR {
    GRID_ITEM item;
};

// What an in-place editor sends when editing ends: GRIDN_ENDEDIT from the
// editor (control id GRID_EDITOR_ID) for the cell, with the mask of what it
// carries and the ending key as the tag; the caller fills text or value.
GRID_EDIT_NOTIFY EndEditRecord(QWidget* editor, int row, int column, std::uint32_t mask, int endKey);

enum GridNotifyCode : int {
    GRIDN_FOCUSCHANGING = -100,
    GRIDN_FOCUSCHANGED = -101,
    GRIDN_DELETECELL = -103,
    GRIDN_BEGINEDIT = -105,
    GRIDN_ENDEDIT = -106,
    GRIDN_KEYDOWN = -120,
    GRIDN_ROWSELCHANGING = -123,
    GRIDN_ROWSELCHANGED = -124,
    GRIDN_SELCHANGED = -126,
    GRIDN_DELETEROW = -128,
    GRIDN_DRAWCELL = -129,
    GRIDN_BEGINDRAG = -109, // with the top-left selected cell; the owner drags
    GRIDN_SORTBEGIN = -130,
    GRIDN_SORTEND = -131,
};

// The control id of every in-place editor, a child of the grid.
constexpr int GRID_EDITOR_ID = 8;

// The key that starts an in-place edit (EditCell's ch) or ended one (the tag
// of the editor's GRIDN_ENDEDIT): a typed character's code, one of these, or
// a navigation key as its Qt::Key (Qt::Key_PageUp ... Qt::Key_Down), whose
// codes no character shares.
enum GridEditKey : int {
    GRID_KEY_NONE = 0,  // the focus simply moved elsewhere
    GRID_KEY_MOUSE = 1, // a click
    GRID_KEY_BACKSPACE = 8,
    GRID_KEY_TAB = 9,
    GRID_KEY_LINEFEED = 10, // Ctrl+Enter
    GRID_KEY_ENTER = 13,
    GRID_KEY_ESCAPE = 27,
    GRID_KEY_SPACE = 32, // the space bar or F2
};

// The grid's window class name: dialogs place a grid by it.
inline const QString kGridCtlClassName = QStringLiteral("kvbGridCtl");
