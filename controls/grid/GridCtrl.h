#pragma once
// CGridCtrl: the table control. Rows and columns of typed cells (GridCell.h),
// the first of them optionally fixed as headings; whole-row and whole-column
// scrolling; flicker-free painting (Qt's backing store buffers every paint);
// notifications to the owner through the notify signal, each record carrying
// its code (GridDefs.h). Dialogs place it by the name "kvbGridCtl"
// (RegisterGridCtlClass).
//
// The members are defined by topic: GridCtrl.cpp (creation, options, font,
// colours, notifications), GridStructure.cpp (rows and columns),
// GridCells.cpp (cell fields, text and value), GridSizes.cpp (sizes and the
// column fit), GridSelection.cpp (focus, selection, editing state),
// GridGeometry.cpp (where cells lie), GridScrolling.cpp and
// GridPainting.cpp.
#include "controls/grid/GridCell.h"
#include "controls/grid/GridText.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFontMetrics>
#include <QPointer>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

// A cell's row and column; -1 where there is none.
struct GridCellId {
    int row = -1;
    int column = -1;
    bool operator==(const GridCellId& o) const { return row == o.row && column == o.column; }
    bool operator!=(const GridCellId& o) const { return !(*this == o); }
};

// An inclusive range of rows and columns; empty when a minimum exceeds its maximum.
struct GridCellRange {
    int minRow = -1;
    int minColumn = -1;
    int maxRow = -2;
    int maxColumn = -2;
};

// The grid's colours (COLORREF), set from the palette by SetDefaultColours.
struct GridColours {
    COLORREF text = 0;               // QPalette::Text
    COLORREF textDisabled = 0;       // QPalette::Disabled Text
    COLORREF background = 0;         // QPalette::Base
    COLORREF backgroundDisabled = 0; // the button colour the program started with
    COLORREF emptyArea = 0;          // the same, below the last row
    COLORREF fixedText = 0;          // QPalette::Text
    COLORREF fixedTextDisabled = 0;  // QPalette::Disabled Text
    COLORREF fixedBackground = 0;    // QPalette::Button
    COLORREF gridLines = 0;          // the button colour the program started with
};

// Scroll bars, as the scroll-bar accessors name them.
enum GridScrollBar : int { SB_HORZ = 0, SB_VERT = 1 };
// Scroll requests (WM_VSCROLL / WM_HSCROLL codes).
enum GridScrollCode : int {
    SB_LINEUP = 0,
    SB_LINELEFT = 0,
    SB_LINEDOWN = 1,
    SB_LINERIGHT = 1,
    SB_PAGEUP = 2,
    SB_PAGELEFT = 2,
    SB_PAGEDOWN = 3,
    SB_PAGERIGHT = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_LEFT = 6,
    SB_BOTTOM = 7,
    SB_RIGHT = 7,
};

// How ApplyColumnFit sets the column widths.
enum GridColumnFit : int {
    GRID_FIT_NONE = 0,
    GRID_FIT_FILL_COLUMN = 1,  // one column takes the width the others leave
    GRID_FIT_PROPORTIONAL = 2, // the columns share the width by their weights
};

// Registers "kvbGridCtl" in the named-widget factory (once; later calls
// change nothing). The application calls it at start-up.
bool RegisterGridCtlClass();

// What a press of the left button is doing. Modes 1 to 4 last only while one
// click or key extends the selection (OnSelecting).
enum GridMouseMode : int {
    GRID_MOUSE_NOTHING = 0,
    GRID_MOUSE_SELECT_ALL = 1,
    GRID_MOUSE_SELECT_COLUMNS = 2,
    GRID_MOUSE_SELECT_ROWS = 3,
    GRID_MOUSE_SELECT_CELLS = 4,
    GRID_MOUSE_OVER_ROW_DIVIDER = 6,
    GRID_MOUSE_SIZING_ROW = 7,
    GRID_MOUSE_OVER_COLUMN_DIVIDER = 8,
    GRID_MOUSE_SIZING_COLUMN = 9,
    GRID_MOUSE_EDIT_ON_RELEASE = 10, // the focus cell was clicked again
    // The pointer left the window during a click, or a click on the
    // selection may start dragging it (AllowDragDrop).
    GRID_MOUSE_LEFT_WINDOW = 11,
};

