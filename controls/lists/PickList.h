#pragma once
// CPickList: an owner-drawn single-column list with its own scroll bar. Each
// row has a text and a value, so a dialog shows readable rows and reads back
// the key behind the chosen one; a row added without text is a separator,
// never selected. Dialogs place it by the name "kvbPickListCtl"
// (RegisterPickListClass); the grid's drop-down editor derives from it.
//
// The selection is an index (-1: none). value() and setValue() read and set
// it as the menu list's do, so DDX_MenuList exchanges it too. The control
// tells its owner through the notify signal: NM_CHANGED when the selection
// changed by SetCurSel, setValue, a click or hot tracking (never by the
// keys), NM_CLICK, NM_DBLCLK, NM_SETFOCUS and NM_KILLFOCUS.
#include "controls/ControlNotify.h"
#include "platform/Variant.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QFrame>

#include <vector>

class QScrollBar;

// Options of the list (low bits of the window style).
enum PickListStyle : int {
    PLS_HOTTRACK = 0x0001, // the row under the mouse becomes the selection
    PLS_SIZEGRIP = 0x0002, // a grip in the bottom-right corner resizes the list
};

// Registers "kvbPickListCtl" in the named-widget factory (once).
bool RegisterPickListClass();
inline const QString kPickListCtlClassName = QStringLiteral("kvbPickListCtl");

class CPickList : public QFrame {
    Q_OBJECT

public:
    struct ITEM {
        bool separator = false; // added without text: a line, never selected
        QString text;
        Variant value;       // empty until SetItemValue
        bool dimmed = false; // grey text; still selectable
    };

    // options: PickListStyle bits. The list has a sunken edge (a popup's
    // maker sets its own frame) and paints its rows inside it.
    explicit CPickList(QWidget* parent = nullptr, int options = 0, Qt::WindowFlags flags = {});
    ~CPickList() override;

    void SetDlgCtrlID(int id) { m_id = id; }
    int GetDlgCtrlID() const { return m_id; }
    int GetStyle() const { return m_style; }

    // Appends a row (null text: a separator) and returns its index; with
    // select it becomes the selection without a notification. Rows are not
    // repainted: a burst of additions relies on a later repaint.
    int AddItem(const QString* text, bool dimmed = false, bool select = false);
    int AddItem(const QString& text, bool dimmed = false, bool select = false) {
        return AddItem(&text, dimmed, select);
    }
    void SetItemValue(int index, const Variant& value);
    // The row's value; one shared empty value for an index out of range.
    const Variant& GetItemValue(int index) const;
    QString GetItemText(int index) const;
    int GetCount() const { return static_cast<int>(m_items.size()); }
    int GetCurSel() const { return m_selection; }
    void ResetContent();
    // Selects a row in range that is not the selection, with NM_CHANGED; does not scroll.
    void SetCurSel(int index);
    // The nearest selectable row after (before) the selection, scrolled into
    // view; no notification.
    void SelectNext();
    void SelectPrevious();
    void ScrollPageUp();
    void ScrollPageDown();
    void SetTopIndex(int index);
    int GetTopIndex() const { return m_top; }
    void EnsureVisible(int index);
    QRect GetItemRect(int index) const;
    int GetItemHeight() const;
    void SetItemHeight(int height);
    // Whole rows that fit inside the edge.
    int VisibleRows() const;

    // A layout gives the list room for kHintRows rows (kMinimumRows at
    // least) at the row height, inside its edge.
    static constexpr int kHintRows = 10;
    static constexpr int kMinimumRows = 3;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The selection as dialogs exchange it; setValue is SetCurSel and
    // answers its argument.
    int value() const { return m_selection; }
    int setValue(int index);
    // The selected row's text; empty when nothing is selected.
    QString GetSelectedText() const;

signals:
    void notify(const NMHDR& record);

protected:
    // Called by a click on a selectable row and a double click on the
    // selection's row (a row past the last counts as -1).
    virtual void OnItemClick(int index);
    virtual void OnItemDblClick(int index);
    void SendNotify(int code);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int RowAt(const QPoint& point) const;
    bool IsSelectable(int index) const;
    QRect GripRect() const;
    void UpdateScrollBar();
    void PlaceScrollBar();
    void OnScrollBarAction(int action);
    void DrawGrip(class QPainter& painter) const;
    // The size that shows rows rows of columns average characters.
    QSize SizeForRows(int rows, int columns) const;

    std::vector<ITEM> m_items;
    int m_id = 0;
    int m_style = 0;
    int m_top = 0;
    int m_selection = -1;
    mutable int m_itemHeight = -1;
    int m_scrollBarWidth = 0;
    QSize m_grip;
    QScrollBar* m_scrollBar = nullptr;
    bool m_tracking = false; // resizing by the grip
    QPoint m_trackStart;
    QRect m_trackGeometry;
};
