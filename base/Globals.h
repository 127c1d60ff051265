#pragma once
// Program-wide constants and the process-wide objects that several modules
// share: texts and field tokens, default tables of the options, registered
// clipboard formats, event types and messages, the page lock and the layout
// metrics derived from the dialog font. Objects are made on first use and
// live until the process ends.
#include <QColor>
#include <QEvent>
#include <QString>

#include <array>
#include <cstdint>

class QReadWriteLock;

// ---- Texts --------------------------------------------------------------

inline QString JobReferencePrefix() {
    return QStringLiteral("SQL:");
}
inline QString AsteriskText() {
    return QStringLiteral("*");
}
inline QString DashText() {
    return QStringLiteral("-");
}
// The shared empty value.
const QString& EmptyText();

// Special sort fields of subject lists, accepted in a sort key besides the
// subject detail fields.
inline QString SortFieldHeight() {
    return QStringLiteral("{height}");
}
inline QString SortFieldImageNo() {
    return QStringLiteral("{image:no}");
}
inline QString SortFieldImageTag() {
    return QStringLiteral("{image:tag}");
}
inline QString SortFieldLabel() {
    return QStringLiteral("{label}");
}
inline QString SortFieldRelativeHeight() {
    return QStringLiteral("{relative-height}");
}
inline QString SortFieldSort() {
    return QStringLiteral("{sort}");
}

// Package page and text fields.
inline QString FieldFamily() {
    return QStringLiteral("{family}");
}
inline QString FieldFolder() {
    return QStringLiteral("{folder}");
}
inline QString FieldPrefix() {
    return QStringLiteral("{prefix}");
}
inline QString FieldSuffix() {
    return QStringLiteral("{suffix}");
}

// The default text of the index line printed on pages.
inline QString DefaultIndexLineText() {
    return QStringLiteral("@f @D @T @n @q @p");
}

// Setting names of the production engine's sort.
inline QString EngineSortTypeKey() {
    return QStringLiteral("SortType");
}
inline QString EngineSortByKey() {
    return QStringLiteral("SortBy");
}
inline QString EngineSortAscendingKey() {
    return QStringLiteral("SortAscending");
}

// The settings key of the order-item identification window; %1 is its name.
inline QString OrdersItemsIdentifyKeyPattern() {
    return QStringLiteral("OrdersItemsIdentify/%1");
}

// ---- Sort fields of the production engine, by object kind ------------------

struct SortFieldCaption {
    const char* token;
    const char* caption;
};

inline constexpr std::array<SortFieldCaption, 2> kCustomerSortFields{
        {{"{key}", "Customer key"}, {"{name}", "Customer's name"}}};
inline constexpr std::array<SortFieldCaption, 2> kFolderSortFields{
        {{"{key}", "Folder key"}, {"{name}", "Folder's name"}}};
inline constexpr std::array<SortFieldCaption, 3> kPackageSortFields{
        {{"{index}", "Ordered sequence"}, {"{name}", "Entity's name"}, {"{package}", "Package code"}}};
inline constexpr std::array<SortFieldCaption, 2> kJobSortFields{{{"{key}", "Job key"}, {"{name}", "Job name"}}};
inline constexpr std::array<SortFieldCaption, 2> kOrderSortFields{{{"{date}", "Order date"}, {"{key}", "Order key"}}};

// ---- Default tables of the options ----------------------------------------

struct OptionDefault {
    int id;
    bool on;
};

// The (id, on) pairs the options load and save, in their order.
inline constexpr std::array<OptionDefault, 17> kOptionDefaults{{{1, true},
                                                                {2, true},
                                                                {3, true},
                                                                {21, true},
                                                                {22, true},
                                                                {4, false},
                                                                {5, false},
                                                                {6, false},
                                                                {7, false},
                                                                {8, false},
                                                                {20, false},
                                                                {19, false},
                                                                {9, false},
                                                                {10, true},
                                                                {11, true},
                                                                {12, true},
                                                                {13, true}}};

// The list of twelve numbers of the shell's settings, its companion value and
// its flag word.
inline constexpr std::array<int, 12> kShellSettingsList{{8, 2, 4, 6, 1, 3, 5, 0, 10, 12, 9, 11}};
inline constexpr int kShellSettingsCompanion = 7;
inline constexpr int kShellSettingsFlags = 256;

// Recorded by the print-job file writer; nothing ever sets it.
inline constexpr std::int32_t kPrintJobReservedValue = 0;

// ---- Registered names --------------------------------------------------------

// Clipboard formats (QMimeData format names).
inline QString ClipboardFormatImageIds() {
    return QStringLiteral("qj_kvb_ImageIDs");
}
inline QString ClipboardFormatItemIds() {
    return QStringLiteral("qj_kvb_ItemIDs");
}
inline QString ClipboardFormatFamilyIds() {
    return QStringLiteral("qj_kvb_FamilyIDs");
}
inline QString ClipboardFormatFolderIds() {
    return QStringLiteral("qj_kvb_FolderIDs");
}
inline QString ClipboardFormatTextImage() {
    return QStringLiteral("qj_kvb_TextImage");
}

// Messages sent by capture devices.
inline QString TovanelBitmapMessage() {
    return QStringLiteral("TovanelBitmap");
}
inline QString TovanelBitmapNoMessage() {
    return QStringLiteral("TovanelBitmapNo");
}

// The event type of a named message: the same name always gives the same
// type, registered with Qt on first request. Thread-safe.
QEvent::Type RegisteredMessage(const QString& name);
// The name of a registered message type; empty when unknown.
QString RegisteredMessageName(QEvent::Type type);

// The three custom event types of the order-item identification windows
// (index 0..2), registered together on first use, counting down from the top
// of the user range.
QEvent::Type IdentifyEventType(int index);

// ---- Shared objects ----------------------------------------------------------

// The non-recursive read-write lock of the page code.
QReadWriteLock& PageLock();

// The button-face colour, read once.
QColor ButtonFaceColor();

// ---- Layout metrics ------------------------------------------------------------

// The dialog base units of a font: average character width and height.
struct DialogBaseUnits {
    int width;
    int height;
};
DialogBaseUnits SystemDialogBaseUnits();

// Dialog units in tenths to pixels, truncated: horizontal base width * n / 4,
// vertical base height * n / 8.
int HorizontalPixels(const DialogBaseUnits& base, int tenths);
int VerticalPixels(const DialogBaseUnits& base, int tenths);
// n, raised to the next odd number when even.
int OddPixelSize(int n);

struct LayoutMetrics {
    int catalogueSpacing;   // 11.5 horizontal: template catalogue
    int ordersHorizontal;   // 7.5 horizontal: orders screen
    int ordersVertical9;    // 9 vertical
    int ordersVertical10;   // 10 vertical
    int ordersVertical10_5; // 10.5 vertical
    int gridCellWidth;      // 4.8 horizontal, odd: grid control
    int gridCellHeight;     // 4.8 vertical, odd
    int renderSpacing7;     // 7 horizontal: rendering and colour management
    int renderSpacing2;     // 2 horizontal
};
LayoutMetrics ComputeLayoutMetrics(const DialogBaseUnits& base);
// The metrics of the application font, computed once.
const LayoutMetrics& GetLayoutMetrics();