// Which grid lines are drawn between the non-fixed cells.
enum GridLines : int {
    GRID_LINES_NONE = 0,
    GRID_LINES_HORZ = 1, // under each row
    GRID_LINES_VERT = 2, // right of each column
    GRID_LINES_BOTH = 3,
};

// One key of the sort by heading: the column and its direction.
struct GridSortKey {
    int column = 0;
    bool ascending = true;
    bool operator==(const GridSortKey& o) const { return column == o.column && ascending == o.ascending; }
};
using GridSortKeys = std::vector<GridSortKey>;

// What printing the grid works with: the page count found by
// OnBeginPrinting, the page being printed, and the measures of the page in
// the grid's logical units.
struct GridPrintInfo {
    int currentPage = 1;
    int pageCount = 1;
    QRect pageRect;     // the device page in pixels
    int charWidth = 0;  // the print font's average character width
    int charHeight = 0; // and line height
    int pageWidth = 0;  // logical page width: the columns and a margin of 4 characters each side
    int pageHeight = 0; // logical page height, of the device's proportions
    int bodyHeight = 0; // what the rows of one page may fill
};

class CTitleTip;
class QMimeData;
class QPrinter;

class CGridCtrl : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Row data sort order: negative, 0 or positive as row1 sorts before,
    // with or after row2.
    using CompareRows = std::function<int(int row1, int row2, std::intptr_t data)>;

    explicit CGridCtrl(QWidget* parent = nullptr);
    // Sends GRIDN_DELETEROW for every row and GRIDN_DELETECELL for each of its
    // cells, rows in order. An owner that listens deletes the grid in its own
    // destructor, before its members go.
    ~CGridCtrl() override;

    CGridCtrl(const CGridCtrl&) = delete;
    CGridCtrl& operator=(const CGridCtrl&) = delete;

    // Places the grid in parent with the control id.
    bool Create(const QRect& rect, QWidget* parent, int id);
    void SetDlgCtrlID(int id) { m_id = id; }
    int GetDlgCtrlID() const { return m_id; }

    // ---- options ----
    void SetEditable(bool on) { m_editable = on; }
    bool IsEditable() const { return m_editable; }
    void SetListMode(bool on) { m_listMode = on; }
    bool GetListMode() const { return m_listMode; }
    void SetSingleRowSelection(bool on) { m_singleRowSelection = on; }
    bool GetSingleRowSelection() const { return m_singleRowSelection; }
    void SetAllowColumnResize(bool on) { m_allowColumnResize = on; }
    bool GetAllowColumnResize() const { return m_allowColumnResize; }
    void SetHighlightFocusCell(bool on);
    bool GetHighlightFocusCell() const { return m_highlightFocusCell; }
    void SetEditOnTyping(bool on) { m_editOnTyping = on; }
    bool GetEditOnTyping() const { return m_editOnTyping; }
    void SetEditOnClick(bool on) { m_editOnClick = on; }
    bool GetEditOnClick() const { return m_editOnClick; }
    void SetFullHeightBackground(bool on);
    bool GetFullHeightBackground() const { return m_fullHeightBackground; }
    void SetImageList(const GridImageList* images);
    const GridImageList* GetImageList() const { return m_images; }
    // Options that no screen changes from their defaults. Sorting by a click
    // on a heading (list mode only), with its markers; a trailing empty row
    // for adding rows; dropping text on cells and telling the owner when a
    // drag of the selection starts (GRIDN_BEGINDRAG); dragging row heights
    // in the fixed columns.
    void SetSortOnHeaderClick(bool on);
    bool GetSortOnHeaderClick() const { return m_sortOnHeaderClick; }
    void SetNewRow(bool on);
    bool GetNewRow() const { return m_newRow; }
    void SetAllowDragDrop(bool on);
    bool GetAllowDragDrop() const { return m_allowDragDrop; }
    void SetAllowRowResize(bool on) { m_allowRowResize = on; }
    bool GetAllowRowResize() const { return m_allowRowResize; }
    // Off: no click, key or command changes the selection, and Select All
    // is unavailable.
    void SetEnableSelection(bool on) { m_enableSelection = on; }
    bool IsSelectionEnabled() const { return m_enableSelection; }
    // Off: Tab is left to the dialog, which moves the focus on; one that
    // still reaches the grid is typed into the focus cell like any character.
    void SetHandleTabKey(bool on) { m_handleTabKey = on; }
    bool GetHandleTabKey() const { return m_handleTabKey; }
    // Kept for owners that turn it off; Qt's backing store buffers every
    // paint of the window either way, so painting looks the same.
    void SetDoubleBuffering(bool on) { m_doubleBuffering = on; }
    bool GetDoubleBuffering() const { return m_doubleBuffering; }
    // Off: no title tip is made or shown.
    void SetTitleTips(bool on);
    bool GetTitleTips() const { return m_titleTips; }
    // GridLines; a cell keeps the pixel where no line is drawn.
    void SetGridLines(int lines);
    int GetGridLines() const { return m_gridLines; }
    // On: selected rows and cells are painted like the others.
    void SetNoHighlight(bool on);
    bool GetNoHighlight() const { return m_noHighlight; }
    // Lines a wheel notch scrolls (QApplication's setting); -1 means a page.
    int GetWheelLines() const { return m_wheelLines; }

    // ---- rows and columns ----
    // Every row, the trailing new row included.
    int GetRowCount() const { return static_cast<int>(m_rowRecords.size()); }
    // The trailing new row counts only when asked.
    int GetRowCount(bool includeNewRow) const { return GetRowCount() - (m_newRow && !includeNewRow ? 1 : 0); }
    // Whether the row is the trailing new row.
    bool IsNewRow(int row) const { return m_newRow && row == GetRowCount() - 1; }
    int GetColumnCount() const { return static_cast<int>(m_columnRecords.size()); }
    int GetFixedRowCount() const { return m_fixedRows; }
    int GetFixedColumnCount() const { return m_fixedColumns; }
    bool SetRowCount(int rows);
    bool SetColumnCount(int columns);
    bool SetFixedRowCount(int rows);
    bool SetFixedColumnCount(int columns);
    // Inserts a row before `before` (negative: after the last) with the
    // heading text in column 0 (null: unset); the new row's index, or -1 when
    // `before` lies beyond the last row.
    int InsertRow(const QString* text, int before = -1);
    int InsertRow(const QString& text, int before = -1) { return InsertRow(&text, before); }
    // Room for that many rows in all, so that inserting up to them moves no
    // row already there (a fill of many rows asks for it first).
    void ReserveRows(int rows);
    bool DeleteRow(int row);
    bool DeleteNonFixedRows();
    void SwapRows(int row1, int row2);
    // Orders the non-fixed rows by compare (a Shell sort of SwapRows); sends
    // nothing and leaves the redraw to the caller. The new row stays last.
    void SortItems(const CompareRows& compare, bool ascending, std::intptr_t data);

    // ---- sorting by heading ----
    const GridSortKeys& GetSortKeys() const { return m_sortKeys; }
    void SetSortKeys(const GridSortKeys& keys);
    // Orders the rows from firstRow up to endRow (not included; -1: the last
    // real row) by the keys, ties broken by the other columns and then by
    // the row's place; between GRIDN_SORTBEGIN and GRIDN_SORTEND.
    void SortRows(const GridSortKeys& keys, int firstRow, int endRow = -1);
    // Sorts the non-fixed rows by the sort keys again.
    void Resort();
    // The order of two rows by one column, ascending.
    virtual int CompareCells(int row1, int row2, int column) const;
    // "_" for an empty text, "?" for one that does not start with digits,
    // else the leading number right-aligned in 10 characters.
    static QString NumericPrefixKey(const QString& text);
    static int CompareSortTexts(const QString& text1, const QString& text2, bool numericPrefix);
    // The marker a heading of a sorted column shows after its text: " >1"
    // for the first key ascending, " <2" for the second descending.
    QString SortMarker(int column) const;

    // ---- drag and drop (AllowDragDrop) ----
    // The drop the grid offers for text dragged over the point (client
    // coordinates): copy with Ctrl, move without, none over a cell that
    // is not editable or outside the cells.
    virtual Qt::DropAction OnDragEnter(const QMimeData* data, Qt::KeyboardModifiers keys, const QPoint& point);
    virtual Qt::DropAction OnDragOver(const QMimeData* data, Qt::KeyboardModifiers keys, const QPoint& point);
    virtual void OnDragLeave();
    // Writes the text into the drop cell; false when nothing was dropped.
    virtual bool OnDrop(const QMimeData* data, Qt::DropAction effect, const QPoint& point);
    GridCellId GetDropCell() const { return m_dropCell; }
    // A picture of the focus cell for the owner's drag, its background
    // masked out (the disabled one while the grid is disabled); size gets
    // the cell's size. Null without a focus cell.
    virtual QPixmap CreateDragImage(QSize* size);

    // ---- printing ----
    // Prints every page to the printer (its page range is not looked at).
    void Print(QPrinter& printer);
    // How many pages rows of these heights fill, with a body of the height.
    static int CountPrintPages(const std::vector<int>& rowHeights, int bodyHeight);
    // The steps of printing, for a view that prints the grid page by page.
    virtual void OnBeginPrinting(QPainter& painter, GridPrintInfo& info);
    virtual void OnPrint(QPainter& painter, GridPrintInfo& info);
    virtual void OnEndPrinting(QPainter& painter, GridPrintInfo& info);
    virtual void PrintHeader(QPainter& painter, const GridPrintInfo& info, const QRect& band);
    virtual void PrintFooter(QPainter& painter, const GridPrintInfo& info, const QRect& band);
    virtual void PrintColumnHeadings(QPainter& painter, const GridPrintInfo& info);
    void SetRowData(int row, Variant data);
    Variant GetRowData(int row) const;

    // ---- sizes ----
    bool SetRowHeight(int row, int height);
    bool SetColumnWidth(int column, int width);
    int GetRowHeight(int row) const;      // -1 for an invalid row
    int GetColumnWidth(int column) const; // -1 for an invalid column
    int GetDefaultRowHeight() const { return m_defaultRowHeight; }
    int GetDefaultColumnWidth() const { return m_defaultColumnWidth; }
    int GetFixedRowHeight() const;
    int GetFixedColumnWidth() const;
    int GetVirtualHeight() const;
    int GetVirtualWidth() const;
    bool AutoSizeColumn(int column, int minimum = 0);
    void AutoSizeColumns();
    bool AutoSizeRow(int row, int minimum = 0);
    // Fit mode 1 with the column (-1: the last) taking the width left over.
    bool SetFillColumn(int column);
    // Fit mode 2: the current widths become the weights of a proportional fit.
    bool FitColumnsToWidth();
    int GetColumnFitMode() const { return m_fitMode; }
    int GetFillColumn() const { return m_fillColumn; }
    int GetColumnWeight(int column) const;
    void ApplyColumnFit();

    // ---- cells ----
    bool IsValid(int row, int column) const;
    bool IsValid(const GridCellId& cell) const { return IsValid(cell.row, cell.column); }
    bool SetItem(const GRID_ITEM& item);
    bool GetItem(GRID_ITEM& item, bool restoreBreaks = false) const;
    // The text (null: unset); typed kinds read their value from it.
    virtual bool SetItemText(int row, int column, const QString* text);
    bool SetItemText(int row, int column, const QString& text) { return SetItemText(row, column, &text); }
    virtual QString GetItemText(int row, int column) const; // carriage returns restored
    QString GetItemTextEx(int row, int column, bool restoreBreaks) const;
    virtual QString GetItemSortText(int row, int column) const;
    // The value; typed kinds show its text.
    virtual bool SetItemVariant(int row, int column, const Variant& value);
    virtual Variant GetItemVariant(int row, int column) const;
    bool SetItemKind(int row, int column, int kind);
    int GetItemKind(int row, int column) const;
    bool SetItemFormat(int row, int column, std::uint32_t format);
    std::uint32_t GetItemFormat(int row, int column) const;
    bool SetItemEllipsis(int row, int column, int ellipsis);
    bool SetItemImage(int row, int column, int image);
    bool SetItemBkColour(int row, int column, COLORREF colour = CLR_DEFAULT);
    bool SetItemFgColour(int row, int column, COLORREF colour = CLR_DEFAULT);
    bool SetItemFont(int row, int column, const QFont& font);
    QFont GetItemFont(int row, int column) const; // the grid's font for an invalid cell
    // The state word; the selected-cell set follows GRID_STATE_SELECTED.
    bool SetItemState(int row, int column, std::uint32_t state);
    std::uint32_t GetItemState(int row, int column) const;
    bool SetItemValue(int row, int column, int tag); // the owner's tag
    int GetItemValue(int row, int column) const;
    bool SetItemReadOnly(int row, int column, bool readOnly = true);
    bool IsItemReadOnly(int row, int column) const;
    // The column's default item: cells made later in the column take its
    // masked fields.
    void SetColumnItem(int column, const GRID_ITEM& item);
    // The column's choices, to change in place (an empty scratch list for an
    // invalid column).
    GridChoices& GetColumnChoices(int column);
    std::uint32_t GetColumnFlags(int column) const;
    void SetColumnFlags(int column, std::uint32_t flags); // GridColumnFlag bits
    // Store the text or value when it differs, marking the cell modified.
    virtual void ModifyCellText(int row, int column, const QString& text);
    virtual void ModifyCellValue(int row, int column, const Variant& value);

    // ---- focus, selection, editing state ----
    // Moves the focus cell; the previous one.
    GridCellId SetFocusCell(int row, int column);
    GridCellId GetFocusCell() const { return m_focus; }
    bool IsRowSelected(int row) const { return m_selectedRows.count(row) != 0; }
    // The first selected row after `after` (-1: the first), -1 when none.
    int GetNextSelectedRow(int after) const;
    bool IsCellSelected(int row, int column) const;
    void SetSelectedRows(int first, int last, bool redrawNow = false);
    void SetSelectedRange(int minRow, int minColumn, int maxRow, int maxColumn, bool redrawNow = false);
    // The first and last selected row; -1, -1 when none.
    std::pair<int, int> GetSelectedRowRange() const;
    // The smallest range holding every selected cell; with none, the counts
    // as minimum and -1 as maximum.
    GridCellRange GetSelectedCellRange() const;
    void SelectAllCells();
    // Focuses the row alone (column -1) and selects it, unless it is the focus row.
    void SelectRow(int row, bool single = false);
    // Selects the cell's row, or the rows from the anchor's to it.
    void SelectRows(const GridCellId& cell, bool single = false);
    // Extends the selection to the cell as the mouse mode says.
    void OnSelecting(const GridCellId& cell);
    GridCellId GetSelectionAnchor() const { return m_anchor; }
    int GetMouseMode() const { return m_mouseMode; }

    // ---- editing ----
    // Starts editing the cell with ch (GridEditKey or a typed character):
    // toggles a check box or expander, lets the owner act on an owner-drawn
    // cell, or opens the in-place editor of its kind.
    virtual void EditCell(int row, int column, int ch);
    // False when there is no focus cell.
    bool EditFocusCell();
    // Editable is on and the cell is not read-only.
    bool IsCellEditable(int row, int column) const;
    virtual void EndEditing();
    virtual bool EditorHasFocus() const;
    // For a row or column of 0 or below, the whole grid.
    void SetModified(bool modified = true, int row = -1, int column = -1);
    bool GetModified() const { return m_modified; }

    // ---- clipboard ----
    // The selected cells' texts (or the focus cell's), a tab between columns
    // and a line feed between rows, as text/plain; null without a cell.
    virtual std::unique_ptr<QMimeData> CopyTextFromGrid() const;
    // Writes the text's lines and their fields (cut at tabs and commas) from
    // the cell on, each editable cell through its begin- and end-edit
    // notifications; false without text or on a cell that is not editable.
    virtual bool PasteTextToGrid(int row, int column, const QMimeData* data);
    // Empties the selected (or focus) cells that are editable.
    virtual void ClearSelectedText();
    virtual void OnEditCut();
    virtual void OnEditCopy();
    virtual void OnEditPaste();
    virtual void OnEditSelectAll();
    // Whether each command is available now.
    virtual bool OnUpdateEditCopy() const;
    virtual bool OnUpdateEditCut() const;
    virtual bool OnUpdateEditPaste() const;
    virtual bool OnUpdateEditSelectAll() const;

    // ---- layout ----
    // Client position and rectangle of a cell; false for an invalid cell and
    // a non-fixed one scrolled out at the top or left.
    bool GetCellOrigin(int row, int column, QPoint& origin) const;
    bool GetCellRect(int row, int column, QRect& rect) const;
    bool GetTextRect(int row, int column, QRect& rect) const;
    GridCellId GetCellFromPt(const QPoint& point, bool allowFixed = true) const;
    GridCellId GetTopLeftNonFixedCell() const;
    // The non-fixed rows and columns that start inside the window, and the
    // client rectangle they cover.
    GridCellRange GetVisibleNonFixedCellRange(QRect* rect = nullptr) const;
    bool IsCellVisible(int row, int column) const;
    void EnsureVisible(int row, int column);
    virtual QSize GetCellExtent(int row, int column) const;
    int GetMargin() const { return m_margin; }
    static QSize CheckBoxSize();
    // The program font's average character width and line height, read once.
    static QSize DialogBaseUnits();

    // ---- scrolling ----
    void ResetScrollBars();
    // How far the non-fixed rows (SB_VERT) or columns (SB_HORZ) can scroll:
    // their size less one when they do not fit beside the fixed ones, else 0.
    int GetScrollLimit(int bar) const { return bar == SB_VERT ? m_vScrollLimit : m_hScrollLimit; }
    void OnVScroll(int code, int trackPosition = 0);
    void OnHScroll(int code, int trackPosition = 0);
    // The scroll-bar accessors, for a subclass to redirect scrolling.
    virtual int GetScrollPos(int bar) const;
    virtual void SetScrollPos(int bar, int position);
    // Range 0 to limit with a page: the position reaches limit - page + 1.
    virtual void SetScrollInfo(int bar, int limit, int page);
    virtual int GetScrollPage(int bar) const;
    virtual void ShowScrollBar(int bar, bool show);

    // ---- painting ----
    // Turning redrawing on repaints; the previous setting.
    bool SetRedraw(bool allow, bool resetScrollBars = false);
    bool GetRedraw() const { return m_redraw; }
    virtual void OnDraw(QPainter& painter, const QRect& clip);
    virtual bool DrawFixedCell(QPainter& painter, int row, int column, QRect rect, bool eraseBackground = false);
    virtual bool DrawCell(QPainter& painter, int row, int column, QRect rect, bool eraseBackground = false);
    bool RedrawCell(int row, int column);
    bool RedrawColumn(int column);
    void RedrawRow(int row);
    void InvalidateCell(int row, int column);
    void InvalidateCellRect(int row, int column);
    void SetDefaultColours();
    const GridColours& GetColours() const { return m_colours; }

signals:
    // A notification; cast to the record its code names (GridDefs.h).
    void notify(const NMHDR& record);
    // Posted after a release of the left button whose press hit a valid cell.
    void clicked();

protected:
    // Sets up a new cell of the row, made in place in the grid's font (a cell
    // moved would copy its font).
    virtual void InitCell(CGridCell& cell, int row, int column);
    // Sends GRIDN_DELETECELL and empties the cell, before its row or column
    // goes.
    virtual void DestroyCell(CGridCell& cell, int row, int column);
    virtual void EmptyCell(CGridCell& cell, int row, int column);
    virtual void OnRowDeleting(int row);
    // A click in a fixed column: selects the row.
    virtual void OnFixedColumnClick(const GridCellId& cell);
    // A click in a fixed row: in list mode with SortOnHeaderClick it sorts
    // by the column (Shift: descending; Ctrl: as a further key), else it
    // selects the column, or everything from the top-left corner.
    virtual void OnFixedRowClick(const GridCellId& cell);
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // A key as the grid handles it: GRIDN_KEYDOWN, the clipboard keys, and
    // moving the focus (with the selection) by Tab, the arrows, Page Up and
    // Down, Home and End; also the keys that end an edit (GRID_KEY_LINEFEED
    // stands for Ctrl+Enter).
    void OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void NotifyKeyDown(int key, Qt::KeyboardModifiers modifiers); // GRIDN_KEYDOWN
    // Asked before most notifications; false keeps one back, with result as
    // the answer.
    virtual bool CanNotify(NMHDR& record, std::intptr_t& result);

    CGridCell* GetCell(int row, int column) const;
    // The font the cell is drawn in: its own, else the grid's.
    const QFont& CellFont(const CGridCell& cell) const { return cell.font ? *cell.font : font(); }
    // Fills in the header and sends the record through CanNotify (direct:
    // without asking it).
    std::intptr_t SendNotify(NMHDR& record, int code, bool direct = false);
    std::intptr_t SendGridNotify(int code, int row, int column, int row2 = -1, int column2 = -1);

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // A row's cells in one block: a row made costs one allocation. A cell's
    // address holds until its row's column count changes.
    using CellRow = std::vector<CGridCell>;

    void ApplyFont(const QFont& font);
    void Redraw(); // reset the scroll bars and repaint, when redrawing is on
    void SetCellState(CGridCell& cell, int row, int column, std::uint32_t state);
    void RemoveRows(int from);       // rows from `from` to the end, with their notifications
    bool SetTotalRowCount(int rows); // every row, the new row included
    void DestroyRowCells(int row);
    CellRow MakeRowCells(int row);
    void ShiftRowsInSelection(int from, int by);
    void OnScrollBarAction(int bar, int action);
    // One axis of the grid: SB_VERT the rows, SB_HORZ the columns.
    int AxisCount(int bar) const { return bar == SB_VERT ? GetRowCount() : GetColumnCount(); }
    int AxisFixed(int bar) const { return bar == SB_VERT ? m_fixedRows : m_fixedColumns; }
    int AxisSize(int bar, int index) const {
        return bar == SB_VERT ? m_rowRecords[index].size : m_columnRecords[index].size;
    }
    int FixedExtent(int bar) const; // the fixed rows' height or the fixed columns' width
    int TopLeftOf(int bar) const;   // the first non-fixed row or column shown
    // Client position of a fixed or shown row or column; the walk stops
    // once it reaches stopAt.
    int AxisStart(int bar, int index, int topLeft, int stopAt = INT_MAX) const;
    bool CellOrigin(int row, int column, QPoint& origin, bool withinWindow) const;
    void Scroll(int bar, int code, int trackPosition);
    // The rectangle of a cell that lies in the window (it may be cut off).
    bool ShownCellRect(int row, int column, QRect& rect) const;
    void ScrollVisibleArea(int bar, int oldTopLeft, int newTopLeft);
    bool CellHasFocusFrame(int row, int column, const CGridCell& cell) const;
    void DrawCheckBox(QPainter& painter, const CGridCell& cell, const QRect& rect);
    void DrawImage(QPainter& painter, int image, QRect& rect, bool centred);
    void DrawButton(QPainter& painter, const CGridCell& cell, const QRect& rect);
    const QFontMetrics& MetricsOf(const QFont& font) const;
    // The ASCII advances of the cell's font when it is the grid's, else null.
    const GridAsciiAdvances* AsciiAdvancesOf(const CGridCell& cell);
    // Input and editing.
    GridCellId KeyTarget(const GridCellId& from, int key, Qt::KeyboardModifiers modifiers);
    GridCellId AnchorFor(const GridCellId& cell) const; // the anchor, or the cell when none
    void DeselectRow(int row);
    void ToggleCell(int row, int column, const Variant& value);
    void OnEndInPlaceEdit(const GRID_EDIT_NOTIFY& record);
    void HandleEndingKey(int key);
    void PasteCell(int row, int column, const QString& text);
    int ColumnDividerAt(const QPoint& point) const;
    // The row whose height a drag at the point sets: near a bottom edge in
    // the fixed columns that row, near a top edge the row above; -1 elsewhere.
    int RowDividerAt(const QPoint& point) const;
    // Over a divider, the divider's cursor and mouse mode; else mode 0 and
    // the arrow. False when over no divider.
    bool TrackDivider(const QPoint& point);
    void ShowSizingLine(const QRect& line);
    // The steps of a left-button press.
    bool StartSizingAtDivider(const QPoint& point);
    void SelectOnPress(const GridCellId& cell, Qt::KeyboardModifiers modifiers);
    // A drag of the selection may start: GRIDN_BEGINDRAG with its top-left cell.
    void BeginDrag();
    GridCellId SelectionTopLeft() const;
    void OfferTitleTip(const QPoint& point);
    void HideTitleTip();
    bool InDialog() const;
    // The text a fixed cell shows: its own, with the sort marker.
    QString FixedCellText(int row, int column, const QString& text) const;
    void SetDropCell(const GridCellId& cell);
    // The rows of a printed page: from the first to the end (not included).
    std::pair<int, int> PrintPageRows(const GridPrintInfo& info) const;

    std::vector<CellRow> m_cells;
    std::vector<GRID_ROW> m_rowRecords;
    std::vector<GRID_COLUMN> m_columnRecords;
    int m_fixedRows = 0;
    int m_fixedColumns = 0;
    GridChoices m_noChoices;

    int m_id = 0;
    bool m_editable = true;
    bool m_listMode = false;
    bool m_singleRowSelection = false;
    bool m_allowColumnResize = false;
    bool m_highlightFocusCell = false;
    bool m_editOnTyping = true;
    bool m_editOnClick = false;
    bool m_fullHeightBackground = false;
    bool m_redraw = true;
    bool m_modified = false;
    bool m_inResize = false;
    bool m_settingScrollBars = false;
    int m_fitMode = GRID_FIT_NONE;
    int m_fillColumn = -1;
    const GridImageList* m_images = nullptr;
    int m_wheelLines = 3;

    int m_margin = 0;
    std::optional<GridAsciiAdvances> m_asciiAdvances; // of the grid's font, once a paint needed them
    int m_defaultRowHeight = 0;
    int m_defaultColumnWidth = 0;
    GridColours m_colours;

    GridCellId m_focus;
    std::set<std::pair<int, int>> m_selectedCells;
    std::set<int> m_selectedRows;
    std::set<std::pair<int, int>> m_savedSelectedCells;
    std::set<int> m_savedSelectedRows;

    int m_vScrollLimit = 0;
    int m_hScrollLimit = 0;
    mutable QFont m_metricsFont;
    mutable std::optional<QFontMetrics> m_metrics;
    int m_paintedTopRow = -1;     // the top-left row the window shows
    int m_paintedLeftColumn = -1; // and column

    GridCellId m_anchor;         // where Shift extends the selection from
    GridCellId m_buttonDownCell; // under the last press of the left button
    QPoint m_buttonDownPoint;
    QPoint m_lastMovePoint;
    int m_mouseMode = GRID_MOUSE_NOTHING;
    QBasicTimer m_autoScroll;
    int m_sizingColumn = -1;
    int m_sizingRow = -1;
    QWidget* m_sizingLine = nullptr;
    CTitleTip* m_titleTip = nullptr;
    // The system gives the grid the focus before the press that asked for
    // it arrives: such a press finds the grid focused but had not.
    bool m_focusFromClick = false;
    bool m_inMousePress = false;

    bool m_sortOnHeaderClick = false;
    bool m_newRow = false;
    bool m_allowDragDrop = false;
    bool m_allowRowResize = false;
    bool m_enableSelection = true;
    bool m_handleTabKey = true;
    bool m_doubleBuffering = true;
    bool m_titleTips = true;
    int m_gridLines = GRID_LINES_BOTH;
    bool m_noHighlight = false;
    GridSortKeys m_sortKeys;
    Qt::KeyboardModifiers m_clickModifiers; // of the press being handled
    GridCellId m_dropCell;
    QFont m_printFont;
    bool m_printing = false; // painting for the printer: no highlights
};
